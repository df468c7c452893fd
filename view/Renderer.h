#pragma once

#include "material/Material.h"
#include "scene/Scene.h"

// The seam between the frame and what lights the bodies. The frame sets up
// the camera, the backdrop and the turn, then hands the bodies to a
// renderer, chosen per frame (by the scene's shading, unless the frame is
// given one). A renderer sets whatever lighting it needs and draws the
// geometry it is handed; it leaves lighting on and no program bound.

// What the bodies are made of on the GL side: the design's four drops in
// immediate mode, or a mesh in vertex buffers (MeshBuffers). Drawn in the
// current model-view frame, normals as given (unit length, not rescaled).
class BodyGeometry {
public:
    virtual ~BodyGeometry() = default;
    virtual void draw() const = 0;
};

// One frame's bodies: the scene (light, shading, comparison), the material
// they are lit with, and their geometry. The model-view matrix is camera ×
// turns when the renderer is called.
struct BodyDraw {
    const Scene& scene;
    const TMaterial& material;
    const BodyGeometry& geometry;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawBodies(const BodyDraw& Bodies) = 0;
};

// The design's: the front-face material (ApplyMaterial), then the geometry,
// lit by GL light 0 as the fixed render state and applyLight leave it
// (view/Frame.cpp, beside ApplyMaterial).
class FixedFunctionRenderer final : public Renderer {
public:
    void drawBodies(const BodyDraw& Bodies) override;
};

Renderer& fixedFunctionRenderer();

// The renderer that draws a shading; until one is set, and for
// FixedFunction always, the fixed-function one. A renderer set stays the
// caller's: it must outlive its use here or be set back to null.
void setRenderer(Shading Which, Renderer* Drawing);
Renderer& rendererFor(Shading Which);
