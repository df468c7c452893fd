#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A shape the view can show besides the drops: indexed triangles with one
// normal per position. Plain data, built once per shape (or read from a
// model file) and handed to a renderer, which keeps it on the GL side.
struct Mesh {
    using Point = std::array<float, 3>;

    std::vector<Point> positions;
    // Outward and of unit length, one per position.
    std::vector<Point> normals;
    // Three indices into positions per triangle, counter-clockwise seen from
    // outside (the view's front faces).
    std::vector<std::uint32_t> triangles;

    std::size_t triangleCount() const { return triangles.size() / 3; }
    bool operator==(const Mesh&) const = default;
};
