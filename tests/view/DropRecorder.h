#pragma once

#include "view/DropMesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A sink for TDropMesh::Emit that keeps what a GL context would have been
// told: each primitive with its vertices and the normal current at each.
struct TDropRecorder {
    struct TVertex {
        const float* Position;
        const float* Normal; // the current normal when the vertex was sent; null if none yet
    };
    struct TPrimitive {
        unsigned Mode;
        std::vector<TVertex> Vertices;
    };
    using TTriangle = std::array<TVertex, 3>;

    std::vector<TPrimitive> Primitives;
    const float* CurrentNormal = nullptr;
    int NormalCalls = 0;
    int MisplacedCalls = 0; // begin inside a primitive, vertex or end outside one
    bool Open = false;

    void begin(unsigned Mode)
    {
        if (Open)
            ++MisplacedCalls;
        Open = true;
        Primitives.push_back({Mode, {}});
    }
    void normal(const float* N)
    {
        CurrentNormal = N;
        ++NormalCalls;
    }
    void vertex(const float* V)
    {
        if (!Open) {
            ++MisplacedCalls;
            return;
        }
        Primitives.back().Vertices.push_back({V, CurrentNormal});
    }
    void end()
    {
        if (!Open)
            ++MisplacedCalls;
        Open = false;
    }

    // The triangles GL assembles from a primitive, in GL's order and with
    // GL's winding (every odd strip triangle has its first two swapped).
    static std::vector<TTriangle> TrianglesOf(const TPrimitive& P)
    {
        std::vector<TTriangle> t;
        const auto& v = P.Vertices;
        const size_t n = v.size();
        if (P.Mode == TDropMesh::Triangles) {
            for (size_t i = 0; i + 2 < n; i += 3)
                t.push_back({v[i], v[i + 1], v[i + 2]});
        } else if (P.Mode == TDropMesh::TriangleStrip) {
            for (size_t i = 0; i + 2 < n; ++i) {
                if (i % 2 == 0)
                    t.push_back({v[i], v[i + 1], v[i + 2]});
                else
                    t.push_back({v[i + 1], v[i], v[i + 2]});
            }
        } else if (P.Mode == TDropMesh::TriangleFan) {
            for (size_t i = 1; i + 1 < n; ++i)
                t.push_back({v[0], v[i], v[i + 1]});
        }
        return t;
    }

    std::vector<TTriangle> AllTriangles() const
    {
        std::vector<TTriangle> t;
        for (const auto& p : Primitives) {
            auto more = TrianglesOf(p);
            t.insert(t.end(), more.begin(), more.end());
        }
        return t;
    }

    size_t VertexCount() const
    {
        size_t n = 0;
        for (const auto& p : Primitives)
            n += p.Vertices.size();
        return n;
    }
};

// Which of the mesh's points P is: 0 for Apex, 1 + 90 i + j for Ring[i][j],
// 2701 for Bottom; -1 for anything that is not the start of one of them.
inline int PointIndex(const TDropMesh& Drop, const float* P)
{
    const auto first = reinterpret_cast<std::uintptr_t>(&Drop.Apex.x);
    const auto at = reinterpret_cast<std::uintptr_t>(P);
    constexpr std::uintptr_t Size = sizeof(Point3f);
    constexpr int Count = 2 + TDropMesh::RingCount * TDropMesh::RingPoints;
    if (at < first || (at - first) % Size != 0 || (at - first) / Size >= Count)
        return -1;
    return static_cast<int>((at - first) / Size);
}

inline std::string PointName(const TDropMesh& Drop, const float* P)
{
    const int k = PointIndex(Drop, P);
    if (k < 0)
        return P ? "foreign" : "none";
    if (k == 0)
        return "Apex";
    if (k == 1 + TDropMesh::RingCount * TDropMesh::RingPoints)
        return "Bottom";
    return "R[" + std::to_string((k - 1) / TDropMesh::RingPoints) + "][" +
           std::to_string((k - 1) % TDropMesh::RingPoints) + "]";
}
