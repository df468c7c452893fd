/*
 * Builds the sphere, cube, torus and plane as indexed triangles from plain formulas. Each builder
 * starts an empty mesh, appends its vertices in a fixed order through addVertex, then works out
 * from that order which indices make each triangle, so the vertex loops and the index arithmetic
 * must change together. The cube and the plane share addFace, which can append to a mesh that
 * already holds faces.
 */
#include "mesh/Shapes.h"

#include <cmath>
#include <numbers>

namespace {

using Point = Mesh::Point;

constexpr float Pi = std::numbers::pi_v<float>;
constexpr int FaceSteps = 32;

void addTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
}

// Positions and normals grow together, so the index returned fits both lists.
std::uint32_t addVertex(Mesh& mesh, const Point& position, const Point& normal)
{
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// A square face of side 2 centred at centre, its quads along s and t, facing
// s x t (counter-clockwise seen from there). The steps are multiples of
// 1/16, exact in floats, so faces meeting at an edge compute equal positions
// there.
void addFace(Mesh& mesh, const Point& centre, const Point& s, const Point& t, const Point& normal)
{
    // Taken before the loops add anything: a cube's second face starts at 33 x 33 = 1089, and its
    // indices count from there.
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    constexpr int Row = FaceSteps + 1;
    for (int j = 0; j <= FaceSteps; ++j) {
        const float b = -1.0f + 2.0f * static_cast<float>(j) / FaceSteps;
        for (int i = 0; i <= FaceSteps; ++i) {
            const float a = -1.0f + 2.0f * static_cast<float>(i) / FaceSteps;
            Point p;
            for (int k = 0; k < 3; ++k)
                p[k] = centre[k] + a * s[k] + b * t[k];
            addVertex(mesh, p, normal);
        }
    }
    for (int j = 0; j < FaceSteps; ++j)
        for (int i = 0; i < FaceSteps; ++i) {
            // A step in i moves along s, and a step in j, a whole Row of 33, along t; corner, s, s
            // + t then turns counter-clockwise about s x t.
            const std::uint32_t corner = first + static_cast<std::uint32_t>(j * Row + i);
            addTriangle(mesh, corner, corner + 1, corner + Row + 1);
            addTriangle(mesh, corner, corner + Row + 1, corner + Row);
        }
}

} // namespace

Mesh sphereMesh()
{
    constexpr int Slices = 96;
    constexpr int Stacks = 64;
    Mesh mesh;
    // One vertex at each pole, so no triangle there is degenerate.
    const std::uint32_t north = addVertex(mesh, {0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    for (int i = 1; i < Stacks; ++i) {
        const float theta = Pi * static_cast<float>(i) / Stacks;
        for (int j = 0; j < Slices; ++j) {
            // phi stops one slice short of the full turn, as j = 96 would repeat j = 0.
            const float phi = 2.0f * Pi * static_cast<float>(j) / Slices;
            const Point p{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            // On a unit sphere a point is its own normal.
            addVertex(mesh, p, p);
        }
    }
    const std::uint32_t south = addVertex(mesh, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});

    // Ring i (1 .. Stacks - 1), slice j, the seam closed by wrapping j.
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(1 + (i - 1) * Slices + j % Slices); };
    // phi turns from +x towards +z, clockwise seen from above, so slice j + 1 has to come before j
    // round the north pole.
    for (int j = 0; j < Slices; ++j)
        addTriangle(mesh, north, at(1, j + 1), at(1, j));
    for (int i = 1; i < Stacks - 1; ++i)
        for (int j = 0; j < Slices; ++j) {
            addTriangle(mesh, at(i, j), at(i, j + 1), at(i + 1, j));
            addTriangle(mesh, at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    for (int j = 0; j < Slices; ++j)
        addTriangle(mesh, at(Stacks - 1, j), at(Stacks - 1, j + 1), south);
    return mesh;
}

Mesh cubeMesh()
{
    Mesh mesh;
    const Point x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};
    const Point minusX{-1.0f, 0.0f, 0.0f}, minusY{0.0f, -1.0f, 0.0f}, minusZ{0.0f, 0.0f, -1.0f};
    // In each call s x t must equal the normal passed, here y x z = x; swapping the two would turn
    // the winding inwards.
    addFace(mesh, x, y, z, x);
    addFace(mesh, minusX, z, y, minusX);
    addFace(mesh, y, z, x, y);
    addFace(mesh, minusY, x, z, minusY);
    addFace(mesh, z, x, y, z);
    addFace(mesh, minusZ, y, x, minusZ);
    return mesh;
}

Mesh torusMesh()
{
    constexpr int Segments = 96;
    constexpr int TubeSteps = 48;
    constexpr float Ring = 1.0f;
    constexpr float Tube = 0.4f;
    Mesh mesh;
    for (int i = 0; i < Segments; ++i) {
        const float u = 2.0f * Pi * static_cast<float>(i) / Segments;
        for (int j = 0; j < TubeSteps; ++j) {
            const float v = 2.0f * Pi * static_cast<float>(j) / TubeSteps;
            const float radius = Ring + Tube * std::cos(v);
            // The normal points from the tube's centre circle, (cos u, sin u, 0), to the position;
            // leaving out Tube makes it unit.
            addVertex(mesh, {radius * std::cos(u), radius * std::sin(u), Tube * std::sin(v)},
                      {std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)});
        }
    }
    // Both directions wrap, so the ring and the tube close on their first vertices: at(96, 48) is
    // 0.
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>((i % Segments) * TubeSteps + j % TubeSteps); };
    for (int i = 0; i < Segments; ++i)
        for (int j = 0; j < TubeSteps; ++j) {
            addTriangle(mesh, at(i, j), at(i + 1, j), at(i, j + 1));
            addTriangle(mesh, at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return mesh;
}

Mesh planeMesh()
{
    Mesh mesh;
    // y x x = -z: the front faces the viewer.
    addFace(mesh, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    return mesh;
}
