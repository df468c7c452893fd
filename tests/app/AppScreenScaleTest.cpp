#include "tests/app/AppFixture.h"

#include <QScreen>

#include <GL/gl.h>

#include "controls/TPanel.h"
#include "tests/support/QtGeometryPrinters.h"
#include "view/GLView.h"

namespace {

QSize Viewport()
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    return {viewport[2], viewport[3]};
}

} // namespace

// Run on Qt's offscreen platform with two screens side by side, the second
// at twice the scale (TwoScales.json); GL still goes to the suite's X server.
TEST_F(AppFixture, AMoveToAScreenOfAnotherScaleSetsTheViewportAgain)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "needs the two screens of TwoScales.json";
    Start();
    const QSize panel = form->Panel3D->size();
    ASSERT_TRUE(glViewIsCurrent());
    EXPECT_EQ(Viewport(), panel);

    // Over to the second screen and back: the panel keeps its size in
    // logical pixels, the viewport follows the device pixels.
    const std::pair<QScreen*, int> moves[] = {{screens[1], 2}, {screens[0], 1}};
    for (const auto& [target, scale] : moves) {
        QScreen* screen = target;
        form->move(screen->geometry().topLeft() + QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowHandle()->screen() == screen; }, 5000));
        EXPECT_EQ(form->Panel3D->size(), panel);
        EXPECT_EQ(Viewport(), panel * scale) << screen->name().toStdString();
    }
}
