#include "AppFixture.h"

#include <QPushButton>
#include <QScreen>

#include "QtGeometryPrinters.h"
#include "TPanel.h"

// Run on X servers of their own with small screens (tests/app/CMakeLists.txt).
// Xvfb has no window manager, so there is no frame: the frame is the client.
TEST_F(AppFixture, TheWindowFitsTheScreenMovedUpAndLeftThenShrunk)
{
    struct Expected {
        QSize screen;
        QPoint pos;
        QSize client;
    };
    const Expected table[] = {
        {{1600, 1200}, {285, 96}, {992, 681}},
        {{1366, 768}, {285, 87}, {992, 681}}, // up just enough
        {{1024, 600}, {32, 0}, {992, 600}},   // left just enough, shrunk in height
    };
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const Expected* expected = nullptr;
    for (const Expected& e : table)
        if (e.screen == available.size())
            expected = &e;
    ASSERT_NE(expected, nullptr) << "no expectation for a free area of " << available.width() << " x "
                                 << available.height();

    Start();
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
