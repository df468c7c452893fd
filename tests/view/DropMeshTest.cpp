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
TVec Vec(const float* P) { return {P[0], P[1], P[2]}; }
TVec operator-(TVec a, TVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(TVec a, TVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
TVec Cross(TVec a, TVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

TEST(DropMesh, SamplePointsAndPoles)
{
    const auto Drop = std::make_unique<TDropMesh>();
    struct {
        int i, j;
        float x, y, z;
    } const Samples[] = {
        {0, 0, 0.0f, -0.9975641f, 0.06975647f},
        {29, 0, 0.0f, 0.5f, 0.8660254f},
        {29, 22, 0.8654978f, 0.5f, 0.03022385f},
    };
    for (const auto& S : Samples) {
        SCOPED_TRACE(testing::Message() << "Ring[" << S.i << "][" << S.j << "]");
        const TPoint3f& P = Drop->Ring[S.i][S.j];
        EXPECT_FLOAT_EQ(P.x, S.x);
        EXPECT_FLOAT_EQ(P.y, S.y);
        EXPECT_FLOAT_EQ(P.z, S.z);
    }
    EXPECT_EQ(Drop->Apex.x, 0.0f);
    EXPECT_EQ(Drop->Apex.y, 2.0f);
    EXPECT_EQ(Drop->Apex.z, 0.0f);
    EXPECT_EQ(Drop->Bottom.x, 0.0f);
    EXPECT_EQ(Drop->Bottom.y, -1.0f);
    EXPECT_EQ(Drop->Bottom.z, 0.0f);
}

// The cone must touch the sphere along ring 29 (y = 0.5 exactly), and since
// the ring points double as normals they have to be unit length.
TEST(DropMesh, RingsLieOnTheUnitSphereRisingToTheConeCircle)
{
    const auto Drop = std::make_unique<TDropMesh>();
    for (int j = 0; j < Points; ++j)
        EXPECT_EQ(Drop->Ring[Rings - 1][j].y, 0.5f) << "j = " << j;

    for (int i = 0; i < Rings; ++i) {
        for (int j = 0; j < Points; ++j) {
            const TPoint3f& P = Drop->Ring[i][j];
            const double Length = std::sqrt(Dot(Vec(&P.x), Vec(&P.x)));
            EXPECT_NEAR(Length, 1.0, 3e-7) << "Ring[" << i << "][" << j << "]";
            EXPECT_EQ(P.y, Drop->Ring[i][0].y) << "ring " << i << " is not level";
            // Azimuth from +z towards +x, 4 degrees per point.
            const double Azimuth = std::atan2(P.x, P.z) * 180.0 / std::numbers::pi;
            EXPECT_NEAR(std::remainder(Azimuth - 4.0 * j, 360.0), 0.0, 1e-4) << "Ring[" << i << "][" << j << "]";
        }
        if (i > 0)
            EXPECT_GT(Drop->Ring[i][0].y, Drop->Ring[i - 1][0].y) << "ring " << i;
    }
}

class DropMeshEmission : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Drop = new TDropMesh;
        Record = new TDropRecorder;
        Drop->Emit(*Record);
    }
    static void TearDownTestSuite()
    {
        delete Record;
        delete Drop;
    }
    static const float* R(int i, int j) { return &Drop->Ring[i][j].x; }

    static TDropMesh* Drop;
    static TDropRecorder* Record;
};
TDropMesh* DropMeshEmission::Drop = nullptr;
TDropRecorder* DropMeshEmission::Record = nullptr;

TEST_F(DropMeshEmission, ThirtyOnePrimitivesOfTheRightModesAndSizes)
{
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
    std::vector<std::vector<const float*>> Expected;

    auto& Cone = Expected.emplace_back();
    for (int k = 0; k < Points; ++k) {
        Cone.push_back(&Drop->Apex.x);
        Cone.push_back(R(29, k));
        Cone.push_back(R(29, (k + 1) % Points));
    }
    auto& Cap = Expected.emplace_back();
    Cap.push_back(&Drop->Bottom.x);
    for (int n = Points - 1; n >= 0; --n)
        Cap.push_back(R(0, n));
    Cap.push_back(R(0, Points - 1));
    for (int i = 0; i + 1 < Rings; ++i) {
        auto& Band = Expected.emplace_back();
        for (int j = 0; j <= Points; ++j) {
            Band.push_back(R(i + 1, j % Points));
            Band.push_back(R(i, j % Points));
        }
    }

    for (size_t p = 0; p < Expected.size(); ++p) {
        const auto& Got = Record->Primitives[p].Vertices;
        ASSERT_EQ(Got.size(), Expected[p].size()) << "primitive " << p;
        for (size_t v = 0; v < Got.size(); ++v)
            ASSERT_EQ(Got[v].Position, Expected[p][v])
                << "primitive " << p << " vertex " << v << ": got " << PointName(*Drop, Got[v].Position)
                << ", want " << PointName(*Drop, Expected[p][v]);
    }
}

// Every vertex carries its own point as normal, except the apex, which in
// cone triangle k shares the normal of R[29][k].
TEST_F(DropMeshEmission, NormalCurrentAtEachVertex)
{
    ASSERT_FALSE(Record->Primitives.empty());
    const auto Cone = TDropRecorder::TrianglesOf(Record->Primitives[0]);
    ASSERT_EQ(Cone.size(), 90u);
    for (size_t k = 0; k < Cone.size(); ++k) {
        EXPECT_EQ(Cone[k][0].Normal, R(29, static_cast<int>(k)))
            << "apex of cone triangle " << k << " has normal " << PointName(*Drop, Cone[k][0].Normal);
    }
    for (size_t p = 0; p < Record->Primitives.size(); ++p) {
        for (const auto& V : Record->Primitives[p].Vertices) {
            if (V.Position == &Drop->Apex.x)
                continue;
            EXPECT_EQ(V.Normal, V.Position) << "primitive " << p << ": vertex " << PointName(*Drop, V.Position)
                                            << " has normal " << PointName(*Drop, V.Normal);
        }
    }
}

// Back-face culling keeps only counter-clockwise triangles, so every one has
// to turn that way seen from outside, and lighting needs the vertex normals
// on the same side.
TEST_F(DropMeshEmission, TrianglesAreProperAndFaceOutward)
{
    const auto Triangles = Record->AllTriangles();
    ASSERT_EQ(Triangles.size(), 5400u);
    int Bad = 0;
    for (size_t t = 0; t < Triangles.size() && Bad < 10; ++t) {
        const auto& T = Triangles[t];
        const TVec A = Vec(T[0].Position), B = Vec(T[1].Position), C = Vec(T[2].Position);
        const TVec Face = Cross(B - A, C - A);
        const double Area = 0.5 * std::sqrt(Dot(Face, Face));
        const TVec Centroid = {(A.x + B.x + C.x) / 3, (A.y + B.y + C.y) / 3, (A.z + B.z + C.z) / 3};
        const bool Proper = Area > 1e-6;
        const bool Outward = Dot(Face, Centroid) > 0;
        bool NormalsAgree = true;
        for (const auto& V : T)
            NormalsAgree = NormalsAgree && V.Normal && Dot(Face, Vec(V.Normal)) > 0;
        if (!Proper || !Outward || !NormalsAgree) {
            ++Bad;
            ADD_FAILURE() << "triangle " << t << " (" << PointName(*Drop, T[0].Position) << ", "
                          << PointName(*Drop, T[1].Position) << ", " << PointName(*Drop, T[2].Position)
                          << "): area " << Area << (Outward ? "" : ", clockwise from outside")
                          << (NormalsAgree ? "" : ", normals on the other side");
        }
    }
    EXPECT_EQ(Bad, 0);
}

// Closed and consistently wound: each directed edge occurs once, and the
// same edge the other way round occurs once, so every edge joins exactly two
// triangles.
TEST_F(DropMeshEmission, SurfaceIsClosed)
{
    std::map<std::pair<int, int>, int> Edges;
    for (const auto& T : Record->AllTriangles()) {
        for (int e = 0; e < 3; ++e) {
            const int From = PointIndex(*Drop, T[e].Position);
            const int To = PointIndex(*Drop, T[(e + 1) % 3].Position);
            ASSERT_GE(From, 0) << "vertex outside the mesh";
            ASSERT_GE(To, 0) << "vertex outside the mesh";
            ++Edges[{From, To}];
        }
    }
    // 5400 triangles with two faces per edge: 8100 edges, 16200 directed.
    EXPECT_EQ(Edges.size(), 16200u);
    int Bad = 0;
    for (const auto& [Edge, Count] : Edges) {
        const auto Back = Edges.find({Edge.second, Edge.first});
        const int BackCount = Back == Edges.end() ? 0 : Back->second;
        if ((Count != 1 || BackCount != 1) && ++Bad <= 10)
            ADD_FAILURE() << "edge " << Edge.first << " -> " << Edge.second << " used " << Count
                          << " times, reverse " << BackCount << " times";
    }
    EXPECT_EQ(Bad, 0);
}

} // namespace
