#include <gtest/gtest.h>

#include <Qt>

#include "controls/Anchors.h"
#include "controls/Dispatch.h"
#include "controls/KeyCodes.h"

TEST(ControlsLogic, ErrorTextGetsFullStopOnlyAfterCharactersSortingAfterDot)
{
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"Ends with a dot.", "Ends with a dot."},
        {"Question?", "Question?."}, // '?' sorts after '.'
        {"Bang!", "Bang!"},          // '!' sorts before '.'
        {"a path/", "a path/."},
        {"trailing space ", "trailing space "},
        {"comma,", "comma,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorDisplayText(QString::fromLatin1(c.message)), QString::fromLatin1(c.shown)) << c.message;
}

TEST(ControlsLogic, VirtualKeyCodes)
{
    struct Case {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_W, 87}, {Qt::Key_S, 83}, {Qt::Key_A, 65}, {Qt::Key_D, 68},
        {Qt::Key_0, 48}, {Qt::Key_9, 57}, {Qt::Key_Space, 32}, {Qt::Key_Escape, 27},
        {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39}, {Qt::Key_Down, 40},
        {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_F1, 112}, {Qt::Key_F12, 123},
        {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
        // No virtual-key code: above the key-state table's range.
        {Qt::Key_MediaPlay, NoVirtualKey}, {Qt::Key_unknown, NoVirtualKey}, {0x20AC /* euro */, NoVirtualKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyCode(c.qtKey), c.code) << std::hex << c.qtKey;
    EXPECT_GE(NoVirtualKey, 256);
}

TEST(ControlsLogic, ShiftStateFromModifiers)
{
    EXPECT_EQ(ShiftStateFromModifiers(Qt::NoModifier), 0u);
    EXPECT_EQ(ShiftStateFromModifiers(Qt::ShiftModifier | Qt::AltModifier), ssShift | ssAlt);
    EXPECT_EQ(ShiftStateFromModifiers(Qt::ControlModifier | Qt::KeypadModifier), unsigned(ssCtrl));
}

TEST(ControlsLogic, AnchorsKeepDistancesToTheAnchoredEdges)
{
    const QSize design(992, 681);
    const QRect right(687, 8, 105, 313);
    const QRect all(8, 8, 648, 665);
    struct Case {
        QRect rect;
        TAnchors anchors;
        QSize now;
        QRect expected;
    } cases[] = {
        {right, akTop | akRight, {1092, 681}, {787, 8, 105, 313}},
        {right, akTop | akRight, {992, 731}, right},
        {right, akTop | akRight, {500, 300}, {195, 8, 105, 313}},
        {all, akLeft | akTop | akRight | akBottom, {1092, 731}, {8, 8, 748, 715}},
        {all, akLeft | akTop | akRight | akBottom, {10, 10}, {8, 8, 0, 0}}, // never negative
        {all, akLeft | akTop, {10, 10}, all},
        {right, akLeft | akBottom, {992, 781}, {687, 108, 105, 313}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAnchorLayout::Place(c.rect, design, c.now, c.anchors), c.expected)
            << c.now.width() << "x" << c.now.height();
}
