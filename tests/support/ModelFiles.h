/*
 * Builds complete model files as byte arrays in memory, so a loader can be given input whose
 * geometry is known exactly. Two sets of shared tables feed the writers: the cube's points and
 * quads go out as OBJ, OFF and text PLY, and the tetrahedron's points and computed faces as binary
 * PLY, STL, glTF, GLB, Collada, 3DS and FBX. Text writers join numbers into strings, while binary
 * ones push typed values through one raw append helper. Many counts, offsets and lengths in the
 * headers are literals that match these tables, so a change to a table must be carried into each
 * writer that uses it.
 */
#pragma once

// Small model files made by the tests: a cube and a tetrahedron in each
// format, wound counter-clockwise seen from outside.

#include <QByteArray>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace model_files {

using Vec = std::array<float, 3>;

inline Vec sub(const Vec& a, const Vec& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// For a triangle a, b, c, cross(b - a, c - a) points to the side from which the corners run
// counter-clockwise. Its length is twice the triangle's area, not 1.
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
    // These triples only choose the corners; their order is corrected below.
    std::vector<std::array<int, 3>> faces = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (auto& f : faces) {
        const Vec& a = TetraPoints[f[0]];
        const Vec n = cross(sub(TetraPoints[f[1]], a), sub(TetraPoints[f[2]], a));
        // The origin lies inside the solid, so an outward normal has a positive dot product with
        // any corner of its face. {0, 1, 2} gives (4, 4, -4) and 4 against (1, 1, 1), and stays.
        // {0, 1, 3} gives (-4, 4, -4) and -4, so it becomes {0, 3, 1}. This test would not hold
        // for a solid that leaves the origin outside.
        if (dot(n, a) < 0)
            std::swap(f[1], f[2]);
    }
    return faces;
}

