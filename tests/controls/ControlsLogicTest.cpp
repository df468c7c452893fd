/*
 * Checks the logic behind the controls that needs no window: error text, key codes, modifier bits,
 * anchored placement, letters of non-Latin keyboards and the pairing of key releases with presses.
 * Most tests run a table of inputs and expected results through one function. The keyboard tests
 * share layout tables built by Group, and the release test is a single sequence in which each call
 * depends on what the earlier ones left held.
 */
#include <gtest/gtest.h>

#include <Qt>

#include "controls/Anchors.h"
#include "controls/Dispatch.h"
#include "controls/KeyCodes.h"
#include "controls/LatinKeys.h"
#include "controls/ReleasePairing.h"

TEST(ControlsLogic, ErrorTextGetsFullStopOnlyAfterCharactersSortingAfterDot)
{
    // Only the last character counts: '/' (47) comes after '.' (46) and gets a full stop, ',' (44)
    // comes before it and gets none. An empty text stays empty.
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

// The codes as numbers, not as the named constants: a wrong constant would
// otherwise agree with itself.
TEST(ControlsLogic, VirtualKeyCodes)
{
    struct Case {
        int qtKey;
        int code;
    } cases[] = {
        {Qt::Key_W, 87},
        {Qt::Key_S, 83},
        {Qt::Key_A, 65},
        {Qt::Key_D, 68},
        {Qt::Key_0, 48},
        {Qt::Key_9, 57},
        {Qt::Key_Space, 32},
        {Qt::Key_Escape, 27},
        {Qt::Key_Left, 37},
        {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},
        {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},
        {Qt::Key_F1, 112},
        {Qt::Key_F12, 123},
        {Qt::Key_Shift, 16},
        {Qt::Key_Control, 17},
        {Qt::Key_Alt, 18},
        // No virtual-key code: above the key-state table's range.
        {Qt::Key_MediaPlay, NoVirtualKey},
        {Qt::Key_unknown, NoVirtualKey},
        {0x20AC /* euro */, NoVirtualKey},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyCode(c.qtKey), c.code) << std::hex << c.qtKey;
    // At 256 or above the marker cannot be mistaken for a code that fits in one byte.
    EXPECT_GE(NoVirtualKey, 256);
}

TEST(ControlsLogic, ShiftStateFromModifiers)
{
    // Modifiers combine as bits. The keypad modifier adds none, so Ctrl together with it gives
    // ssCtrl alone.
    EXPECT_EQ(ShiftStateFromModifiers(Qt::NoModifier), 0u);
    EXPECT_EQ(ShiftStateFromModifiers(Qt::ShiftModifier | Qt::AltModifier), ssShift | ssAlt);
    EXPECT_EQ(ShiftStateFromModifiers(Qt::ControlModifier | Qt::KeypadModifier), unsigned(ssCtrl));
}

TEST(ControlsLogic, AnchorsKeepDistancesToTheAnchoredEdges)
{
    const QSize design(992, 681);
    const QRect right(687, 8, 105, 313);
    const QRect all(8, 8, 648, 665);
    // An edge that is anchored keeps its distance to the same edge of the parent. 100 wider moves
    // a right-anchored control from x 687 to 787; with left and right both anchored it stays at 8
    // and its width grows from 648 to 748. At 10 x 10 that width would be 648 - 982, so it stops
    // at 0.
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

namespace {

// A layout group from its unshifted rows as a US keyboard has them: top
// (key codes 24..), home (38..), bottom (52..). '*' stands for a letter of
// another script; the rest are the symbols' ASCII codes.
TGroupSymbols Group(const char* Top, const char* Home, const char* Bottom)
{
    // Zeroed first, so keys beyond the end of a short row have no symbol.
    TGroupSymbols symbols{};
    const auto put = [&](std::uint32_t first, const char* row) {
        // Each '*' gets a value of its own outside ASCII: on key 24 it is 0x6C0 + 24 = 0x6D8.
        for (std::uint32_t i = 0; row[i]; ++i)
            symbols[first + i] = row[i] == '*' ? 0x6C0 + first + i : std::uint32_t(row[i]);
    };
    put(24, Top);
    put(38, Home);
    put(52, Bottom);
    // The same digit key in every layout, for the case where digits stay as they are.
    symbols[10] = '1';
    return symbols;
}

const TGroupSymbols Us = Group("qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./");
const TGroupSymbols Azerty = Group("azertyuiop", "qsdfghjklm", "wxcvbn,;:");
const TGroupSymbols Qwertz = Group("qwertzuiop", "asdfghjkl", "yxcvbnm,.-");
const TGroupSymbols Dvorak = Group("',.pyfgcrl/=", "aoeuidhtns-", ";qjkxbmwvz");
const TGroupSymbols Russian = Group("************", "***********", "*********.");
// Has ASCII punctuation on keys that are letters elsewhere, such as the apostrophe on key 25, the
// US W.
const TGroupSymbols Hebrew = Group("/'********]", "*********,", "*******./");

} // namespace

TEST(ControlsLogic, LatinGroupsAreThoseWithLatinLettersOnMostLetterKeys)
{
    // Dvorak has punctuation on 4 of the 26 US letter keys and must still count as Latin, so the
    // test cannot ask for a letter on every one.
    for (const TGroupSymbols* g : {&Us, &Azerty, &Qwertz, &Dvorak})
        EXPECT_TRUE(IsLatinGroup(*g));
    for (const TGroupSymbols* g : {&Russian, &Hebrew})
        EXPECT_FALSE(IsLatinGroup(*g));
}

TEST(ControlsLogic, KeysOfNonLatinLayoutsGetTheLatinLetterOfTheSamePhysicalKey)
{
    constexpr int Cyrillic = 0x426; // Qt's key for a Cyrillic letter
    // With a Latin layout in use the key's own code stands, even a comma on the US W key.
    // Otherwise the key's place is looked up in a Latin layout of the list, or in the US one if
    // there is none: key 24 gives 'A' with AZERTY beside Russian. Where that place holds no
    // letter, the key's own code stays, as for the Russian full stop on key 61.
    struct Case {
        const char* what;
        TKeyboardGroups groups;
        // Index in groups of the layout in use.
        std::uint32_t group;
        int qtKey;
        std::uint16_t code; // from the key's own symbol
        std::uint32_t xKey;
        std::uint16_t expected;
    } cases[] = {
        {"Russian alone: US place of W", {Russian}, 0, Cyrillic, NoVirtualKey, 25, 'W'},
        {"Russian alone: US place of S", {Russian}, 0, Cyrillic, NoVirtualKey, 39, 'S'},
        {"Russian alone: US place of A", {Russian}, 0, Cyrillic, NoVirtualKey, 38, 'A'},
        {"Russian alone: US place of D", {Russian}, 0, Cyrillic, NoVirtualKey, 40, 'D'},
        {"Russian beside AZERTY: the AZERTY letter", {Russian, Azerty}, 0, Cyrillic, NoVirtualKey, 24, 'A'},
        {"Russian second: first group's letter", {Us, Russian}, 1, Cyrillic, NoVirtualKey, 25, 'W'},
        {"Hebrew: punctuation on the W key", {Hebrew}, 0, '\'', 0xDE, 25, 'W'},
        {"Russian: letter on the comma key", {Us, Russian}, 1, Cyrillic, NoVirtualKey, 59, NoVirtualKey},
        {"Russian: its full stop stays", {Russian}, 0, '.', 0xBE, 61, 0xBE},
        {"Russian: digits stay", {Russian}, 0, '1', '1', 10, '1'},
        {"AZERTY: the letter printed", {Azerty}, 0, 'A', 'A', 24, 'A'},
        {"AZERTY: the letter printed", {Azerty}, 0, 'Q', 'Q', 38, 'Q'},
        {"QWERTZ: the letter printed", {Qwertz}, 0, 'Z', 'Z', 29, 'Z'},
        {"Dvorak: comma on the W key stays", {Dvorak}, 0, ',', 0xBC, 25, 0xBC},
        {"Dvorak: W where US has the comma", {Dvorak}, 0, 'W', 'W', 59, 'W'},
        {"US beside Russian: the US letter", {Us, Russian}, 0, 'W', 'W', 25, 'W'},
        {"no keyboard map, Cyrillic letter", {}, 0, Cyrillic, NoVirtualKey, 40, 'D'},
        {"no keyboard map, Latin punctuation", {}, 0, ',', 0xBC, 25, 0xBC},
    };
    // The tables hold lower-case symbols, but the results are virtual-key codes, which for letters
    // equal the upper-case ASCII ones: 'w' on key 25 comes out as 'W'.
    for (const Case& c : cases)
        EXPECT_EQ(LatinKeyCode(c.code, c.qtKey, c.xKey, c.group, c.groups), c.expected) << c.what;
}

TEST(ControlsLogic, AReleaseAndAPressOfOneKeyAtOneTimeAreARepeatNotARelease)
{
    // Both releases carry time 1000, so a press of key 25 at 1000 differs from d by its key alone.
    const TKeyRelease d{40, 1000, 'D', 0};
    const TKeyRelease w{25, 1000, 'W', 0};
    TReleasePairing pairing;

    // A release is held back, since only the next event shows whether it was real: X reports a
    // repeat as a release and a press with the same time. Whatever a call returns is an earlier
    // release now known to be real.
    EXPECT_EQ(pairing.Release(d), std::nullopt);
    EXPECT_EQ(pairing.Press(40, 1000), std::nullopt); // the repeat: dropped
    // Nothing left to flush shows that the repeat was dropped and not merely still held.
    EXPECT_EQ(pairing.Flush(), std::nullopt);

    EXPECT_EQ(pairing.Release(d), std::nullopt);
    EXPECT_EQ(pairing.Press(40, 1040), d); // pressed again later: a real release
    EXPECT_EQ(pairing.Release(d), std::nullopt);
    EXPECT_EQ(pairing.Press(25, 1000), d); // another key at the same time
    EXPECT_EQ(pairing.Release(d), std::nullopt);
    // Only one release is held at a time: w takes the place of d, which comes out first, so the
    // order of the keys is kept.
    EXPECT_EQ(pairing.Release(w), d); // two keys let go one after the other
    EXPECT_EQ(pairing.Flush(), w);    // nothing followed
    // Flush also empties the pairing, so no release is reported twice.
    EXPECT_EQ(pairing.Flush(), std::nullopt);
}
