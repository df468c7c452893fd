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
#include <optional>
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

// Room for Extra more, growing by at least half, so that many instances
// still cost linear time.
template <typename Vector>
void makeRoom(Vector& values, std::size_t extra)
{
    if (values.capacity() < values.size() + extra)
        values.reserve(std::max(values.size() + extra, values.capacity() + values.capacity() / 2));
}

// A mesh's triangles over only the vertices they use: Used lists those
// vertices, Triangles indexes into Used. Made once per mesh, however many
// nodes show it, so that a mesh of many vertices and few triangles costs
// its vertices once, not once a node.
struct UsedPart {
    std::vector<std::uint32_t> used;
    std::vector<std::uint32_t> triangles;
};

UsedPart usedPartOf(const aiMesh& mesh)
{
    UsedPart part;
    if (mesh.mVertices == nullptr || mesh.mFaces == nullptr)
        return part;
    constexpr std::uint32_t Unused = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> local(mesh.mNumVertices, Unused);
    part.triangles.reserve(3ull * mesh.mNumFaces);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3 || face.mIndices == nullptr)
            continue; // points and lines
        for (int c = 0; c < 3; ++c) {
            const unsigned v = face.mIndices[c];
            if (v >= mesh.mNumVertices)
                throw ModelRefusal("its faces name vertices it does not have");
            if (local[v] == Unused) {
                local[v] = std::uint32_t(part.used.size());
                part.used.push_back(v);
            }
            part.triangles.push_back(local[v]);
        }
    }
    return part;
}

