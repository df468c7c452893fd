#include "view/CompareFrame.h"

#include "material/SliderState.h"
#include "view/Frame.h"

#include <GL/gl.h>

namespace {

constexpr GLsizei DividerWidth = 2;

void drawHalf(const FrameInput& Frame, const Scene& Half, const TMaterial& Material, GLint X, GLsizei Width, GLint Y,
              GLsizei Height)
{
    glScissor(X, Y, Width, Height);
    renderFrame(FrameInput{.scene = Half,
                           .material = Material,
                           .rotationX = Frame.rotationX,
                           .rotationZ = Frame.rotationZ,
                           .backgroundTexture = Frame.backgroundTexture,
                           .drop = Frame.drop,
                           .mesh = Frame.mesh,
                           .renderer = Frame.renderer});
}

} // namespace

void renderSplitFrame(const FrameInput& Frame)
{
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
    glEnable(GL_SCISSOR_TEST);
    drawHalf(Frame, half, Frame.material, x, left, y, height);
    drawHalf(Frame, half, materialB, x + left, width - left, y, height);

    // The divider, white, over the middle.
    glScissor(x + left - DividerWidth / 2, y, DividerWidth, height);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f); // the fixed state's
    glDisable(GL_SCISSOR_TEST);
}
