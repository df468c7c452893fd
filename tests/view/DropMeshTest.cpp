/*
 * Tests the points of a drop, a unit sphere topped by a tangent cone, and the order in which the
 * mesh sends them out for drawing. The first two tests look at the stored points alone. The others
 * share one mesh, emitted once into a recorder, and check the recorded primitives for counts,
 * vertex order, normals, winding and closure. The recorder keeps pointers into the mesh instead of
 * coordinates, so a test can tell which point was sent, and the mesh has to outlive those checks.
 */
#include "view/DropMesh.h"
#include "tests/view/DropRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace {

constexpr int Rings = TDropMesh::RingCount;
constexpr int Points = TDropMesh::RingPoints;

struct TVec {
    double x, y, z;
};
// Reads three consecutive floats, so P must not be null. Widening to double keeps rounding in the
// checks themselves well below the tolerances.
TVec Vec(const float* P)
{
    return {P[0], P[1], P[2]};
}
TVec operator-(TVec a, TVec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Dot(TVec a, TVec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
TVec Cross(TVec a, TVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST(DropMesh, SamplePointsAndPoles)
{
    const auto drop = std::make_unique<TDropMesh>();
    struct {
        int i, j;
        // The samples fit rings 4 degrees apart, measured from the bottom pole. Ring 0 at 4
        // degrees has y = -cos 4 = -0.99756; ring 29 at 120 degrees has y = 0.5 and radius
        // 0.86603. Point 22 lies at azimuth 88, so its x is 0.86603 * sin 88 = 0.86550.
        float x, y, z;
    } const samples[] = {
        {0, 0, 0.0f, -0.9975641f, 0.06975647f},
        {29, 0, 0.0f, 0.5f, 0.8660254f},
        {29, 22, 0.8654978f, 0.5f, 0.03022385f},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(testing::Message() << "Ring[" << s.i << "][" << s.j << "]");
        const Point3f& p = drop->Ring[s.i][s.j];
        EXPECT_FLOAT_EQ(p.x, s.x);
        EXPECT_FLOAT_EQ(p.y, s.y);
        EXPECT_FLOAT_EQ(p.z, s.z);
    }
    // The poles are compared exactly. An apex at y = 2 is what makes the cone tangent to the unit
    // sphere at y = 1 / 2.
    EXPECT_EQ(drop->Apex.x, 0.0f);
    EXPECT_EQ(drop->Apex.y, 2.0f);
    EXPECT_EQ(drop->Apex.z, 0.0f);
    EXPECT_EQ(drop->Bottom.x, 0.0f);
    EXPECT_EQ(drop->Bottom.y, -1.0f);
    EXPECT_EQ(drop->Bottom.z, 0.0f);
}

// The cone must touch the sphere along ring 29 (y = 0.5 exactly), and since
// the ring points double as normals they have to be unit length.
TEST(DropMesh, RingsLieOnTheUnitSphereRisingToTheConeCircle)
{
    const auto drop = std::make_unique<TDropMesh>();
    for (int j = 0; j < Points; ++j)
        EXPECT_EQ(drop->Ring[Rings - 1][j].y, 0.5f) << "j = " << j;

    for (int i = 0; i < Rings; ++i) {
        for (int j = 0; j < Points; ++j) {
            const Point3f& p = drop->Ring[i][j];
            const double length = std::sqrt(Dot(Vec(&p.x), Vec(&p.x)));
            EXPECT_NEAR(length, 1.0, 3e-7) << "Ring[" << i << "][" << j << "]";
            EXPECT_EQ(p.y, drop->Ring[i][0].y) << "ring " << i << " is not level";
            // Azimuth from +z towards +x, 4 degrees per point.
            const double azimuth = std::atan2(p.x, p.z) * 180.0 / std::numbers::pi;
            // atan2 gives -180 to 180 while 4 * j runs up to 356, so the difference is taken
            // modulo a full turn: for j = 89, -4 - 356 = -360 leaves 0.
            EXPECT_NEAR(std::remainder(azimuth - 4.0 * j, 360.0), 0.0, 1e-4) << "Ring[" << i << "][" << j << "]";
        }
        if (i > 0)
            EXPECT_GT(drop->Ring[i][0].y, drop->Ring[i - 1][0].y) << "ring " << i;
    }
}

// Builds and emits the mesh once for the whole suite; the tests only read the shared objects, so
// their order does not matter.
class DropMeshEmission : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Drop = new TDropMesh;
        Record = new TDropRecorder;
        Drop->emitTo(*Record);
    }
    static void TearDownTestSuite()
    {
        delete Record;
        delete Drop;
    }
    // The address of a ring point's first coordinate, the form in which the recorder stores
    // positions and normals.
    static const float* R(int i, int j) { return &Drop->Ring[i][j].x; }

    static TDropMesh* Drop;
    static TDropRecorder* Record;
};
TDropMesh* DropMeshEmission::Drop = nullptr;
TDropRecorder* DropMeshEmission::Record = nullptr;

TEST_F(DropMeshEmission, ThirtyOnePrimitivesOfTheRightModesAndSizes)
{
    // Fatal on a mismatch, because the lines below index up to primitive 30: one cone, one bottom
    // cap and 29 bands between the 30 rings.
    ASSERT_EQ(Record->Primitives.size(), 31u);
    EXPECT_EQ(Record->MisplacedCalls, 0);
    EXPECT_FALSE(Record->Open);

    EXPECT_EQ(Record->Primitives[0].Mode, TDropMesh::Triangles);
    EXPECT_EQ(Record->Primitives[0].Vertices.size(), 270u);
    EXPECT_EQ(Record->Primitives[1].Mode, TDropMesh::TriangleFan);
    EXPECT_EQ(Record->Primitives[1].Vertices.size(), 92u);
    for (size_t p = 2; p < 31; ++p) {
        EXPECT_EQ(Record->Primitives[p].Mode, TDropMesh::TriangleStrip) << "primitive " << p;
        EXPECT_EQ(Record->Primitives[p].Vertices.size(), 182u) << "primitive " << p;
    }
    // Vertices: 270 + 92 + 29 * 182 = 5640. Triangles: 90 in the cone, 92 - 2 = 90 in the fan and
    // 182 - 2 = 180 in each strip, so 90 + 90 + 29 * 180 = 5400.
    EXPECT_EQ(Record->VertexCount(), 5640u);
    EXPECT_EQ(Record->AllTriangles().size(), 5400u);
    // One normal call per fan and strip vertex, only one per triangle in the
    // cone plus the first: nothing sent twice.
    EXPECT_EQ(Record->NormalCalls, 91 + 92 + 29 * 182);
}

// Points go out as pointers into the mesh itself, in this exact order.
TEST_F(DropMeshEmission, VerticesInTheDrawingOrder)
{
    ASSERT_EQ(Record->Primitives.size(), 31u);
    std::vector<std::vector<const float*>> expected;

    auto& cone = expected.emplace_back();
    for (int k = 0; k < Points; ++k) {
        cone.push_back(&Drop->Apex.x);
        cone.push_back(R(29, k));
        cone.push_back(R(29, (k + 1) % Points));
    }
    auto& cap = expected.emplace_back();
    cap.push_back(&Drop->Bottom.x);
    // The cap is seen from below, where rising azimuth turns clockwise, so the ring is walked
    // backwards to keep the fan counter-clockwise from outside.
    for (int n = Points - 1; n >= 0; --n)
        cap.push_back(R(0, n));
    // Repeating the first rim point closes the fan: 1 + 90 + 1 = 92 vertices.
    cap.push_back(R(0, Points - 1));
    for (int i = 0; i + 1 < Rings; ++i) {
        auto& band = expected.emplace_back();
        // Runs one step past the last point, wrapping to column 0 to close the seam: 91 pairs make
        // 182 vertices. The upper point goes first in each pair, which sets the winding.
        for (int j = 0; j <= Points; ++j) {
            band.push_back(R(i + 1, j % Points));
            band.push_back(R(i, j % Points));
        }
    }

    for (size_t p = 0; p < expected.size(); ++p) {
        const auto& got = Record->Primitives[p].Vertices;
        ASSERT_EQ(got.size(), expected[p].size()) << "primitive " << p;
        // Compares addresses, not coordinates, so a copy of the right point would fail.
        for (size_t v = 0; v < got.size(); ++v)
            ASSERT_EQ(got[v].Position, expected[p][v])
                << "primitive " << p << " vertex " << v << ": got " << PointName(*Drop, got[v].Position) << ", want "
                << PointName(*Drop, expected[p][v]);
    }
}

// Every vertex carries its own point as normal, except the apex, which in
// cone triangle k shares the normal of R[29][k].
TEST_F(DropMeshEmission, NormalCurrentAtEachVertex)
{
    ASSERT_FALSE(Record->Primitives.empty());
    const auto cone = TDropRecorder::TrianglesOf(Record->Primitives[0]);
    ASSERT_EQ(cone.size(), 90u);
    // The normal set for a triangle's last corner, R[29][k + 1], stays current for the next apex,
    // which is why the cone needs just 91 normal calls.
    for (size_t k = 0; k < cone.size(); ++k) {
        EXPECT_EQ(cone[k][0].Normal, R(29, static_cast<int>(k)))
            << "apex of cone triangle " << k << " has normal " << PointName(*Drop, cone[k][0].Normal);
    }
    for (size_t p = 0; p < Record->Primitives.size(); ++p) {
        for (const auto& v : Record->Primitives[p].Vertices) {
            if (v.Position == &Drop->Apex.x)
                continue;
            EXPECT_EQ(v.Normal, v.Position) << "primitive " << p << ": vertex " << PointName(*Drop, v.Position)
                                            << " has normal " << PointName(*Drop, v.Normal);
        }
    }
}

// Back-face culling keeps only counter-clockwise triangles, so every one has
// to turn that way seen from outside, and lighting needs the vertex normals
// on the same side.
TEST_F(DropMeshEmission, TrianglesAreProperAndFaceOutward)
{
    const auto triangles = Record->AllTriangles();
    ASSERT_EQ(triangles.size(), 5400u);
    int bad = 0;
    for (size_t i = 0; i < triangles.size() && bad < 10; ++i) {
        const auto& t = triangles[i];
        const TVec a = Vec(t[0].Position), b = Vec(t[1].Position), c = Vec(t[2].Position);
        // The cross product is twice the triangle's area in length and points outward when the
        // corners run counter-clockwise seen from outside.
        const TVec face = Cross(b - a, c - a);
        const double area = 0.5 * std::sqrt(Dot(face, face));
        const TVec centroid = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        const bool proper = area > 1e-6;
        // The origin lies inside this convex body, so an outward face vector has a positive
        // product with the triangle's centroid.
        const bool outward = Dot(face, centroid) > 0;
        bool normalsAgree = true;
        // The null test comes before Vec, which would otherwise read through a missing normal.
        for (const auto& v : t)
            normalsAgree = normalsAgree && v.Normal && Dot(face, Vec(v.Normal)) > 0;
        if (!proper || !outward || !normalsAgree) {
            ++bad;
            ADD_FAILURE() << "triangle " << i << " (" << PointName(*Drop, t[0].Position) << ", "
                          << PointName(*Drop, t[1].Position) << ", " << PointName(*Drop, t[2].Position) << "): area "
                          << area << (outward ? "" : ", clockwise from outside")
                          << (normalsAgree ? "" : ", normals on the other side");
        }
    }
    EXPECT_EQ(bad, 0);
}

// Closed and consistently wound: each directed edge occurs once, and the
// same edge the other way round occurs once, so every edge joins exactly two
// triangles.
TEST_F(DropMeshEmission, SurfaceIsClosed)
{
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : Record->AllTriangles()) {
        for (int e = 0; e < 3; ++e) {
            // Edges are keyed by point index, so triangles count as joined only if they share the
            // same mesh points, not merely equal coordinates.
            const int from = PointIndex(*Drop, t[e].Position);
            const int to = PointIndex(*Drop, t[(e + 1) % 3].Position);
            ASSERT_GE(from, 0) << "vertex outside the mesh";
            ASSERT_GE(to, 0) << "vertex outside the mesh";
            ++edges[{from, to}];
        }
    }
    // 5400 triangles with two faces per edge: 8100 edges, 16200 directed.
    EXPECT_EQ(edges.size(), 16200u);
    int bad = 0;
    for (const auto& [Edge, Count] : edges) {
        const auto back = edges.find({Edge.second, Edge.first});
        const int backCount = back == edges.end() ? 0 : back->second;
        // bad rises for each faulty edge, but only the first ten are reported in detail.
        if ((Count != 1 || backCount != 1) && ++bad <= 10)
            ADD_FAILURE() << "edge " << Edge.first << " -> " << Edge.second << " used " << Count << " times, reverse "
                          << backCount << " times";
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
