#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <string>

namespace {

using Point = Mesh::Point;

Point minus(const Point& a, const Point& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Point& a, const Point& b)
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

double length(const Point& a)
{
    return std::sqrt(dot(a, a));
}

// The triangles with their corners named by position: vertices at equal
// positions (a cube's edges, the teapot's seams) become one. Equal means
// bit for bit, so a crack of one ulp shows as an open edge.
struct Welded {
    std::vector<std::uint32_t> triangles;
    std::size_t positionCount = 0;
    std::vector<std::uint32_t> idOfVertex;
};

Welded weld(const Mesh& mesh)
{
    Welded welded;
    std::map<Point, std::uint32_t> ids;
    for (const Point& p : mesh.positions) {
        const auto [at, added] = ids.try_emplace(p, static_cast<std::uint32_t>(ids.size()));
        welded.idOfVertex.push_back(at->second);
    }
    welded.positionCount = ids.size();
    for (std::uint32_t index : mesh.triangles)
        welded.triangles.push_back(welded.idOfVertex.at(index));
    return welded;
}

using Edge = std::pair<std::uint32_t, std::uint32_t>;

// How often each directed edge is used by the welded triangles.
std::map<Edge, int> directedEdges(const Welded& welded)
{
    std::map<Edge, int> edges;
    for (std::size_t t = 0; t + 2 < welded.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k)
            ++edges[{welded.triangles[t + k], welded.triangles[t + (k + 1) % 3]}];
    return edges;
}

// Closed and consistently wound: every edge has exactly one triangle on each
// side, which runs it the other way.
bool isClosed(const Mesh& mesh)
{
    const auto edges = directedEdges(weld(mesh));
    return std::all_of(edges.begin(), edges.end(), [&](const auto& edge) {
        const auto back = edges.find({edge.first.second, edge.first.first});
        return edge.second == 1 && back != edges.end() && back->second == 1;
    });
}

// Open shapes: no edge has more than two triangles, and two that share one
// run it in opposite directions (one orientation across the seams).
bool isConsistentlyWound(const Mesh& mesh)
{
    const auto edges = directedEdges(weld(mesh));
    return std::all_of(edges.begin(), edges.end(), [](const auto& edge) { return edge.second == 1; });
}

long eulerCharacteristic(const Mesh& mesh)
{
    const Welded welded = weld(mesh);
    std::map<Edge, int> undirected;
    std::vector<bool> used(welded.positionCount);
    for (std::size_t t = 0; t + 2 < welded.triangles.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = welded.triangles[t + k], b = welded.triangles[t + (k + 1) % 3];
            used[a] = true;
            ++undirected[{std::min(a, b), std::max(a, b)}];
        }
    const long vertices = std::count(used.begin(), used.end(), true);
    return vertices - static_cast<long>(undirected.size()) + static_cast<long>(welded.triangles.size() / 3);
}

// Indices in range, positions and normals finite, normals of unit length.
void expectWellFormed(const Mesh& mesh)
{
    ASSERT_EQ(mesh.positions.size(), mesh.normals.size());
    ASSERT_EQ(mesh.triangles.size() % 3, 0u);
    ASSERT_GT(mesh.triangleCount(), 0u);
    for (std::uint32_t index : mesh.triangles)
        ASSERT_LT(index, mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(std::isfinite(mesh.positions[i][k])) << "position " << i;
            ASSERT_TRUE(std::isfinite(mesh.normals[i][k])) << "normal " << i;
        }
        ASSERT_NEAR(length(mesh.normals[i]), 1.0, 1e-5) << "normal " << i;
    }
}

// No triangle without area, and each counter-clockwise seen from the side
// its vertices' normals point to: the cross product of its edges agrees with
// every one of them.
void expectWindingAgreesWithNormals(const Mesh& mesh)
{
    std::size_t degenerate = 0, disagreeing = 0;
    for (std::size_t t = 0; t < mesh.triangleCount(); ++t) {
        const std::uint32_t* corner = &mesh.triangles[3 * t];
        const Point& a = mesh.positions[corner[0]];
        const Point face = cross(minus(mesh.positions[corner[1]], a), minus(mesh.positions[corner[2]], a));
        if (!(length(face) > 1e-12)) {
            ++degenerate;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            if (!(dot(face, mesh.normals[corner[k]]) > 0.0))
                ++disagreeing;
    }
    EXPECT_EQ(degenerate, 0u);
    EXPECT_EQ(disagreeing, 0u);
}

// Every normal points away from the point given for its position (a convex
// shape's centre, the nearest point of a torus' core circle).
void expectNormalsPointAwayFrom(const Mesh& mesh, const std::function<Point(const Point&)>& inside)
{
    std::size_t inward = 0;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
        if (!(dot(mesh.normals[i], minus(mesh.positions[i], inside(mesh.positions[i]))) > 0.0))
            ++inward;
    EXPECT_EQ(inward, 0u);
}

Point origin(const Point&)
{
    return {0.0f, 0.0f, 0.0f};
}

struct Box {
    Point low, high;
};

Box boundingBox(const Mesh& mesh)
{
    Box box{mesh.positions.front(), mesh.positions.front()};
    for (const Point& p : mesh.positions)
        for (int k = 0; k < 3; ++k) {
            box.low[k] = std::min(box.low[k], p[k]);
            box.high[k] = std::max(box.high[k], p[k]);
        }
    return box;
}

double farthestFromOrigin(const Mesh& mesh)
{
    double farthest = 0.0;
    for (const Point& p : mesh.positions)
        farthest = std::max(farthest, length(p));
    return farthest;
}

struct ShapeCase {
    const char* name;
    Mesh (*make)();
};

const ShapeCase Shapes[] = {
    {"sphere", sphereMesh}, {"cube", cubeMesh}, {"torus", torusMesh}, {"teapot", teapotMesh}, {"plane", planeMesh},
};

} // namespace