inline const std::vector<Vec> CubePoints = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// Counter-clockwise seen from outside, with each face's outward axis.
struct Quad {
    // Indices into CubePoints, counted from 0; formats that count from 1 must add the one
    // themselves.
    std::array<int, 4> corners;
    Vec normal;
};
inline const std::vector<Quad> CubeQuads = {
    {{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},  {{0, 1, 5, 4}, {0, -1, 0}},
    {{2, 3, 7, 6}, {0, 1, 0}},  {{0, 4, 7, 3}, {-1, 0, 0}}, {{1, 2, 6, 5}, {1, 0, 0}},
};

// Uses Qt's default of six significant digits, so whole coordinates come out as plain "1" or "-1",
// and longer fractions are rounded.
inline QByteArray number(float value)
{
    return QByteArray::number(value);
}

// Without normals a face reads "f 1 4 3 2"; with them the first one reads "f 1//1 4//1 3//1 2//1".
inline QByteArray cubeObj(bool withNormals)
{
    QByteArray text = "# a cube\no cube\n";
    for (const Vec& p : CubePoints)
        text += "v " + number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + "\n";
    if (withNormals) {
        // One normal for each quad, in the order of CubeQuads, because the face loop below refers
        // to them by the quad's own position.
        for (const Quad& q : CubeQuads)
            text += "vn " + number(q.normal[0]) + " " + number(q.normal[1]) + " " + number(q.normal[2]) + "\n";
    }
    for (std::size_t f = 0; f < CubeQuads.size(); ++f) {
        text += "f";
        for (const int c : CubeQuads[f].corners) {
            // OBJ counts vertices and normals from 1. The empty field between the two slashes is
            // the texture coordinate, which the cube does not have.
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
    // The counts are vertices, faces and edges: 8, 6 and 12 for a cube. Indices in OFF start at 0,
    // so the corners go out unchanged.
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
    // The header fixes how the body is read: eight lines of three floats, then six lines that each
    // start with their corner count.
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

// Writes the value's bytes as they lie in memory, so the little-endian formats here rely on a
// little-endian host. The type of the argument sets the field's width, which is why callers cast
// to an exact integer type; dropping a cast would shift everything after it.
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
        // The widths follow the header's "list uchar int": one byte for the count and four for
        // each index, 13 bytes a face.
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
    // The header must stay exactly 80 bytes. The text replaces as many characters as it has, 14,
    // and does not begin with "solid", the word that opens a text STL.
    QByteArray bytes(80, ' ');
    bytes.replace(0, 14, "binary STL out");
    const auto faces = tetraFaces();
    // Zero stands for the true count, 4, so a claimed count of zero cannot be asked for. Another
    // value changes this field alone: four triangles still follow.
    append(bytes, claimed != 0 ? claimed : std::uint32_t(faces.size()));
    for (const auto& f : faces) {
        // The winding comes from TetraPoints, but the normal is worked out from the points passed
        // in, so it follows replaced corners. It is not scaled to unit length. The vector needs at
        // least four entries, since the faces index up to 3.
        const Vec n = cross(sub(points[f[1]], points[f[0]]), sub(points[f[2]], points[f[0]]));
        for (const float c : n)
            append(bytes, c);
        for (const int i : f)
            for (const float c : points[i])
                append(bytes, c);
        // The attribute field ends each record, making it 12 floats and 2 bytes, 50 in all; with
        // the true count the file is 84 + 4 * 50 = 284 bytes.
        append(bytes, std::uint16_t(0));
    }
    return bytes;
}

inline QByteArray tetraStlText()
{
    QByteArray text = "solid tetra\n";
    for (const auto& f : tetraFaces()) {
        // Left unscaled as in the binary form, so the first facet's normal is written "4 4 -4".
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
    // Indices written, without any padding, so the JSON can state their exact byte length.
    int indexCount = 0;
};

inline GltfParts tetraGltfBuffer(int repeat)
{
    GltfParts parts;
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(parts.buffer, c);
    // Each copy names the same four positions, so repeat raises the triangle count while the
    // vertex data stays at 48 bytes.
    for (int r = 0; r < repeat; ++r)
        for (const auto& f : tetraFaces())
            for (const int i : f)
                append(parts.buffer, std::uint16_t(i));
    parts.indexCount = repeat * 12;
    // A GLB chunk has to end on a four-byte boundary. The 48 bytes of positions and 24 for each
    // copy already do, so this adds bytes only if the layout changes.
    while (parts.buffer.size() % 4 != 0)
        parts.buffer.append('\0');
    return parts;
}

// nodes is pasted in as it is, and nodeCount must match its length, because the scene lists the
// indices 0 to nodeCount - 1. bufferUri is either empty or a whole "uri" member with its trailing
// comma. The indices start at byte 48, after four positions of three 4-byte floats.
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

// Carries the buffer inside the JSON as a base64 data URI, so the result needs no second file.
inline QByteArray tetraGltf(const QByteArray& nodes = R"([{"mesh":0}])", int nodeCount = 1, int repeat = 1)
{
    const GltfParts parts = tetraGltfBuffer(repeat);
    return gltfJson(parts, nodes, nodeCount,
                    R"("uri":"data:application/octet-stream;base64,)" + parts.buffer.toBase64() + R"(",)");
}

// The tetrahedron with its own normals (each corner's direction from the
// centre), shown by Nodes.
inline QByteArray tetraGltfWithNormals(const QByteArray& nodes)
{
    QByteArray buffer;
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(buffer, c);
    // Each corner lies at distance sqrt(3) from the centre, so dividing by that gives a unit
    // normal.
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(buffer, c / std::sqrt(3.0f));
    for (const auto& f : tetraFaces())
        for (const int i : f)
            append(buffer, std::uint16_t(i));
    // Only node 0 is listed in the scene, so further nodes show only as its descendants. The views
    // are 48 bytes of positions, 48 of normals and 24 of indices, 120 together.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":)" + nodes +
           R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
           R"("min":[-1,-1,-1],"max":[1,1,1]},{"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},)"
           R"({"bufferView":2,"componentType":5123,"count":12,"type":"SCALAR"}],)"
           R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":48},{"buffer":0,"byteOffset":48,"byteLength":48},)"
           R"({"buffer":0,"byteOffset":96,"byteLength":24}],"buffers":[{"uri":"data:application/octet-stream;base64,)" +
           buffer.toBase64() + R"(","byteLength":120}]})";
}

inline QByteArray tetraGlb()
{
    const GltfParts parts = tetraGltfBuffer(1);
    // The buffer gets no URI, which in a GLB means that its bytes are in the binary chunk.
    QByteArray json = gltfJson(parts, R"([{"mesh":0}])", 1, {});
    // Padding comes before the lengths are written, since both the total and the chunk length must
    // count it. Spaces keep the JSON valid.
    while (json.size() % 4 != 0)
        json.append(' ');
    QByteArray glb = "glTF";
    append(glb, std::uint32_t(2));
    // The total covers the 12-byte file header and an 8-byte header, length and type, ahead of
    // each chunk.
    append(glb, std::uint32_t(12 + 8 + json.size() + 8 + parts.buffer.size()));
    append(glb, std::uint32_t(json.size()));
    glb += "JSON" + json;
    append(glb, std::uint32_t(parts.buffer.size()));
    // The explicit size keeps the zero byte that completes the four-byte chunk type.
    glb += QByteArray("BIN\0", 4) + parts.buffer;
    return glb;
}

