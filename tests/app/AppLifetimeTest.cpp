#include "tests/app/AppFixture.h"

#include <QOpenGLContext>

#include "controls/TPanel.h"
#include "view/GLView.h"

// A window destroyed without being closed (an error during start-up, a
// caller's own teardown) still takes its view down with it.
TEST_F(AppFixture, DestroyingTheWindowWithoutACloseReleasesTheView)
{
    Start();
    ASSERT_TRUE(glViewIsCurrent());
    ASSERT_NE(form->BackgroundTexture, 0u);
    form.reset();
    EXPECT_EQ(GLRenderContext, nullptr);
    EXPECT_EQ(GLWindow, nullptr);
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}
