#include "tests/app/AppFixture.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QOpenGLContext>

#include <GL/gl.h>

#include "controls/TTrackBar.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/GlslRenderer.h"
#include "workflow/MaterialActions.h"
#include "workflow/SceneOwner.h"
#include "workflow/ShadingActions.h"
#include "workflow/ShapeActions.h"
#include "workflow/ViewImage.h"

namespace {

struct AppShading : AppFixture {
    ShadingActions& shadings() { return *form->Actions->Shadings; }

    QImage Frame()
    {
        return readBackViewFrame([&] { renderFrame(form->viewFrame()); });
    }

    // The frame's covered pixels: nearer than the backdrop, read from the
    // depth of the frame just drawn.
    std::vector<bool> Covered()
    {
        EXPECT_TRUE(GLRenderContext->makeCurrent(GLWindow));
        renderFrame(form->viewFrame());
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::vector<float> depth(std::size_t(viewport[2]) * viewport[3]);
        glReadPixels(0, 0, viewport[2], viewport[3], GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        const float backdrop = depth[0]; // a corner: the backdrop alone
        std::vector<bool> covered(depth.size());
        // Bottom row first in GL, top row first in the image.
        for (int y = 0; y < viewport[3]; ++y)
            for (int x = 0; x < viewport[2]; ++x)
                covered[std::size_t(viewport[3] - 1 - y) * viewport[2] + x] =
                    depth[std::size_t(y) * viewport[2] + x] < backdrop - 1e-4f;
        return covered;
    }
};

} // namespace

// Shading > GLSL, per vertex draws the view's pixels as fixed function does
// (at most 2 levels apart, at most 0.1 % of the bodies' pixels more than 1),
// for the drops and a mesh shape; the choice is a step of the history, and
// the checks follow an undo.
TEST_F(AppShading, GlslPerVertexDrawsTheFixedFunctionPicture)
{
    Start();
    ASSERT_EQ(shadings().shadingEntries[0]->text(), "Fixed function");
    EXPECT_EQ(shadings().shadingEntries[1]->text(), "GLSL, per vertex");
    EXPECT_EQ(shadings().shadingEntries[2]->text(), "GLSL, per pixel");
    EXPECT_TRUE(shadings().shadingEntries[0]->isChecked());
    Preset("Gold")->trigger();
    form->TrackBar8->SetPosition(80); // translucent over the backdrop
    form->RotationX = 20.0f;
    form->RotationZ = 35.0f;

    for (const PreviewShape shape : {PreviewShape::Drops, PreviewShape::Torus}) {
        SCOPED_TRACE(shapeName(shape).toStdString());
        form->Actions->Shapes->choose(shape);
        shadings().shadingEntries[0]->trigger();
        const QImage fixedFunction = Frame();
        const std::vector<bool> covered = Covered();
        shadings().shadingEntries[1]->trigger();
        EXPECT_EQ(form->CurrentScene->scene().shading, Shading::GlslPerVertex);
        EXPECT_TRUE(shadings().shadingEntries[1]->isChecked());
        const QImage glsl = Frame();
        const unsigned long long builds = shadings().renderer(Shading::GlslPerVertex).builds();
        EXPECT_GE(builds, 1u);
        Frame(); // the same scene again: no new program
        Frame();
        EXPECT_EQ(shadings().renderer(Shading::GlslPerVertex).builds(), builds);
        ASSERT_EQ(glsl.size(), fixedFunction.size());
        int largest = 0, overOne = 0, bodies = 0;
        for (int y = 0; y < glsl.height(); ++y)
            for (int x = 0; x < glsl.width(); ++x) {
                const QRgb a = fixedFunction.pixel(x, y), b = glsl.pixel(x, y);
                const int d = std::max(
                    {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                largest = std::max(largest, d);
                overOne += d > 1;
                bodies += covered[std::size_t(y) * glsl.width() + x];
            }
        EXPECT_GT(bodies, glsl.width() * glsl.height() / 20);
        EXPECT_LE(largest, 2);
        EXPECT_LE(overOne * 1000, bodies);
        // Per pixel draws too, and differs from Gouraud somewhere.
        shadings().shadingEntries[2]->trigger();
        EXPECT_NE(Frame(), glsl);
    }

    form->Actions->UndoAction->trigger();
    EXPECT_EQ(form->CurrentScene->scene().shading, Shading::GlslPerVertex);
    EXPECT_TRUE(shadings().shadingEntries[1]->isChecked());
    // Another material: one program more.
    const unsigned long long builds = shadings().renderer(Shading::GlslPerVertex).builds();
    form->TrackBar8->SetPosition(90);
    Frame();
    Frame();
    EXPECT_EQ(shadings().renderer(Shading::GlslPerVertex).builds(), builds + 1);
    EXPECT_EQ(watcher->Texts, QStringList());
}
