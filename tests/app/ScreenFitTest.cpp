/*
 * Checks FitOnScreen, which turns a wanted place, a client size, the frame's margins and the
 * screen's free area into a frame position and a client size. Each row is compared with its exact
 * result and then with the general rule that the framed window lies inside the free area.
 */
#include <gtest/gtest.h>

#include "controls/ScreenFit.h"
#include "tests/support/QtGeometryPrinters.h"

namespace {

struct FitCase {
    const char* name;
    QMargins frame;
    QRect available;
    QPoint pos;
    QSize client;
};

} // namespace

// The window of the layout, 992 x 681 at 285, 96, on screens of every kind.
TEST(ScreenFit, KeepsTheDesignPlaceWhereItFitsAndOtherwiseMovesThenShrinks)
{
    const QMargins none;
    const QMargins wm(4, 30, 4, 4); // a usual frame: 1000 x 715 outside
    // Moving comes before shrinking. At 1366 x 768 the bottom edge would be 96 + 681 = 777, 9 too
    // low, so y becomes 87. At 1024 x 600 with the frame, x becomes 1024 - 1000 = 24, y stops at
    // 0, and the client height is cut to 600 - 34 = 566.
    const FitCase cases[] = {
        {"large screen", none, {0, 0, 1600, 1200}, {285, 96}, {992, 681}},
        {"large screen, frame", wm, {0, 0, 1600, 1200}, {285, 96}, {992, 681}},
        {"exactly fits", none, {0, 0, 1277, 777}, {285, 96}, {992, 681}},
        {"1366 x 768: up just enough", none, {0, 0, 1366, 768}, {285, 87}, {992, 681}},
        {"1366 x 768, frame and a bottom panel", wm, {0, 0, 1366, 740}, {285, 25}, {992, 681}},
        {"1024 x 600: left, then shrunk in height only", none, {0, 0, 1024, 600}, {32, 0}, {992, 600}},
        {"1024 x 600, frame", wm, {0, 0, 1024, 600}, {24, 0}, {992, 566}},
        {"free area starts right of the place", none, {300, 0, 1300, 1000}, {300, 96}, {992, 681}},
        {"free area below a top panel", wm, {0, 110, 1600, 1090}, {285, 110}, {992, 681}},
        {"smaller than the window both ways", wm, {0, 0, 640, 480}, {0, 0}, {632, 446}},
    };
    for (const FitCase& c : cases) {
        const TWindowPlace fitted = FitOnScreen({285, 96}, {992, 681}, c.frame, c.available);
        EXPECT_EQ(fitted.FramePos, c.pos) << c.name;
        EXPECT_EQ(fitted.ClientSize, c.client) << c.name;
        // The position is that of the frame's corner while the size leaves the frame out, so the
        // margins are added to the size only.
        const QRect outer(fitted.FramePos, fitted.ClientSize.grownBy(c.frame));
        EXPECT_TRUE(c.available.contains(outer)) << c.name;
    }
}
