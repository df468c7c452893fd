/*
 * Brings a mesh to the size and place of the drops: one pass finds the bounding box, a second the
 * farthest position from its centre, and a third moves and scales the positions in place. Normals
 * are handled apart, since an even scale and a move leave their directions alone.
 */
#include "mesh/MeshFit.h"

#include <algorithm>
#include <cmath>

void fitToDrops(Mesh& mesh)
{
    if (mesh.positions.empty())
        return;
    Mesh::Point low = mesh.positions.front();
    Mesh::Point high = low;
    for (const Mesh::Point& p : mesh.positions)
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    // In double: a model far from its origin keeps its shape when moved.
    double centre[3];
    for (int k = 0; k < 3; ++k)
        centre[k] = (static_cast<double>(low[k]) + high[k]) / 2.0;
    double farthest = 0.0;
    for (const Mesh::Point& p : mesh.positions) {
        double squared = 0.0;
        for (int k = 0; k < 3; ++k)
            squared += (p[k] - centre[k]) * (p[k] - centre[k]);
        farthest = std::max(farthest, squared);
    }
    farthest = std::sqrt(farthest);
    // A cube of side 2 has its corners sqrt(3) = 1.732 from the centre, so its scale is 2.75 /
    // 1.732, about 1.588.
    const double scale = farthest > 0.0 ? DropsFitRadius / farthest : 1.0;
    for (Mesh::Point& p : mesh.positions)
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<float>((p[k] - centre[k]) * scale);
    for (Mesh::Point& n : mesh.normals) {
        const float size = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (size > 0.0f)
            for (float& c : n)
                c /= size;
    }
}