// Collada: the tetrahedron as one geometry, placed by one node for each of
// Translations.
inline QByteArray tetraCollada(const std::vector<Vec>& translations)
{
    QByteArray points, corners, nodes;
    for (const Vec& p : TetraPoints)
        points += number(p[0]) + " " + number(p[1]) + " " + number(p[2]) + " ";
    for (const auto& f : tetraFaces())
        corners += QByteArray::number(f[0]) + " " + QByteArray::number(f[1]) + " " + QByteArray::number(f[2]) + " ";
    // An empty list leaves the geometry defined but placed nowhere. The index in the id keeps the
    // nodes' ids distinct.
    for (std::size_t i = 0; i < translations.size(); ++i) {
        const Vec& t = translations[i];
        nodes += "<node id=\"n" + QByteArray::number(qulonglong(i)) + "\"><translate>" + number(t[0]) + " " +
                 number(t[1]) + " " + number(t[2]) + "</translate><instance_geometry url=\"#tetra\"/></node>\n";
    }
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<asset><unit name="meter" meter="1"/><up_axis>Y_UP</up_axis></asset>
<library_geometries><geometry id="tetra" name="tetra"><mesh>
<source id="tetra-positions"><float_array id="tetra-positions-array" count="12">)" +
           points + R"(</float_array>
<technique_common><accessor source="#tetra-positions-array" count="4" stride="3">
<param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
</accessor></technique_common></source>
<vertices id="tetra-vertices"><input semantic="POSITION" source="#tetra-positions"/></vertices>
<triangles count="4"><input semantic="VERTEX" source="#tetra-vertices" offset="0"/><p>)" +
           corners + R"(</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="scene" name="scene">
)" + nodes +
           R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// A 3DS chunk: its id, its length with the six bytes of this header, then
// its data and chunks.
inline QByteArray chunk3ds(std::uint16_t id, const QByteArray& body)
{
    QByteArray bytes;
    append(bytes, id);
    // The body must be complete before it is wrapped, so nested chunks are built from the inside
    // out. A four-byte body gives a length of 10.
    append(bytes, std::uint32_t(6 + body.size()));
    return bytes + body;
}

inline QByteArray tetra3ds()
{
    QByteArray points;
    append(points, std::uint16_t(TetraPoints.size()));
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            append(points, c);
    QByteArray faces;
    append(faces, std::uint16_t(4));
    for (const auto& f : tetraFaces()) {
        for (const int i : f)
            append(faces, std::uint16_t(i));
        // A face record has a fourth 16-bit word, its flags, after the three corners.
        append(faces, std::uint16_t(0));
    }
    QByteArray version;
    append(version, std::uint32_t(3));
    const QByteArray mesh = chunk3ds(0x4100, chunk3ds(0x4110, points) + chunk3ds(0x4120, faces));
    // Size 6 takes in the name's terminating zero, which marks where the mesh chunk begins.
    const QByteArray object = chunk3ds(0x4000, QByteArray("tetra", 6) + mesh);
    return chunk3ds(0x4d4d, chunk3ds(0x0002, version) + chunk3ds(0x3d3d, object));
}

// FBX 7.4 as text: one geometry (the last corner of a polygon is written
// as -1 - index) and the model that shows it, Y up.
inline QByteArray tetraFbx()
{
    QByteArray points, corners;
    for (const Vec& p : TetraPoints)
        for (const float c : p)
            points += (points.isEmpty() ? "" : ",") + number(c);
    // The negative entry ends a polygon: {0, 1, 2} becomes "0,1,-3". Subtracting from -1 keeps
    // even index 0 negative, which a plain minus sign could not.
    for (const auto& f : tetraFaces())
        corners += (corners.isEmpty() ? "" : ",") + QByteArray::number(f[0]) + "," + QByteArray::number(f[1]) + "," +
                   QByteArray::number(-1 - f[2]);
    // Both "*12" counts must equal the numbers listed: four points of three coordinates and four
    // faces of three corners. The connections tie geometry 1000 to model 2000, and that model to
    // the root, 0.
    return "; FBX 7.4.0 project file\n"
           "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
           "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
           "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
           "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", "
           "\"\",1\n"
           "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", "
           "\"\",1\n"
           "\t}\n}\n"
           "Objects:  {\n\tGeometry: 1000, \"Geometry::tetra\", \"Mesh\" {\n\t\tVertices: *12 {\n\t\t\ta: " +
           points + "\n\t\t}\n\t\tPolygonVertexIndex: *12 {\n\t\t\ta: " + corners +
           "\n\t\t}\n\t\tGeometryVersion: 124\n\t}\n"
           "\tModel: 2000, \"Model::tetra\", \"Mesh\" {\n\t\tVersion: 232\n\t}\n}\n"
           "Connections:  {\n\tC: \"OO\",2000,0\n\tC: \"OO\",1000,2000\n}\n";
}

} // namespace model_files
