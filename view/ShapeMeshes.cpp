/*
 * Picks the mesh for a scene's shape, building and fitting a built-in one on first request. Later
 * requests return the same pointer, by which meshBuffers recognises a mesh it has already
 * uploaded.
 */
#include "view/ShapeMeshes.h"

#include <array>

#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"

namespace {

std::shared_ptr<const Mesh> fitted(Mesh (*Build)())
{
    auto mesh = std::make_shared<Mesh>(Build());
    fitToDrops(*mesh);
    return mesh;
}

} // namespace

std::shared_ptr<const Mesh> shapeMesh(const Scene& Shown)
{
    // Built on the GUI thread, where the frame asks; kept for the run.
    static std::array<std::shared_ptr<const Mesh>, 5> built;
    // Each Slot must belong to one builder: once it is filled, Build is no longer looked at.
    const auto once = [](std::size_t Slot, Mesh (*Build)()) {
        if (!built[Slot])
            built[Slot] = fitted(Build);
        return built[Slot];
    };
    switch (Shown.shape) {
    case PreviewShape::Drops:
        return nullptr;
    case PreviewShape::Model:
        return Shown.model;
    case PreviewShape::Sphere:
        return once(0, sphereMesh);
    case PreviewShape::Cube:
        return once(1, cubeMesh);
    case PreviewShape::Torus:
        return once(2, torusMesh);
    case PreviewShape::Teapot:
        return once(3, teapotMesh);
    case PreviewShape::Plane:
        return once(4, planeMesh);
    }
    return nullptr;
}
