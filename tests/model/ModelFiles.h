/*
 * Builds whole model files in memory from two shared shapes, so a test can write the bytes to disk
 * or hand them straight to a check. Text formats print coordinates through number, while binary
 * ones copy raw values through append. tetraFaces settles the winding once for the tetrahedron's
 * writers here. For glTF, tetraGltfBuffer packs the geometry, gltfJson describes that layout, and
 * tetraGltf or tetraGlb wraps the two as one file, so buffer and JSON must change together.
 */
#pragma once

// Small model files made by the tests: a cube and a tetrahedron in each
// format, wound counter-clockwise seen from outside.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace model_files {

using Vec = std::array<float, 3>;

inline Vec sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// For a triangle p, q, r, cross(sub(q, p), sub(r, p)) points to the side from which the corners
// run counter-clockwise. The result is not scaled to unit length.
inline Vec cross(const Vec& a, const Vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline float dot(const Vec& a, const Vec& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A tetrahedron centred on the origin (its bounding box's centre too).
inline const std::vector<Vec> TetraPoints = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};

// Its faces, each turned to face away from the origin.
inline std::vector<std::array<int, 3>> tetraFaces()
{
    std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (auto& f : faces) {
        const Vec& a = TetraPoints[f[0]];
        const Vec n = cross(sub(TetraPoints[f[1]], a), sub(TetraPoints[f[2]], a));
        // The origin lies inside, so an outward normal has a positive dot product with a corner of
        // its face. Face 0, 1, 3 gives the normal (-4, 4, -4) and -4 against corner 0, so it
        // becomes 0, 3, 1; face 0, 1, 2 gives 4 and stays.
        if (dot(n, a) < 0)
            std::swap(f[1], f[2]);
    }
    return faces;
}

inline const std::vector<Vec> CubePoints = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Counter-clockwise seen from outside, with each face's outward axis.
struct Quad {
    std::array<int, 4> corners;
    Vec normal;
};
inline const std::vector<Quad> CubeQuads = {
    {{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 4, 7, 3}, {-1, 0, 0}}, {{1, 2, 6, 5}, {1, 0, 0}},
};

inline QByteArray number(float value)
{
    return QByteArray::number(value);
}

inline QByteArray cubeObj(bool withNormals)
{
    QByteArray text = "# a cube\no cube\n";
    for (const Vec& p : CubePoints)
        text += "v " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    if (withNormals) {
        for (const Quad& q : CubeQuads)
            text += "vn " + number(q.normal[0]) + " " + number(q.normal[1]) + " " + number(q.normal[2]) + "\n";
    }
    // OBJ counts from 1. The first quad becomes f 1//1 4//1 3//1 2//1 with normals and f 1 4 3 2
    // without; the normal's number is the face's, because the vn lines follow the order of
    // CubeQuads.
    for (std::size_t f = 0; f < CubeQuads.size(); ++f) {
        text += "f";
        for (const int c : CubeQuads[f].corners) {
            text += " " + QByteArray::number(c + 1);
            if (withNormals)
                text += "//" + QByteArray::number(qulonglong(f + 1));
        }
        text += "\n";
    }
    return text;
}

inline QByteArray cubeOff()
{
    // The counts are vertices, faces and edges. Corners stay zero-based here, unlike in OBJ, and
    // the 4 that opens a face line is its corner count.
    QByteArray text = "OFF\n8 6 12\n";
    for (const Vec& p : CubePoints)
        text += number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    for (const Quad& q : CubeQuads)
        text += "4 " + QByteArray::number(q.corners[0]) + " " + QByteArray::number(q.corners[1]) + " " +
                QByteArray::number(q.corners[2]) + " " + QByteArray::number(q.corners[3]) + "\n";
    return text;
}

inline QByteArray cubePlyText()
{
    QByteArray text = "ply\nformat ascii 1.0\ncomment a cube\nelement vertex 8\nproperty float x\n"
                      "property float y\nproperty float z\nelement face 6\n"
                      "property list uchar int vertex_indices\nend_header\n";
    for (const Vec& p : CubePoints)
        text += number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    for (const Quad& q : CubeQuads)
        text += "4 " + QByteArray::number(q.corners[0]) + " " + QByteArray::number(q.corners[1]) + " " +
                QByteArray::number(q.corners[2]) + " " + QByteArray::number(q.corners[3]) + "\n";
    return text;
}

// Copies the value as it lies in memory, so the little-endian formats here rely on a little-endian
// machine. The argument's type sets the width, which is why callers cast: a plain int would take
// four bytes where a glTF index has two.
template <typename T>
void append(QByteArray& bytes, T value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

inline QByteArray tetraPlyBinary()
{
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 4\n"
                       "property list uchar int vertex_indices\nend_header\n";
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(bytes, c);
    for (const auto& f : tetraFaces()) {
        // One byte for the list length and four for each index, as the header's uchar and int
        // declare: 13 bytes a face.
        append(bytes, std::uint8_t(3));
        for (const int i : f)
            append(bytes, std::int32_t(i));
    }
    return bytes;
}

// A binary STL of the tetrahedron; Count, when given, is the count the
// header claims, and Points replaces the corners.
inline QByteArray tetraStlBinary(std::uint32_t claimed = 0, const std::vector<Vec>& points = TetraPoints)
{
    QByteArray bytes(80, ' ');
    // Replaces 14 bytes with 14, so the header keeps its 80 bytes and the count starts right after
    // it.
    bytes.replace(0, 14, "binary STL out");
    const auto faces = tetraFaces();
    // A claim changes the number alone: with 100 the file still holds four facets and ends long
    // before the count is met. Zero means the true count.
    append(bytes, claimed != 0 ? claimed : std::uint32_t(faces.size()));
    for (const auto& f : faces) {
        // The winding comes from TetraPoints even when other points are given, and a NaN corner
        // spreads into the normals of the faces that use it.
        const Vec n = cross(sub(points[f[1]], points[f[0]]), sub(points[f[2]], points[f[0]]));
        for (const float c : n)
            append(bytes, c);
        for (const int i : f)
            for (const float c : points[i])
                append(bytes, c);
        append(bytes, std::uint16_t(0));
    }
    return bytes;
}

inline QByteArray tetraStlText()
{
    QByteArray text = "solid tetra\n";
    for (const auto& f : tetraFaces()) {
        const Vec n = cross(sub(TetraPoints[f[1]], TetraPoints[f[0]]), sub(TetraPoints[f[2]], TetraPoints[f[0]]));
        text += "  facet normal " + number(n[0]) + " " + number(n[1]) + " " + number(n[2]) + "\n    outer loop\n";
        for (const int i : f)
            text += "      vertex " + number(TetraPoints[i][0]) + " " + number(TetraPoints[i][1]) + " " +
                    number(TetraPoints[i][2]) + "\n";
        text += "    endloop\n  endfacet\n";
    }
    return text + "endsolid tetra\n";
}

// glTF 2.0: the tetrahedron's positions and Repeat copies of its faces as
// one buffer, and Nodes (the JSON of the nodes array), every node of which
// is in the scene.
struct GltfParts {
    QByteArray buffer;
    int indexCount = 0;
};

inline GltfParts tetraGltfBuffer(int repeat)
{
    GltfParts parts;
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(parts.buffer, c);
    // The indices follow 48 bytes of positions, and each copy adds 4 * 3 = 12 of them. A repeat of
    // 2500 gives 10,000 triangles over the same four points.
    for (int r = 0; r < repeat; ++r)
        for (const auto& f : tetraFaces())
            for (const int i : f)
                append(parts.buffer, std::uint16_t(i));
    parts.indexCount = repeat * 12;
    // tetraGlb uses this buffer as a chunk just as it is, and GLB chunks must end on a four-byte
    // boundary.
    while (parts.buffer.size() % 4 != 0)
        parts.buffer.append('\0');
    return parts;
}

// The scene lists nodes 0 to nodeCount - 1, so nodeCount must equal the number of objects in
// nodes. bufferUri is either empty or a whole uri member with its trailing comma, since byteLength
// follows it directly.
inline QByteArray gltfJson(const GltfParts& parts, const QByteArray& nodes, int nodeCount, const QByteArray& bufferUri)
{
    QByteArray sceneNodes;
    for (int i = 0; i < nodeCount; ++i)
        sceneNodes += (i ? "," : "") + QByteArray::number(i);
    const QByteArray length = QByteArray::number(parts.buffer.size());
    const QByteArray indexBytes = QByteArray::number(parts.indexCount * 2);
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" + sceneNodes + R"(]}],"nodes":)" + nodes +
           R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
           R"("min":[-1,-1,-1],"max":[1,1,1]},)"
           R"({"bufferView":1,"componentType":5123,"count":)" +
           QByteArray::number(parts.indexCount) +
           R"(,"type":"SCALAR"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":48,"byteLength":)" +
           indexBytes + R"(}],"buffers":[{)" + bufferUri + R"("byteLength":)" + length + "}]}";
}

