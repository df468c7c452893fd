#include "tests/app/AppFixture.h"

#include <QPushButton>
#include <QScreen>

#include "controls/TPanel.h"
#include "tests/support/QtGeometryPrinters.h"

// Run on X servers of their own with small screens, and on Qt's offscreen
// platform with a small screen and a frame (tests/app/CMakeLists.txt). Xvfb
// has no window manager, so there is no frame there; the offscreen frame is
// known only once the window is on screen, so that case shows the second fit.
TEST_F(AppFixture, TheWindowFitsTheScreenMovedUpAndLeftThenShrunk)
{
    struct Expected {
        QSize screen;
        QMargins frame;
        QPoint pos;
        QSize client;
    };
    const Expected table[] = {
        {{1600, 1200}, {}, {285, 96}, {992, 681}},
        {{1366, 768}, {}, {285, 87}, {992, 681}},         // up just enough
        {{1024, 600}, {}, {32, 0}, {992, 600}},           // left just enough, shrunk in height
        {{1024, 600}, {2, 2, 2, 2}, {28, 0}, {992, 596}}, // the same, frame counted
    };
    Start();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins frame = form->windowHandle()->frameMargins();
    const Expected* expected = nullptr;
    for (const Expected& e : table)
        if (e.screen == available.size() && e.frame == frame)
            expected = &e;
    ASSERT_NE(expected, nullptr) << "no expectation for a free area of " << available.width() << " x "
                                 << available.height() << " and this frame";

    EXPECT_EQ(form->pos(), expected->pos);
    EXPECT_EQ(form->size(), expected->client);
    EXPECT_TRUE(available.contains(form->frameGeometry()));
    // The anchors followed the fitted size: the view takes what was lost,
    // the controls on the right keep their distance from the right edge.
    EXPECT_EQ(form->Panel3D->size(), QSize(648, 665) + (expected->client - QSize(992, 681)));
    EXPECT_EQ(form->width() - form->Button1->geometry().right(), 992 - (666 + 318) + 1);
    if (expected->client.height() >= 681) {
        const QRect button(form->Button1->mapToGlobal(QPoint(0, 0)), form->Button1->size());
        EXPECT_TRUE(available.contains(button)) << "the save button is on screen";
    }
}
