#include "view/Frame.h"

#include <QOpenGLContext>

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

void FixedFunctionRenderer::drawBodies(const BodyDraw& Bodies)
{
    ApplyMaterial(Bodies.material);
    Bodies.geometry.draw();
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

void renderFrame(const FrameInput& Frame)
{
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

    drawBackdrop(Frame.backgroundTexture);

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
