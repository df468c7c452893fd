#include "view/Renderer.h"

#include <array>

#include "view/Frame.h"

#include <GL/gl.h>

namespace {

// Both sides the same material, as the design has one.
void applyMaterialToBothSides(const TMaterial& Material)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Material.Ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Material.Diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Material.Specular);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, Material.Shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Material.Emission);
}

} // namespace

void FixedFunctionRenderer::drawBodies(const BodyDraw& Bodies)
{
    if (!Bodies.scene.light.twoSided) {
        ApplyMaterial(Bodies.material);
        Bodies.geometry.draw();
        return;
    }
    // Two-sided lighting shows what culling hides: the inside of an open
    // shape, lit from its own side. Culling is the fixed state again after.
    applyMaterialToBothSides(Bodies.material);
    glDisable(GL_CULL_FACE);
    Bodies.geometry.draw();
    glEnable(GL_CULL_FACE);
}

Renderer& fixedFunctionRenderer()
{
    static FixedFunctionRenderer renderer;
    return renderer;
}

namespace {

std::array<Renderer*, 3>& renderers()
{
    static std::array<Renderer*, 3> set{};
    return set;
}

} // namespace

void setRenderer(Shading Which, Renderer* Drawing)
{
    if (Which != Shading::FixedFunction)
        renderers()[static_cast<std::size_t>(Which)] = Drawing;
}

Renderer& rendererFor(Shading Which)
{
    Renderer* set = renderers()[static_cast<std::size_t>(Which)];
    return set ? *set : fixedFunctionRenderer();
}