TEST(MeshShapesTest, everyShapeHasUnitNormalsAndAgreeingWindingWithoutDegenerateTriangles)
{
    for (const ShapeCase& shape : Shapes) {
        SCOPED_TRACE(shape.name);
        const Mesh mesh = shape.make();
        expectWellFormed(mesh);
        expectWindingAgreesWithNormals(mesh);
    }
}

TEST(MeshShapesTest, closedShapesAreClosedWithTheirEulerCharacteristic)
{
    const struct {
        const char* name;
        Mesh mesh;
        long euler;
    } cases[] = {{"sphere", sphereMesh(), 2}, {"cube", cubeMesh(), 2}, {"torus", torusMesh(), 0}};
    for (const auto& shape : cases) {
        SCOPED_TRACE(shape.name);
        EXPECT_TRUE(isClosed(shape.mesh));
        EXPECT_EQ(eulerCharacteristic(shape.mesh), shape.euler);
    }
}

TEST(MeshShapesTest, tessellationIsFineEnoughForARoundHighlight)
{
    // 96 slices by 64 stacks: 2 poles and 63 rings.
    const Mesh sphere = sphereMesh();
    EXPECT_EQ(sphere.positions.size(), 2u + 96u * 63u);
    EXPECT_EQ(sphere.triangleCount(), 2u * 96u * 63u);
    // 32 x 32 quads on each of the cube's 6 faces, and on the plane.
    EXPECT_EQ(cubeMesh().triangleCount(), 6u * 32u * 32u * 2u);
    EXPECT_EQ(planeMesh().triangleCount(), 32u * 32u * 2u);
    EXPECT_EQ(torusMesh().triangleCount(), 96u * 48u * 2u);
}

TEST(MeshShapesTest, convexShapesHaveOutwardNormals)
{
    expectNormalsPointAwayFrom(sphereMesh(), origin);
    expectNormalsPointAwayFrom(cubeMesh(), origin);
    for (const Point& p : sphereMesh().positions)
        ASSERT_NEAR(length(p), 1.0, 1e-6);
}

TEST(MeshShapesTest, cubeHasHardEdges)
{
    // Each vertex's normal is its face's: an axis, and the position lies on
    // that face.
    const Mesh cube = cubeMesh();
    for (std::size_t i = 0; i < cube.positions.size(); ++i) {
        const Point& n = cube.normals[i];
        EXPECT_EQ(std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]), 1.0f);
        EXPECT_EQ(dot(n, cube.positions[i]), 1.0);
    }
    // A corner is three vertices, one per face.
    EXPECT_EQ(std::count(cube.positions.begin(), cube.positions.end(), Point{1.0f, 1.0f, 1.0f}), 3);
}

TEST(MeshShapesTest, torusLiesInTheViewsPlaneWithItsHoleTowardsTheViewer)
{
    const Mesh torus = torusMesh();
    // Its axis is z, the view's line of sight: thin along z, wide in x and y.
    const Box box = boundingBox(torus);
    EXPECT_NEAR(box.high[2] - box.low[2], 0.8, 1e-5);
    EXPECT_NEAR(box.high[0] - box.low[0], 2.8, 1e-5);
    EXPECT_NEAR(box.high[1] - box.low[1], 2.8, 1e-5);
    // The hole: nothing within the inner radius of the axis.
    for (const Point& p : torus.positions)
        ASSERT_GT(std::hypot(p[0], p[1]), 0.6 - 1e-5);
    expectNormalsPointAwayFrom(torus, [](const Point& p) {
        const float r = std::hypot(p[0], p[1]);
        return Point{p[0] / r, p[1] / r, 0.0f};
    });
}

