#include "model/AssimpImport.h"

#include "model/ModelAnswer.h"

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The rule of files/RegularFile, without Qt: exactly a regular file, the
// open never blocking (a FIFO would wait for a writer), the type checked on
// the open descriptor, the same reasons.
int openRegular(const char* path, std::string& reason, off_t& size)
{
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file";
        ::close(fd);
        return -1;
    }
    // A regular file ignores O_NONBLOCK; cleared all the same, so that no
    // read can ever end early with EAGAIN.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = status.st_size;
    return fd;
}

class RegularFileStream : public Assimp::IOStream {
public:
    RegularFileStream(FILE* file, std::size_t size) : file(file), size(size) {}
    ~RegularFileStream() override { std::fclose(file); }

    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override
    {
        return size == 0 ? 0 : std::fread(buffer, size, count, file);
    }
    std::size_t Write(const void*, std::size_t, std::size_t) override { return 0; }
    aiReturn Seek(std::size_t offset, aiOrigin origin) override
    {
        const int whence = origin == aiOrigin_CUR ? SEEK_CUR : origin == aiOrigin_END ? SEEK_END : SEEK_SET;
        if (offset > std::size_t(std::numeric_limits<long>::max()))
            return aiReturn_FAILURE;
        return std::fseek(file, long(offset), whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    std::size_t Tell() const override { return std::size_t(std::ftell(file)); }
    std::size_t FileSize() const override { return size; }
    void Flush() override {}

private:
    FILE* file;
    std::size_t size;
};

// Every file assimp opens or looks for, the model and whatever it names,
// goes through here; the reader never writes.
class RegularFileSystem : public Assimp::DefaultIOSystem {
public:
    // assimp's own opens the file to see it is there: a FIFO would wait.
    bool Exists(const char* path) const override
    {
        struct stat status {};
        return ::stat(path, &status) == 0;
    }

    Assimp::IOStream* Open(const char* path, const char* mode) override
    {
        if (std::strpbrk(mode, "wa+") != nullptr)
            return nullptr;
        std::string reason;
        off_t size = 0;
        const int fd = openRegular(path, reason, size);
        if (fd < 0)
            return nullptr;
        FILE* file = ::fdopen(fd, "rb");
        if (file == nullptr) {
            ::close(fd);
            return nullptr;
        }
        return new RegularFileStream(file, std::size_t(size));
    }
};

// One mesh placed by the transform of one node.
struct Instance {
    unsigned meshIndex;
    const aiMesh* mesh;
    aiMatrix4x4 transform;
};

std::vector<Instance> instancesOf(const aiScene& scene)
{
    std::vector<Instance> instances;
    if (scene.mRootNode == nullptr)
        return instances;
    // A deep tree must not run the reader out of stack.
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{scene.mRootNode, scene.mRootNode->mTransformation}};
    while (!pending.empty()) {
        const auto [node, transform] = pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] < scene.mNumMeshes && scene.mMeshes[node->mMeshes[i]] != nullptr)
                instances.push_back({node->mMeshes[i], scene.mMeshes[node->mMeshes[i]], transform});
        }
        for (unsigned i = 0; i < node->mNumChildren; ++i) {
            if (node->mChildren[i] != nullptr)
                pending.emplace_back(node->mChildren[i], transform * node->mChildren[i]->mTransformation);
        }
    }
    return instances;
}

// The triangles the instances make once every polygon is cut (n - 2 each).
std::uint64_t triangleCount(const aiScene& scene, const std::vector<Instance>& instances)
{
    std::vector<std::uint64_t> perMesh(scene.mNumMeshes, 0);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        if (mesh == nullptr || mesh->mFaces == nullptr)
            continue;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            perMesh[m] += mesh->mFaces[f].mNumIndices >= 3 ? mesh->mFaces[f].mNumIndices - 2 : 0;
    }
    std::uint64_t count = 0;
    for (const Instance& instance : instances)
        count += perMesh[instance.meshIndex];
    return count;
}

using Vector = std::array<double, 3>;

Vector cross(const Vector& a, const Vector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The normal scaled to unit length, or nothing for a zero or broken one.
bool toUnit(const Vector& v, Mesh::Point& out)
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!std::isfinite(length) || length < 1e-30)
        return false;
    out = {float(v[0] / length), float(v[1] / length), float(v[2] / length)};
    return true;
}

