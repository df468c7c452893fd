#pragma once

#include <GL/gl.h>

#include <memory>

#include "material/Material.h"
#include "mesh/Mesh.h"
#include "scene/Scene.h"
#include "view/DropMesh.h"
#include "view/Renderer.h"

// Front-face material, five calls.
void ApplyMaterial(const TMaterial& Material);

// The design's four drops in a cross, tips meeting at the origin, each
// between a push and a pop of the model-view matrix.
class DropCross final : public BodyGeometry {
public:
    explicit DropCross(const TDropMesh& Drop) : Drop(Drop) {}
    void draw() const override;

private:
    const TDropMesh& Drop;
};

// What one frame draws: the scene value, and what the run keeps beside it.
struct FrameInput {
    const Scene& scene;
    // The material the bodies are lit with: the window's Material, which the
    // sliders' group updates make of scene.sliders.
    const TMaterial& material;
    float rotationX = 0.0f;
    float rotationZ = 0.0f;
    GLuint backgroundTexture = 0;
    const TDropMesh& drop;
    // The bodies while the shape is not Drops, uploaded to vertex buffers on
    // first use (MeshBuffers). Null draws no bodies.
    std::shared_ptr<const Mesh> mesh;
    // Null: the renderer of scene.shading (rendererFor).
    Renderer* renderer = nullptr;
};

// Steps of one frame up to, not including, the buffer swap: clear, camera,
// backdrop, rotations, then the bodies through the renderer. With the
// shape Drops and the design's light these are exactly the design's calls.
void renderFrame(const FrameInput& Frame);
// One whole frame: renderFrame, then the swap. Does nothing without a current
// view, so a view that failed to come up costs nothing and harms nothing.
void DrawScene(const FrameInput& Frame);

// The design's frame: the drops of a scene nobody changed, with Material.
void renderFrame(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
                 const TDropMesh& Drop);
void DrawScene(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
               const TDropMesh& Drop);