TEST(MeshShapesTest, planeIsOneSidedAndFacesTheViewer)
{
    // The eye is at z = -8: the front (every normal, and counter-clockwise
    // winding by the test above) faces -z.
    const Mesh plane = planeMesh();
    for (const Point& n : plane.normals)
        ASSERT_EQ(n, (Point{0.0f, 0.0f, -1.0f}));
    for (const Point& p : plane.positions)
        ASSERT_EQ(p[2], 0.0f);
    EXPECT_TRUE(isConsistentlyWound(plane));
    // A square: 33 x 33 positions, 32 x 32 quads; a disc has Euler
    // characteristic 1.
    EXPECT_EQ(eulerCharacteristic(plane), 1);
    const Box box = boundingBox(plane);
    EXPECT_EQ(box.low, (Point{-1.0f, -1.0f, 0.0f}));
    EXPECT_EQ(box.high, (Point{1.0f, 1.0f, 0.0f}));
}

TEST(MeshTeapotTest, isBuiltFromThe32PatchesOfTheClassicData)
{
    const auto patches = teapotPatches();
    ASSERT_EQ(patches.size(), 32u);
    // The data's control points span x -3 .. 3.525, y -2 .. 2, z 0 .. 3.15.
    Box hull{patches[0][0], patches[0][0]};
    for (const BezierPatch& patch : patches)
        for (const Point& p : patch)
            for (int k = 0; k < 3; ++k) {
                hull.low[k] = std::min(hull.low[k], p[k]);
                hull.high[k] = std::max(hull.high[k], p[k]);
            }
    EXPECT_EQ(hull.low, (Point{-3.0f, -2.0f, 0.0f}));
    EXPECT_EQ(hull.high, (Point{3.525f, 2.0f, 3.15f}));

    const Mesh teapot = teapotMesh();
    // Upright in the view: the data's z is the view's y, its y the view's z,
    // and the spout (the data's +x) is at -x, the viewer's right.
    const Box box = boundingBox(teapot);
    EXPECT_NEAR(box.low[1], 0.0, 1e-6);   // the bottom
    EXPECT_NEAR(box.high[1], 3.15, 1e-6); // the knob's top
    EXPECT_NEAR(box.low[2], -2.0, 1e-6);  // the body's widest
    EXPECT_NEAR(box.high[2], 2.0, 1e-6);
    // The surface stays inside its control points' hull and reaches the
    // spout's tip (3.2 .. 3.525 in the data) and the handle's back (2.7 .. 3).
    EXPECT_LT(box.low[0], -3.2f);
    EXPECT_GE(box.low[0], -3.525f);
    EXPECT_GT(box.high[0], 2.7f);
    EXPECT_LE(box.high[0], 3.0f);
    // The spout's tip is higher than the body's rim, on the viewer's right.
    const auto tip = std::min_element(teapot.positions.begin(), teapot.positions.end(),
                                      [](const Point& a, const Point& b) { return a[0] < b[0]; });
    EXPECT_GT((*tip)[1], 2.4f);
}

