#include "tests/app/AppFixture.h"

#include <QTimer>

#include "controls/KeyCodes.h"
#include "tests/support/X11Map.h"
#include "view/GLView.h"

// Unmapping the top-level is what a window manager does to a minimised
// window; the GL child stays mapped itself, only its parent goes.
TEST_F(AppFixture, OffScreenTicksTurnWithoutDrawingAndTheReturnDrawsAtOnce)
{
    Start();
    QWindow* top = form->windowHandle();
    QTest::keyPress(top, Qt::Key_W);
    ASSERT_TRUE(form->KeyDown[VK_W]);

    ASSERT_TRUE(SetX11Mapped(*form, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !top->isExposed(); }, 5000));
    EXPECT_FALSE(glViewIsExposed());
    const float angle = form->RotationX;
    const unsigned long long frames = glFramesPresented();
    // However slowly a loaded machine ticks: the scene turns, nothing is drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->RotationX - angle >= 5.0f; }, 5000)) << "ticks still turn the scene";
    EXPECT_EQ(glFramesPresented(), frames) << "nothing is drawn off screen";

    // With the ticks stopped, only the return itself can draw.
    form->Timer1->stop();
    ASSERT_TRUE(SetX11Mapped(*form, true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return glFramesPresented() > frames; }, 5000)) << "no frame drawn on the return";
    EXPECT_TRUE(glViewIsExposed());
    EXPECT_EQ(glFramesPresented(), frames + 1);
}