// One mesh placed by one node: positions by the transform, normals by its
// inverse transpose, the winding turned back where the transform mirrors.
void appendInstance(Mesh& out, const Instance& instance, const UsedPart& part, std::vector<bool>& needsNormal)
{
    const aiMesh& mesh = *instance.mesh;
    aiMatrix3x3 normalMatrix(instance.transform);
    const bool mirrored = normalMatrix.Determinant() < 0;
    normalMatrix.Inverse().Transpose();

    const auto base = std::uint32_t(out.positions.size());
    makeRoom(out.positions, part.used.size());
    makeRoom(out.normals, part.used.size());
    makeRoom(needsNormal, part.used.size());
    makeRoom(out.triangles, part.triangles.size());
    for (const std::uint32_t v : part.used) {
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
    for (std::size_t t = 0; t < part.triangles.size(); t += 3) {
        out.triangles.push_back(base + part.triangles[t]);
        out.triangles.push_back(base + part.triangles[t + (mirrored ? 2 : 1)]);
        out.triangles.push_back(base + part.triangles[t + (mirrored ? 1 : 2)]);
    }
}

constexpr std::uint32_t NoGroup = std::numeric_limits<std::uint32_t>::max();

std::uint64_t mix(std::uint64_t hash, const Mesh::Point& p)
{
    std::uint32_t words[3];
    std::memcpy(words, p.data(), sizeof words);
    for (const std::uint32_t w : words)
        hash = (hash ^ w) * 0xff51afd7ed558ccdull;
    return hash;
}

bool sameBits(const Mesh::Point& a, const Mesh::Point& b)
{
    return std::memcmp(a.data(), b.data(), sizeof(Mesh::Point)) == 0;
}

// Numbers the classes of vertices that are equal by Same (and Hash): group
// ids 0, 1, ... in the order of each class's first vertex; vertices Include
// leaves out get NoGroup. A table of open addressing, 4 bytes a slot and at
// least two slots a vertex, holds each class's first vertex.
template <typename Hash, typename Same, typename Include>
std::vector<std::uint32_t> groupVertices(std::size_t count, Hash hash, Same same, Include include, std::size_t& groups)
{
    std::size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    std::vector<std::uint32_t> slots(capacity, NoGroup);
    std::vector<std::uint32_t> group(count, NoGroup);
    groups = 0;
    for (std::size_t v = 0; v < count; ++v) {
        if (!include(v))
            continue;
        const std::uint64_t h = hash(v);
        std::size_t slot = std::size_t(h ^ (h >> 29)) & (capacity - 1);
        while (slots[slot] != NoGroup && !same(slots[slot], v))
            slot = (slot + 1) & (capacity - 1);
        if (slots[slot] == NoGroup) {
            slots[slot] = std::uint32_t(v);
            group[v] = std::uint32_t(groups++);
        } else {
            group[v] = group[slots[slot]];
        }
    }
    return group;
}

// Smooth normals where the file has none, or has zero or broken ones
// (degenerate faces, a singular transform): at each position, the sum of
// the normals of the triangles around it, each weighted by its angle at the
// corner, so that a face counts the same however it is cut into triangles.
// Only the vertices that need a normal take part, across meshes, grouped by
// the exact bits of their positions; where every triangle around is
// degenerate the normal is a fixed one. In linear time: assimp's own step
// searches a spatial sort for every vertex, more than half the read of a
// large OBJ.
void makeSmoothNormals(Mesh& mesh, const std::vector<bool>& needsNormal)
{
    if (std::find(needsNormal.begin(), needsNormal.end(), true) == needsNormal.end())
        return;
    std::size_t groups = 0;
    const std::vector<std::uint32_t> group = groupVertices(
        mesh.positions.size(), [&](std::size_t v) { return mix(0x9e3779b97f4a7c15ull, mesh.positions[v]); },
        [&](std::size_t a, std::size_t b) { return sameBits(mesh.positions[a], mesh.positions[b]); },
        [&](std::size_t v) { return bool(needsNormal[v]); }, groups);
    std::vector<Vector> sums(groups, Vector{});
    const auto toVector = [](const Mesh::Point& p) { return Vector{p[0], p[1], p[2]}; };
    const auto minus = [](const Vector& a, const Vector& b) { return Vector{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    const auto dot = [](const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const std::uint32_t* corner = &mesh.triangles[t];
        if (group[corner[0]] == NoGroup && group[corner[1]] == NoGroup && group[corner[2]] == NoGroup)
            continue;
        const Vector p[3] = {toVector(mesh.positions[corner[0]]), toVector(mesh.positions[corner[1]]),
                             toVector(mesh.positions[corner[2]])};
        const Vector face = cross(minus(p[1], p[0]), minus(p[2], p[0]));
        const double area2 = std::sqrt(dot(face, face));
        if (!(area2 > 0) || !std::isfinite(area2))
            continue;
        for (int k = 0; k < 3; ++k) {
            if (group[corner[k]] == NoGroup)
                continue;
            const Vector e1 = minus(p[(k + 1) % 3], p[k]), e2 = minus(p[(k + 2) % 3], p[k]);
            const double lengths = std::sqrt(dot(e1, e1) * dot(e2, e2));
            const double angle = lengths > 0 ? std::acos(std::clamp(dot(e1, e2) / lengths, -1.0, 1.0)) : 0.0;
            Vector& sum = sums[group[corner[k]]];
            for (int i = 0; i < 3; ++i)
                sum[i] += face[i] / area2 * angle;
        }
    }
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        if (group[v] != NoGroup && !toUnit(sums[group[v]], mesh.normals[v]))
            mesh.normals[v] = {0, 0, 1};
    }
}

// Shares vertices whose position and normal are the same bits: what
// assimp's step for it does, whose vertex keeps every channel (272 bytes a
// vertex, 3 GiB for the 12 million corners of a 4-million-triangle STL).
void joinIdenticalVertices(Mesh& mesh)
{
    std::size_t kept = 0;
    const std::vector<std::uint32_t> group = groupVertices(
        mesh.positions.size(),
        [&](std::size_t v) { return mix(mix(0x9e3779b97f4a7c15ull, mesh.positions[v]), mesh.normals[v]); },
        [&](std::size_t a, std::size_t b) {
            return sameBits(mesh.positions[a], mesh.positions[b]) && sameBits(mesh.normals[a], mesh.normals[b]);
        },
        [](std::size_t) { return true; }, kept);
    // Each class's first vertex moves to its group's place, never past
    // itself: groups are numbered in the order of first vertices.
    for (std::size_t v = 0; v < group.size(); ++v) {
        mesh.positions[group[v]] = mesh.positions[v];
        mesh.normals[group[v]] = mesh.normals[v];
    }
    mesh.positions.resize(kept);
    mesh.normals.resize(kept);
    mesh.positions.shrink_to_fit();
    mesh.normals.shrink_to_fit();
    for (std::uint32_t& index : mesh.triangles)
        index = group[index];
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
    std::vector<bool> needsNormal;
    std::vector<std::optional<UsedPart>> parts(scene->mNumMeshes);
    for (const Instance& instance : instancesOf(*scene)) {
        std::optional<UsedPart>& part = parts[instance.meshIndex];
        if (!part)
            part = usedPartOf(*instance.mesh);
        appendInstance(mesh, instance, *part, needsNormal);
        if (mesh.triangleCount() > MaxModelTriangles)
            throw ModelRefusal(tooManyTrianglesText(mesh.triangleCount()));
    }
    if (mesh.triangles.empty())
        throw ModelRefusal(NoTrianglesText);
    makeSmoothNormals(mesh, needsNormal);
    joinIdenticalVertices(mesh);
    return mesh;
}