TEST(MeshTeapotTest, isOneSurfaceWoundOneWayWithOutwardNormals)
{
    const Mesh teapot = teapotMesh();
    // The patches meet without cracks and wound the same way across every
    // seam: no edge has two triangles running it the same way.
    EXPECT_TRUE(isConsistentlyWound(teapot));

    // As built the teapot is not closed: the rim's inner edge and the lid's
    // edge are open, and the handle's and spout's ends. Its pieces: body
    // with rim and bottom (a disc, 1), lid with knob (a disc, 1), spout (a
    // tube, 0), handle (a tube, 0) which touches the body at one point of its
    // lower end (the data's point 68), joining the two there (-1).
    EXPECT_EQ(eulerCharacteristic(teapot), 1);

    // Outward: at the point farthest along a direction, the surface faces
    // that way (unless the point is on an open edge). Checked for each piece,
    // so a piece wound inside out as a whole shows too.
    const Welded welded = weld(teapot);
    std::vector<std::uint32_t> piece(welded.positionCount);
    std::iota(piece.begin(), piece.end(), 0u);
    const std::function<std::uint32_t(std::uint32_t)> root = [&](std::uint32_t v) {
        return piece[v] == v ? v : piece[v] = root(piece[v]);
    };
    for (std::size_t t = 0; t + 2 < welded.triangles.size(); t += 3)
        for (int k = 1; k < 3; ++k)
            piece[root(welded.triangles[t + k])] = root(welded.triangles[t]);
    const auto edges = directedEdges(welded);
    std::vector<bool> onOpenEdge(welded.positionCount);
    for (const auto& [edge, count] : edges)
        if (!edges.contains({edge.second, edge.first}))
            onOpenEdge[edge.first] = onOpenEdge[edge.second] = true;

    std::map<std::uint32_t, int> checkedPerPiece;
    std::vector<Point> directions; // the 26 of a cube's faces, edges and corners
    for (float x : {-1.0f, 0.0f, 1.0f})
        for (float y : {-1.0f, 0.0f, 1.0f})
            for (float z : {-1.0f, 0.0f, 1.0f})
                if (x != 0.0f || y != 0.0f || z != 0.0f) {
                    const float size = std::sqrt(x * x + y * y + z * z);
                    directions.push_back({x / size, y / size, z / size});
                }
    for (const Point& d : directions) {
        std::map<std::uint32_t, std::size_t> farthest; // piece -> vertex
        for (std::size_t i = 0; i < teapot.positions.size(); ++i) {
            const std::uint32_t p = root(welded.idOfVertex[i]);
            const auto at = farthest.find(p);
            if (at == farthest.end() || dot(teapot.positions[i], d) > dot(teapot.positions[at->second], d))
                farthest[p] = i;
        }
        for (const auto& [p, vertex] : farthest) {
            if (onOpenEdge[welded.idOfVertex[vertex]])
                continue;
            ++checkedPerPiece[p];
            // Every vertex there (a seam may have several normals).
            for (std::size_t i = 0; i < teapot.positions.size(); ++i)
                if (teapot.positions[i] == teapot.positions[vertex])
                    EXPECT_GT(dot(teapot.normals[i], d), 0.5)
                        << "at (" << teapot.positions[i][0] << ", " << teapot.positions[i][1] << ", "
                        << teapot.positions[i][2] << ")";
        }
    }
    // Body and handle, lid, spout: three pieces, each checked somewhere.
    EXPECT_EQ(checkedPerPiece.size(), 3u);
    for (const auto& [p, count] : checkedPerPiece)
        EXPECT_GE(count, 3) << "piece " << p;
}

TEST(MeshFitTest, everyShapeIsCentredAtTheDropsAndSizedLikeTheirCross)
{
    for (const ShapeCase& shape : Shapes) {
        SCOPED_TRACE(shape.name);
        Mesh mesh = shape.make();
        const Mesh before = mesh;
        fitToDrops(mesh);
        expectWellFormed(mesh);
        EXPECT_EQ(mesh.triangles, before.triangles);
        EXPECT_NEAR(farthestFromOrigin(mesh), DropsFitRadius, 1e-5);
        // Inside the cross's square (-3 .. 3) whichever way it is turned.
        EXPECT_LE(farthestFromOrigin(mesh), 3.0);
        const Box box = boundingBox(mesh);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(box.low[k] + box.high[k], 0.0f, 1e-5) << "axis " << k;
        // An even scale and a move keep the winding and the normals.
        expectWindingAgreesWithNormals(mesh);
        for (std::size_t i = 0; i < mesh.normals.size(); ++i)
            ASSERT_NEAR(dot(mesh.normals[i], before.normals[i]), 1.0, 1e-5);
    }
}

TEST(MeshFitTest, modelFarFromItsOriginWithLongNormalsIsMovedScaledAndNormalised)
{
    Mesh mesh;
    mesh.positions = {{1000.0f, 2000.0f, 3000.0f}, {1010.0f, 2000.0f, 3000.0f}, {1000.0f, 2010.0f, 3000.0f}};
    mesh.normals = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 2.0f}};
    mesh.triangles = {0, 1, 2};
    fitToDrops(mesh);
    // Centre of the box (1005, 2005, 3000); the corners are 5 * sqrt(2) away.
    const float corner = DropsFitRadius / std::sqrt(2.0f);
    EXPECT_NEAR(mesh.positions[0][0], -corner, 1e-5);
    EXPECT_NEAR(mesh.positions[0][1], -corner, 1e-5);
    EXPECT_NEAR(mesh.positions[1][0], corner, 1e-5);
    EXPECT_NEAR(mesh.positions[2][1], corner, 1e-5);
    EXPECT_EQ(mesh.positions[0][2], 0.0f);
    for (const Point& n : mesh.normals)
        EXPECT_EQ(n, (Point{0.0f, 0.0f, 1.0f}));
}

TEST(MeshFitTest, emptyMeshOrOnePointIsLeftWithoutDividingByZero)
{
    Mesh empty;
    fitToDrops(empty);
    EXPECT_EQ(empty, Mesh{});
    Mesh point;
    point.positions = {{4.0f, 5.0f, 6.0f}, {4.0f, 5.0f, 6.0f}};
    point.normals = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    fitToDrops(point);
    for (const Point& p : point.positions)
        EXPECT_EQ(p, (Point{0.0f, 0.0f, 0.0f}));
}
