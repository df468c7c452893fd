#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <vector>

#include "controls/TForm.h"

// Run where the window system cannot send a held key as presses only (Qt's
// offscreen platform has no X server): the window pairs each release with a
// press of the same key at the same time itself.
namespace {

void Send(QWindow* Window, QEvent::Type Type, std::uint64_t Time)
{
    QKeyEvent event(Type, Qt::Key_D, Qt::NoModifier, 40, 'd', 0, QStringLiteral("d"));
    event.setTimestamp(Time);
    QCoreApplication::sendEvent(Window, &event);
}

} // namespace

TEST(ReleaseWait, ARepeatsReleaseNeverReachesTheHandlerARealOneDoesSoon)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    TForm form;
    std::vector<int> downs, ups;
    form.OnKeyDown = [&](QObject*, std::uint16_t& key, TShiftState) { downs.push_back(key); };
    form.OnKeyUp = [&](QObject*, std::uint16_t& key, TShiftState) { ups.push_back(key); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();

    Send(window, QEvent::KeyPress, 1000);
    for (std::uint64_t t = 1500; t < 1600; t += 30) { // auto-repeat, the press right behind
        Send(window, QEvent::KeyRelease, t);
        Send(window, QEvent::KeyPress, t);
    }
    Send(window, QEvent::KeyRelease, 1700);
    QCoreApplication::processEvents(); // the repeat's press comes a loop later: the release waits
    Send(window, QEvent::KeyPress, 1700);
    QTest::qWait(100);
    EXPECT_TRUE(ups.empty());
    EXPECT_EQ(downs.size(), 6u);

    Send(window, QEvent::KeyRelease, 2000); // let go for real
    EXPECT_TRUE(ups.empty());
    QTest::qWait(100);
    EXPECT_EQ(ups, std::vector<int>{'D'});
}
