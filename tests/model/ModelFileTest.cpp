// Model files the tests make, read through readModelFile and the real
// reader program: the formats to their triangles, and the files that must
// be refused, each with its cause.
#include "model/ModelFile.h"

#include "mesh/MeshFit.h"
#include "model/ModelAnswer.h"
#include "model/ModelReader.h"
#include "tests/support/ModelFiles.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>

using namespace model_files;

namespace {

class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        setModelReaderProgram(QFile::decodeName(MS_MODEL_READER_PROGRAM));
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
};

struct GoodCase {
    const char* file;
    std::function<QByteArray()> bytes;
    std::size_t triangles;
    // A convex body about the origin: every normal and every face turned out.
    bool convex = true;
    // The file's own normals are the cube's face axes.
    bool axisNormals = false;
};

Vec toVec(const Mesh::Point& p)
{
    return {p[0], p[1], p[2]};
}

void expectFitted(const Mesh& mesh)
{
    Vec low = toVec(mesh.positions[0]), high = low;
    for (const auto& p : mesh.positions)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], p[i]);
            high[i] = std::max(high[i], p[i]);
        }
    float radius = 0;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((low[i] + high[i]) / 2, 0.0f, 1e-5f) << "axis " << i;
    for (const auto& p : mesh.positions)
        radius = std::max(radius, std::sqrt(dot(toVec(p), toVec(p))));
    EXPECT_NEAR(radius, DropsFitRadius, 1e-4f);
}

TEST_F(ModelFileTest, EachFormatGivesItsTrianglesCentredWithUnitNormals)
{
    const GoodCase cases[] = {
        {"cube.obj", [] { return cubeObj(true); }, 12, true, true},
        {"smooth cube.obj", [] { return cubeObj(false); }, 12},
        {"tetra.stl", [] { return tetraStlBinary(); }, 4},
        {"tetra text.stl", tetraStlText, 4},
        {"cube.ply", cubePlyText, 12},
        {"tetra.ply", tetraPlyBinary, 4},
        {"tetra.gltf", [] { return tetraGltf(); }, 4},
        {"tetra.glb", tetraGlb, 4},
        {"cube.off", cubeOff, 12},
        {"tetra.3ds", tetra3ds, 4},
        {"tetra.fbx", tetraFbx, 4},
        // Two nodes of one geometry, far apart.
        {"pair.dae",
         [] {
             return tetraCollada({{-5, 0, 0}, {5, 0, 0}});
         },
         8, false},
        // Far from the origin: centred all the same.
        {"moved.gltf", [] { return tetraGltf(R"([{"mesh":0,"translation":[3,-4,50]}])"); }, 4},
        // A mirroring node: still wound counter-clockwise seen from outside.
        {"mirrored.gltf", [] { return tetraGltf(R"([{"mesh":0,"scale":[-1,1,1]}])"); }, 4},
        // The file's normals under a node that stretches: turned by the
        // inverse transpose (checked below).
        {"stretched.gltf", [] { return tetraGltfWithNormals(R"([{"mesh":0,"scale":[1,4,1]}])"); }, 4},
        // Two nodes of one mesh, far apart: both placed by their transforms.
        {"pair.gltf",
         [] { return tetraGltf(R"([{"mesh":0,"translation":[-5,0,0]},{"mesh":0,"translation":[5,0,0]}])", 2); }, 8,
         false},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.file);
        const ModelReadResult result = readModelFile(write(c.file, c.bytes()), {});
        ASSERT_TRUE(result.mesh) << result.error.toStdString();
        EXPECT_TRUE(result.error.isEmpty());
        const Mesh& mesh = *result.mesh;
        EXPECT_EQ(mesh.triangleCount(), c.triangles);
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        for (const std::uint32_t i : mesh.triangles)
            ASSERT_LT(i, mesh.positions.size());
        for (const auto& n : mesh.normals)
            EXPECT_NEAR(std::sqrt(dot(toVec(n), toVec(n))), 1.0f, 1e-5f);
        expectFitted(mesh);
        if (c.convex) {
            for (std::size_t v = 0; v < mesh.positions.size(); ++v)
                EXPECT_GT(dot(toVec(mesh.normals[v]), toVec(mesh.positions[v])), 0.0f) << "normal " << v;
            for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) {
                const Vec a = toVec(mesh.positions[mesh.triangles[t]]);
                const Vec b = toVec(mesh.positions[mesh.triangles[t + 1]]);
                const Vec d = toVec(mesh.positions[mesh.triangles[t + 2]]);
                EXPECT_GT(dot(cross(sub(b, a), sub(d, a)), a), 0.0f) << "triangle " << t / 3;
            }
        }
        if (c.axisNormals) {
            // The file's normals, not smooth ones: each along one axis.
            for (const auto& n : mesh.normals)
                EXPECT_NEAR(std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]), 1.0f, 1e-5f);
        } else if (std::string(c.file) == "smooth cube.obj") {
            // Made smooth: each corner's normal along its diagonal.
            EXPECT_EQ(mesh.positions.size(), 8u);
            for (const auto& n : mesh.normals)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(std::abs(n[i]), 1 / std::sqrt(3.0f), 1e-4f);
        }
        if (std::string(c.file) == "stretched.gltf") {
            // Each corner's normal in the file is along p / |p|; stretched by
            // S = diag(1, 4, 1) it is along S^-T p = S^-2 (S p), and the mesh
            // holds S p scaled evenly.
            for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
                const Vec& p = toVec(mesh.positions[v]);
                Vec want = {p[0], p[1] / 16, p[2]};
                const float length = std::sqrt(dot(want, want));
                for (float& x : want)
                    x /= length;
                EXPECT_NEAR(dot(toVec(mesh.normals[v]), want), 1.0f, 1e-4f) << "normal " << v;
            }
        }
        if (std::string(c.file).starts_with("pair.")) {
            float width = 0, height = 0;
            for (const auto& p : mesh.positions) {
                width = std::max(width, std::abs(p[0]));
                height = std::max(height, std::abs(p[1]));
            }
            EXPECT_NEAR(width / height, 6.0f, 0.01f); // (5 + 1) / 1
        }
    }
}

