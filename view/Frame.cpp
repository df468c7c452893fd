#include "view/Frame.h"

#include <QOpenGLContext>

#include "material/SliderState.h"
#include "view/Backdrop.h"
#include "view/GLView.h"
#include "view/Light.h"
#include "view/MeshBuffers.h"

#include <GL/glu.h>

void ApplyMaterial(const TMaterial& Material)
{
    // Front faces only: culling never lets a back face be seen.
    glMaterialfv(GL_FRONT, GL_AMBIENT, Material.Ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, Material.Diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, Material.Specular);
    glMateriali(GL_FRONT, GL_SHININESS, Material.Shininess);
    glMaterialfv(GL_FRONT, GL_EMISSION, Material.Emission);
}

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

void DropCross::draw() const
{
    // A cross of four drops, tips meeting at the origin.
    glPushMatrix();
    glTranslatef(0.0f, -2.0f, 0.0f);
    Drop.Draw();
    glPopMatrix();
    constexpr float Turns[] = {90.0f, 180.0f, 270.0f};
    for (float angle : Turns) {
        glPushMatrix();
        glRotatef(angle, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, -2.0f, 0.0f);
        Drop.Draw();
        glPopMatrix();
    }
}

namespace {

void drawBackdrop(GLuint BackgroundTexture)
{
    // Backdrop, unlit and unturned, behind the bodies. No colour is set, so
    // the texture is modulated with white; texture 0 leaves it plain white.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, BackgroundTexture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-5.0f, -5.0f, 3.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-5.0f, 5.0f, 3.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(5.0f, 5.0f, 3.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(5.0f, -5.0f, 3.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

} // namespace

namespace {

// The split view of a comparison: the frame of material A (the frame's
// material) in the view's left half and that of B (the scene's
// compare.materialB) in its right half, each drawn whole with the same
// projection, shape, light and turn, and kept to its half by the scissor,
// so each half is exactly that part of a full picture of its material. A
// white divider two device pixels wide goes between them.
void renderSplitFrame(const FrameInput& Frame)
{
    constexpr GLsizei DividerWidth = 2;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLint x = viewport[0], y = viewport[1];
    const GLsizei width = viewport[2], height = viewport[3];
    const GLsizei left = width / 2;

    // Each half is a whole frame of one material; the scene given to it is
    // not split, so it draws as one.
    Scene half = Frame.scene;
    half.compare.split = false;
    const TMaterial materialB = stateMaterial(Frame.scene.compare.materialB);
    const auto drawHalf = [&](const TMaterial& Material, GLint From, GLsizei Width) {
        glScissor(From, y, Width, height);
        renderFrame(FrameInput{.scene = half,
                               .material = Material,
                               .rotationX = Frame.rotationX,
                               .rotationZ = Frame.rotationZ,
                               .backgroundTexture = Frame.backgroundTexture,
                               .drop = Frame.drop,
                               .mesh = Frame.mesh,
                               .renderer = Frame.renderer});
    };
    glEnable(GL_SCISSOR_TEST);
    drawHalf(Frame.material, x, left);
    drawHalf(materialB, x + left, width - left);
    glScissor(x + left - DividerWidth / 2, y, DividerWidth, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f); // the fixed state's
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

void renderFrame(const FrameInput& Frame)
{
    if (Frame.scene.compare.active && Frame.scene.compare.split) {
        renderSplitFrame(Frame);
        return;
    }
    const Scene& scene = Frame.scene;
    // Stencil and accumulation are not part of the view; clearing them too
    // costs nothing and keeps the frame independent of what the view has.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT);

    // The view leaves the model-view matrix current.
    glLoadIdentity();
    // A light changed since the last frame is set here, where the matrix is
    // the identity (eye space); the design's light was set once at the start
    // and is never set again.
    if (lightDiffers(scene.light))
        applyLight(scene.light);
    gluLookAt(0.0, 0.0, -8.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    if (scene.backdrop.kind == BackdropKind::Picture)
        drawBackdrop(Frame.backgroundTexture);
    else
        drawOtherBackdrop(scene.backdrop);

    // The light was placed in eye space, so these turn the bodies and not
    // the light, unless it is a lamp fixed to the bodies.
    glRotatef(Frame.rotationX, 1.0f, 0.0f, 0.0f);
    glRotatef(Frame.rotationZ, 0.0f, 0.0f, 1.0f);
    if (scene.light.movesWithBodies)
        placeLight(scene.light);

    Renderer& renderer = Frame.renderer ? *Frame.renderer : rendererFor(scene.shading);
    if (scene.shape == PreviewShape::Drops) {
        renderer.drawBodies({scene, Frame.material, DropCross(Frame.drop)});
    } else if (Frame.mesh && QOpenGLContext::currentContext()) {
        // Buffers live in a context: without one (no view) nothing is drawn.
        renderer.drawBodies({scene, Frame.material, meshBuffers(Frame.mesh)});
    }
}

void DrawScene(const FrameInput& Frame)
{
    if (!glViewIsCurrent())
        return;
    renderFrame(Frame);
    swapGlBuffers();
}

namespace {

const Scene& designScene()
{
    static const Scene scene;
    return scene;
}

} // namespace

void renderFrame(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
                 const TDropMesh& Drop)
{
    renderFrame(FrameInput{.scene = designScene(),
                           .material = Material,
                           .rotationX = RotationX,
                           .rotationZ = RotationZ,
                           .backgroundTexture = BackgroundTexture,
                           .drop = Drop});
}

void DrawScene(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
               const TDropMesh& Drop)
{
    if (!glViewIsCurrent())
        return;
    renderFrame(Material, RotationX, RotationZ, BackgroundTexture, Drop);
    swapGlBuffers();
}
