#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "controls/TPanel.h"
#include "tests/support/QtPrinters.h"
#include "view/GLView.h"

// The panel the view draws on keeps nothing of its own to paint over the
// picture, takes no Tab focus and never gets less than 1 pixel high, since
// the projection divides by its height.
TEST(PrepareGLPanel, LeavesABlackPanelWithoutCaptionFrameOrTabStopNeverBelowOnePixel)
{
    QWidget window;
    TPanel panel(&window);
    panel.SetCaption(QStringLiteral("Panel3D"));
    panel.SetBevelOuter(TPanel::bvLowered);
    window.resize(300, 300);
    panel.setGeometry(0, 0, 120, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    PrepareGLPanel(&panel);
    EXPECT_TRUE(panel.Caption().isEmpty());
    EXPECT_EQ(panel.FrameWidth(), 0);
    EXPECT_FALSE(panel.TabStop());
    EXPECT_EQ(panel.Color(), QColor(Qt::black));
    panel.resize(120, 0);
    EXPECT_EQ(panel.height(), 1);
}