struct BadCase {
    const char* file;
    std::function<QByteArray()> bytes;
    // The whole cause, or its start where it ends with assimp's own words.
    QString cause;
    bool causeIsPrefix = false;
};

TEST_F(ModelFileTest, HostileAndBrokenFilesAreRefusedWithTheirCause)
{
    // 401 nodes of a mesh of 10,000 triangles.
    QByteArray manyNodes = "[";
    for (int i = 0; i < 401; ++i)
        manyNodes += QByteArray(i ? "," : "") + R"({"mesh":0,"translation":[)" + QByteArray::number(i) + ",0,0]}";
    manyNodes += "]";

    QByteArray truncated = tetraStlBinary(100);
    const QByteArray nanTetra = tetraStlBinary(0, {{NAN, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}});
    const QByteArray infiniteTetra = tetraStlBinary(0, {{1, 1, 1}, {1, -1, -1}, {-1, INFINITY, -1}, {-1, -1, 1}});
    const BadCase cases[] = {
        {"truncated.stl", [&] { return truncated; }, "not a model assimp reads (", true},
        {"billion.stl", [] { return tetraStlBinary(1'000'000'000); }, "not a model assimp reads (", true},
        {"billion.ply",
         [] {
             return QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 1000000000\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
         },
#ifdef MS_SANITIZED_BUILD
         // AddressSanitizer's limit ends the reader there.
         "the reader ended with status 1"},
#else
         "it needs more memory than the reader may use"},
#endif
        {"no faces.ply",
         [] {
             return QByteArray("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                               "property float z\nelement face 0\nproperty list uchar int vertex_indices\n"
                               "end_header\n0 0 0\n1 0 0\n0 1 0\n");
         },
         NoTrianglesText},
        {"no faces.off", [] { return QByteArray("OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n"); },
         "not a model assimp reads (OFF: There are no valid faces)"},
        {"lines.obj", [] { return QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\np 1\n"); }, NoTrianglesText},
        {"nan.stl", [&] { return nanTetra; }, NotFiniteText},
        {"infinite.stl", [&] { return infiniteTetra; }, NotFiniteText},
        {"nan.obj", [] { return QByteArray("v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"); }, NotFiniteText},
        {"one point.obj", [] { return QByteArray("v 2 2 2\nv 2 2 2\nv 2 2 2\nf 1 2 3\n"); },
         "all its points are in one place"},
        {"many.gltf", [&] { return tetraGltf(manyNodes, 401, 2500); }, "it has 4010000 triangles, more than 4000000"},
        {"Material.txt",
         [] { return QByteArray("#This file contains values off all material parameters\r\n[Ambient]\r\n52\r\n"); },
         "not a model assimp reads (No suitable reader found for the file format of file", true},
        {"empty.stl", [] { return QByteArray(); }, "not a model assimp reads (File is empty)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.file);
        const ModelReadResult result = readModelFile(write(c.file, c.bytes()), {});
        EXPECT_FALSE(result.mesh);
        const QString start = QStringLiteral("Cannot read model %1: ").arg(c.file);
        if (c.causeIsPrefix)
            EXPECT_TRUE(result.error.startsWith(start + c.cause)) << result.error.toStdString();
        else
            EXPECT_EQ(result.error, start + c.cause);
    }
}

TEST_F(ModelFileTest, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const QString missing = folder.filePath("Spider.stl");
    const QString directory = folder.filePath("models.obj");
    ASSERT_TRUE(QDir().mkdir(directory));
    // A FIFO without a writer: an ordinary open would wait for ever.
    const QString fifo = folder.filePath("pipe.stl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(readModelFile(missing, {}).error, "Cannot read model Spider.stl: No such file or directory");
    EXPECT_EQ(readModelFile(directory, {}).error, "Cannot read model models.obj: it is a folder");
    EXPECT_EQ(readModelFile(fifo, {}).error, "Cannot read model pipe.stl: it is not a regular file");
}

// A glTF whose buffer is another file: found beside it, and refused when
// that is a FIFO rather than read from it.
TEST_F(ModelFileTest, FilesAModelNamesAreReadByTheSameRules)
{
    const GltfParts parts = tetraGltfBuffer(1);
    write("tetra.bin", parts.buffer);
    const QString path = write("outside.gltf", gltfJson(parts, R"([{"mesh":0}])", 1, R"("uri":"tetra.bin",)"));
    const ModelReadResult result = readModelFile(path, {});
    ASSERT_TRUE(result.mesh) << result.error.toStdString();
    EXPECT_EQ(result.mesh->triangleCount(), 4u);

    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.bin")).constData(), 0600), 0);
    const QString piped = write("piped.gltf", gltfJson(parts, R"([{"mesh":0}])", 1, R"("uri":"pipe.bin",)"));
    const ModelReadResult refused = readModelFile(piped, {});
    EXPECT_FALSE(refused.mesh);
    EXPECT_TRUE(refused.error.startsWith("Cannot read model piped.gltf: not a model assimp reads ("))
        << refused.error.toStdString();
}

} // namespace
