#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "controls/TPanel.h"
#include "tests/support/HiddenGLContext.h"
#include "view/GLView.h"

namespace {

// A panel in a shown window, as the view is created on at show time.
struct GLViewLifetime : testing::Test {
    void SetUp() override
    {
        window.resize(200, 200);
        panel.setGeometry(0, 0, 160, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PrepareGLPanel(&panel);
        CreateGLContext(&panel);
        ASSERT_TRUE(glViewIsCurrent());
    }
    void TearDown() override
    {
        GLuint none = 0;
        ReleaseGLContext(none);
    }

    QWidget window;
    TPanel panel{&window};
};

TEST_F(GLViewLifetime, ReleaseDeletesTheTextureAndClearsEveryHandleAndIsSafeTwice)
{
    // A second context sharing objects with the view's sees whether the
    // texture really went with the release.
    QOpenGLContext witness;
    witness.setShareContext(GLRenderContext);
    witness.setFormat(GLRenderContext->format());
    ASSERT_TRUE(witness.create());
    QWindow* const surface = GLWindow;
    ASSERT_NE(panel.findChild<QWidget*>(), nullptr);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte texel[4] = {1, 2, 3, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    ASSERT_NE(texture, 0u);
    const GLuint name = texture;

    // Keep the surface alive for the witness: another window of the same format.
    QWindow other;
    other.setSurfaceType(QSurface::OpenGLSurface);
    other.setFormat(surface->requestedFormat());
    other.create();

    ReleaseGLContext(texture);
    EXPECT_EQ(texture, 0u);
    EXPECT_EQ(GLWindow, nullptr);
    EXPECT_EQ(GLDeviceContext, nullptr);
    EXPECT_EQ(GLRenderContext, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
    EXPECT_EQ(panel.findChild<QWidget*>(), nullptr) << "the view's container is left in the panel";

    ASSERT_TRUE(witness.makeCurrent(&other));
    EXPECT_FALSE(glIsTexture(name)) << "the texture outlived the view";
    witness.doneCurrent();

    ReleaseGLContext(texture); // again: nothing left to do, nothing breaks
    EXPECT_EQ(GLRenderContext, nullptr);
}

TEST(GLViewLent, ReleasingALentContextOnlyForgetsIt)
{
    THiddenGLContext hidden;
    ASSERT_TRUE(hidden.IsCurrent());
    attachGlContext(hidden.Surface(), hidden.GLContext());
    EXPECT_TRUE(glViewIsCurrent());
    GLuint texture = 0;
    ReleaseGLContext(texture);
    EXPECT_EQ(GLRenderContext, nullptr);
    EXPECT_EQ(GLWindow, nullptr);
    EXPECT_TRUE(hidden.IsCurrent()) << "the lender's context was taken down";
}

} // namespace