inline QByteArray tetraGltf(const QByteArray& nodes = R"([{"mesh":0}])", int nodeCount = 1, int repeat = 1)
{
    const GltfParts parts = tetraGltfBuffer(repeat);
    // A base64 data URI keeps the buffer inside the JSON, so the file needs no companion.
    return gltfJson(parts, nodes, nodeCount,
                    R"("uri":"data:application/octet-stream;base64,)" + parts.buffer.toBase64() + R"(",)");
}

inline QByteArray tetraGlb()
{
    const GltfParts parts = tetraGltfBuffer(1);
    // Without a uri, the buffer is the binary chunk that follows the JSON.
    QByteArray json = gltfJson(parts, R"([{"mesh":0}])", 1, {});
    // Spaces keep the JSON valid, and they must be added before the lengths below are taken.
    while (json.size() % 4 != 0)
        json.append(' ');
    QByteArray glb = "glTF";
    append(glb, std::uint32_t(2));
    // The file header takes 12 bytes, and each of the two chunks has 8 bytes of length and type
    // before its data.
    append(glb, std::uint32_t(12 + 8 + json.size() + 8 + parts.buffer.size()));
    append(glb, std::uint32_t(json.size()));
    glb += "JSON" + json;
    append(glb, std::uint32_t(parts.buffer.size()));
    // The explicit 4 keeps the NUL that ends the chunk type; without it the literal would stop at
    // three bytes.
    glb += QByteArray("BIN\0", 4) + parts.buffer;
    return glb;
}

} // namespace model_files
