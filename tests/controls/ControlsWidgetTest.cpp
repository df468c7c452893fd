/*
 * Drives the slider, panel, button and form with synthetic Qt events and checks the resulting
 * state together with the notifications raised on the way. Handlers append what they observe to a
 * vector or bump a counter; a test empties that record just before the step it measures, so setup
 * noise does not count. Tests that depend on a real window show it and wait for exposure first,
 * and the button test also waits for activation before giving focus. The last test runs the event
 * loop itself, because the errors it provokes are thrown from timers.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>

#include <stdexcept>
#include <vector>

#include "controls/Dispatch.h"
#include "controls/TButton.h"
#include "controls/TForm.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/QtPrinters.h"

namespace {

// A colour slider as the window lays them out.
struct TrackBarFixture : testing::Test {
    TrackBarFixture()
    {
        bar.setGeometry(0, 0, 22, 255);
        bar.SetMax(255);
        bar.SetLineSize(1);
        bar.SetPageSize(2);
        // Stores the position read back inside the handler, not a signal argument, so an entry
        // proves the new value was already in place when Change was raised.
        QObject::connect(&bar, &TTrackBar::Change, [this] { positionsSeen.push_back(bar.Position()); });
    }
    QWidget window;
    // Must stay declared after window: members are destroyed in reverse order, so the bar detaches
    // from its parent before the parent would delete it as a child.
    TTrackBar bar{&window};
    std::vector<int> positionsSeen;
};

// Asks the style where the handle is by rebuilding the slider's style option from its public
// getters. The result is a snapshot, so it has to be fetched again after the position changes.
QRect HandleRect(TTrackBar& bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    // A vertical slider reads the flag the other way round: with invertedAppearance set,
    // upsideDown becomes false and the minimum is drawn at the top.
    option.upsideDown = bar.orientation() == Qt::Horizontal ? bar.invertedAppearance() : !bar.invertedAppearance();
    option.tickPosition = bar.tickPosition();
    option.tickInterval = bar.tickInterval();
    return bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
}

} // namespace

TEST_F(TrackBarFixture, PositionFromCodeClampsAndRaisesChangeSynchronouslyOnlyWhenItMoves)
{
    // Rows build on each other, so their order matters. Setting 300 at position 100 clamps to 255
    // and notifies; 256 then clamps to the same 255 and stays silent.
    struct Step {
        int set;
        int stored;
        bool raised;
    } steps[] = {
        {0, 0, false},     {100, 100, true}, {100, 100, false}, {300, 255, true},
        {256, 255, false}, {-5, 0, true},    {-1, 0, false},
    };
    for (const Step& s : steps) {
        positionsSeen.clear();
        bar.SetPosition(s.set);
        EXPECT_EQ(bar.Position(), s.stored) << s.set;
        // The handler ran inside SetPosition and already saw the new position.
        EXPECT_EQ(positionsSeen, s.raised ? std::vector<int>{s.stored} : std::vector<int>{}) << s.set;
    }
}

TEST_F(TrackBarFixture, KeysMoveByLineAndPageStepsWithZeroAtTheTop)
{
    // With a line step of 1 and a page step of 2, PageDown from 254 would reach 256 and is clamped
    // to 255.
    struct Case {
        Qt::Key key;
        int from;
        int to;
    } cases[] = {
        {Qt::Key_Down, 10, 11},     {Qt::Key_Right, 10, 11},      {Qt::Key_Up, 10, 9},   {Qt::Key_Left, 10, 9},
        {Qt::Key_PageDown, 10, 12}, {Qt::Key_PageUp, 10, 8},      {Qt::Key_Home, 10, 0}, {Qt::Key_End, 10, 255},
        {Qt::Key_Up, 0, 0},         {Qt::Key_PageDown, 254, 255},
    };
    for (const Case& c : cases) {
        bar.SetPosition(c.from);
        // Cleared after SetPosition, since moving to the starting value may itself raise Change.
        positionsSeen.clear();
        QTest::keyClick(&bar, c.key);
        EXPECT_EQ(bar.Position(), c.to) << c.key << " from " << c.from;
        // A user action always notifies, also when it leaves the position.
        EXPECT_EQ(positionsSeen, std::vector<int>{c.to}) << c.key << " from " << c.from;
    }
}

TEST_F(TrackBarFixture, TopIsPositionZeroAndTrackClickPagesTowardsTheClick)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bar.SetPosition(0);
    const QRect top = HandleRect(bar);
    EXPECT_EQ(top.height(), 20); // thumb length
    bar.SetPosition(255);
    const QRect bottom = HandleRect(bar);
    EXPECT_LT(top.center().y(), bottom.center().y());

    bar.SetPosition(100);
    const QRect handle = HandleRect(bar);
    positionsSeen.clear();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(handle.center().x(), handle.bottom() + 30));
    EXPECT_EQ(bar.Position(), 102);
    // Reuses the rectangle taken at position 100. The handle has since moved by 2 of 255 steps,
    // about two pixels, so a point 30 pixels above the old top is still above it and pages back
    // from 102 to 100.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(handle.center().x(), qMax(1, handle.top() - 30)));
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(positionsSeen, (std::vector<int>{102, 100}));
    // Tests only the Tab bit, so other ways of taking focus are left open.
    EXPECT_EQ(bar.focusPolicy() & Qt::TabFocus, 0);
}

TEST(ControlsWidget, PanelReportsEverySizeChange)
{
    QWidget window;
    TPanel panel(&window);
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int resized = 0;
    // Connected after the window is exposed, so resize events from showing it are not counted.
    QObject::connect(&panel, &TPanel::Resized, [&] { ++resized; });
    panel.setGeometry(0, 0, 100, 100);
    panel.resize(120, 100);
    panel.resize(120, 101);
    panel.resize(120, 101); // same size: no event
    EXPECT_EQ(resized, 3);
}

namespace {

// A bare window with key preview, a focused slider and a child native window
// standing in for the GL view.
struct KeyPreviewFixture : testing::Test {
    KeyPreviewFixture()
    {
        form.resize(300, 300);
        bar.setGeometry(10, 10, 22, 255);
        bar.SetMax(255);
        bar.SetPageSize(2);
        // The key is recorded before it may be zeroed, so seen holds the original code even when
        // the key is swallowed.
        form.OnKeyDown = [this](QObject*, std::uint16_t& key, TShiftState shift) {
            seen.push_back({true, key, shift});
            if (swallow)
                key = 0;
        };
        form.OnKeyUp = [this](QObject*, std::uint16_t& key, TShiftState shift) { seen.push_back({false, key, shift}); };
        form.show();
        // EXPECT, not ASSERT: the fatal form returns from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        bar.setFocus();
    }
    struct Seen {
        bool down;
        int key;
        TShiftState shift;
        bool operator==(const Seen&) const = default;
    };
    TForm form;
    TTrackBar bar{&form};
    std::vector<Seen> seen;
    bool swallow = false;
};

} // namespace

TEST_F(KeyPreviewFixture, KeysReachTheWindowFirstThenTheFocusedControl)
{
    // Sent to the native window, not to the bar, so the event passes the form's preview before it
    // reaches the focused control.
    QTest::keyPress(form.windowHandle(), Qt::Key_Down);
    QTest::keyRelease(form.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(seen, (std::vector<Seen>{{true, 40, 0}, {false, 40, 0}}));
    // This fixture sets no line size, so the move from 0 to 1 relies on the control's default
    // step.
    EXPECT_EQ(bar.Position(), 1);

    seen.clear();
    QTest::keyPress(form.windowHandle(), Qt::Key_PageDown);
    EXPECT_EQ(bar.Position(), 3);
    EXPECT_EQ(seen.size(), 1u);

    // A handler that clears the key keeps it from the control.
    swallow = true;
    QTest::keyPress(form.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(bar.Position(), 3);
}

TEST_F(KeyPreviewFixture, LetterCodesIgnoreShiftCapsAndAlt)
{
    // Four presses without releases, so four entries remain once the modifier keys are filtered
    // out; the code is 87 each time and only the shift state differs.
    QTest::keyPress(form.windowHandle(), Qt::Key_W, Qt::NoModifier);    // "w"
    QTest::keyPress(form.windowHandle(), Qt::Key_W, Qt::ShiftModifier); // "W"
    QTest::keyPress(form.windowHandle(), Qt::Key_W, Qt::AltModifier);
    QTest::keyPress(form.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // The modifier keys themselves come through too; keep the letter's events.
    std::erase_if(seen, [](const Seen& s) { return s.key != 87; });
    EXPECT_EQ(seen,
              (std::vector<Seen>{{true, VK_W, 0}, {true, VK_W, ssShift}, {true, VK_W, ssAlt}, {true, VK_W, ssCtrl}}));
}

TEST_F(KeyPreviewFixture, AutoRepeatNeverLooksLikeARelease)
{
    QTest::keyPress(form.windowHandle(), Qt::Key_W);
    // The last argument marks the event as auto-repeat. Of the five events sent, four are presses
    // or repeats and one is the real release; the repeat's release is the one that must not be
    // reported, leaving three entries.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"), true);
    QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QStringLiteral("w"), true);
    QCoreApplication::sendEvent(form.windowHandle(), &repeatRelease);
    QCoreApplication::sendEvent(form.windowHandle(), &repeatPress);
    QTest::keyRelease(form.windowHandle(), Qt::Key_W);
    EXPECT_EQ(seen, (std::vector<Seen>{{true, VK_W, 0}, {true, VK_W, 0}, {false, VK_W, 0}}));
}

TEST_F(KeyPreviewFixture, KeysOfAChildNativeWindowArePreviewedButNotThoseOfDialogs)
{
    // Owned by the form's native window through the QObject parent, so it needs no delete here.
    auto* child = new QWindow(form.windowHandle());
    child->setGeometry(50, 50, 50, 50);
    child->show();
    QTest::keyPress(child, Qt::Key_D);
    EXPECT_EQ(seen, (std::vector<Seen>{{true, VK_D, 0}}));

    seen.clear();
    // Although the form is its parent, the dialog is a window of its own: its keys skip the
    // preview and go straight to the line edit.
    QDialog dialog(&form);
    QLineEdit edit(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    edit.setFocus();
    QTest::keyClick(dialog.windowHandle(), Qt::Key_W);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(edit.text(), QStringLiteral("w"));
}

TEST(ControlsWidget, ReturnEnterAndSpacePressTheFocusedButtonAndClickOnRelease)
{
    QWidget window;
    TButton button(QStringLiteral("Save"), &window);
    button.setFocusPolicy(Qt::StrongFocus);
    button.setAutoDefault(false); // as in the main window: not a dialog's default button
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus takes effect only in an active window, so activation is awaited before
    // setFocus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button.setFocus();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Space, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        clicks = 0;
        QTest::keyPress(&button, c.key, c.modifiers);
        EXPECT_TRUE(button.isDown()) << c.key;
        // A held key repeats; only letting it go clicks, and only once.
        for (int i = 0; i < 3; ++i) {
            // A repeat is sent as a release followed by a press. If the button took these releases
            // for real ones, it would have clicked three times before the key was let go.
            QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), true);
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
            QCoreApplication::sendEvent(&button, &release);
            QCoreApplication::sendEvent(&button, &press);
        }
        EXPECT_EQ(clicks, 0) << c.key;
        QTest::keyRelease(&button, c.key, c.modifiers);
        EXPECT_EQ(clicks, 1) << c.key;
        EXPECT_FALSE(button.isDown()) << c.key;
    }
    clicks = 0;
    QTest::keyClick(&button, Qt::Key_A);
    EXPECT_EQ(clicks, 0);
}

TEST(ControlsWidget, ShowHandlerRunsOnceAndCloseActionCanKeepTheWindow)
{
    TForm form;
    int shown = 0;
    // Captured by reference, so changing it later changes the handler's answer: caNone refuses the
    // close, caHide lets it through.
    TCloseAction next = caNone;
    form.OnShow = [&](QObject* sender) {
        EXPECT_EQ(sender, &form);
        ++shown;
    };
    form.OnClose = [&](QObject*, TCloseAction& action) {
        EXPECT_EQ(action, caHide);
        action = next;
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Minimising, restoring, hiding and showing again must not run OnShow a second time.
    form.showMinimized();
    form.showNormal();
    form.hide();
    form.show();
    EXPECT_EQ(shown, 1);

    // close() returns false when the close was refused, and the window then stays visible.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    next = caHide;
    EXPECT_TRUE(form.close());
}

TEST(ControlsWidget, AnErrorInAHandlerIsShownOnceAndTheLoopGoesOn)
{
    // Created before the event loop runs, so it is already in place when the first error box
    // opens.
    TModalWatcher watcher;
    int after = 0;
    // Nothing is thrown yet: the timers fire only once qWaitFor below runs the loop, and Dispatch
    // catches the exception there.
    QTimer::singleShot(0, [] { Dispatch([] { throw std::runtime_error("Stream write error"); }); });
    QTimer::singleShot(0, [] { Dispatch([] { throw 42; }); }); // not an error object: empty message
    // Fires after both errors are due; its counter reaching 1 shows the loop still delivers
    // timers.
    QTimer::singleShot(50, [&] { ++after; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return after == 1; }, 5000));
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.Texts.size() == 2; }, 5000));
    EXPECT_EQ(watcher.Texts.size(), 2);
    // The second error comes up while the first box is still open: boxes run
    // nested event loops.
    QStringList texts = watcher.Texts;
    // Sorted because the boxes overlap and their order is not part of the check; the empty text
    // sorts first. The other text gains a full stop that the thrown message lacks.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QString(), QStringLiteral("Stream write error.")}));
    EXPECT_EQ(watcher.Icons, 2);
}