void appendInstance(Mesh& out, const Instance& instance, std::vector<std::uint32_t>& remap,
                    std::vector<bool>& needsNormal)
{
    const aiMesh& mesh = *instance.mesh;
    if (mesh.mVertices == nullptr || mesh.mFaces == nullptr)
        return;
    aiMatrix3x3 normalMatrix(instance.transform);
    const bool mirrored = normalMatrix.Determinant() < 0;
    normalMatrix.Inverse().Transpose();

    constexpr std::uint32_t Unused = std::numeric_limits<std::uint32_t>::max();
    remap.assign(mesh.mNumVertices, Unused);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3)
            continue; // points and lines
        std::array<std::uint32_t, 3> corners{};
        bool inRange = true;
        for (int c = 0; c < 3; ++c) {
            const unsigned v = face.mIndices[c];
            if (v >= mesh.mNumVertices) {
                inRange = false;
                break;
            }
            if (remap[v] == Unused) {
                remap[v] = std::uint32_t(out.positions.size());
                const aiVector3D p = instance.transform * mesh.mVertices[v];
                out.positions.push_back({p.x, p.y, p.z});
                Mesh::Point n{};
                const bool ok = mesh.mNormals != nullptr && [&] {
                    const aiVector3D m = normalMatrix * mesh.mNormals[v];
                    return toUnit({m.x, m.y, m.z}, n);
                }();
                out.normals.push_back(n);
                needsNormal.push_back(!ok);
            }
            corners[c] = remap[v];
        }
        if (!inRange)
            throw ModelRefusal("its faces name vertices it does not have");
        if (mirrored)
            std::swap(corners[1], corners[2]);
        out.triangles.insert(out.triangles.end(), corners.begin(), corners.end());
    }
}

// Normals the file or assimp left zero or broken (degenerate faces, a
// singular transform): the area-weighted normals of the faces around them,
// or a fixed one where those are all degenerate too.
void repairNormals(Mesh& mesh, const std::vector<bool>& needsNormal)
{
    if (std::find(needsNormal.begin(), needsNormal.end(), true) == needsNormal.end())
        return;
    std::vector<Vector> sums(mesh.positions.size(), Vector{});
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const auto& a = mesh.positions[mesh.triangles[t]];
        const auto& b = mesh.positions[mesh.triangles[t + 1]];
        const auto& c = mesh.positions[mesh.triangles[t + 2]];
        const Vector face = cross({double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]},
                                  {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]});
        for (int k = 0; k < 3; ++k) {
            Vector& sum = sums[mesh.triangles[t + k]];
            for (int i = 0; i < 3; ++i)
                sum[i] += face[i];
        }
    }
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        if (needsNormal[v] && !toUnit(sums[v], mesh.normals[v]))
            mesh.normals[v] = {0, 0, 1};
    }
}

std::string assimpCause(const char* message)
{
    const std::string text = message != nullptr && *message != 0 ? message : "no reason given";
    if (text.find("bad_alloc") != std::string::npos)
        return "it needs more memory than the reader may use";
    return "not a model assimp reads (" + text + ")";
}

} // namespace

Mesh importModel(const std::string& path)
{
    {
        // The model itself, for the reason a plain open would not give.
        std::string reason;
        off_t size = 0;
        const int fd = openRegular(path.c_str(), reason, size);
        if (fd < 0)
            throw ModelRefusal(reason);
        ::close(fd);
    }

    Assimp::Importer importer;
    importer.SetIOHandler(new RegularFileSystem);
    // A file of bones only is no shape to show.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    const aiScene* scene = importer.ReadFile(path, 0);
    if (scene == nullptr)
        throw ModelRefusal(assimpCause(importer.GetErrorString()));

    // Counted before the steps, which would build the whole mesh first.
    const std::uint64_t count = triangleCount(*scene, instancesOf(*scene));
    if (count > MaxModelTriangles)
        throw ModelRefusal(tooManyTrianglesText(count));
    if (count == 0)
        throw ModelRefusal(NoTrianglesText);

    scene = importer.ApplyPostProcessing(ModelImportSteps);
    if (scene == nullptr)
        throw ModelRefusal(assimpCause(importer.GetErrorString()));

    Mesh mesh;
    std::vector<std::uint32_t> remap;
    std::vector<bool> needsNormal;
    for (const Instance& instance : instancesOf(*scene)) {
        appendInstance(mesh, instance, remap, needsNormal);
        if (mesh.triangleCount() > MaxModelTriangles)
            throw ModelRefusal(tooManyTrianglesText(mesh.triangleCount()));
    }
    if (mesh.triangles.empty())
        throw ModelRefusal(NoTrianglesText);
    repairNormals(mesh, needsNormal);
    return mesh;
}
