#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <xcb/xtest.h>

#include "controls/XcbXkb.h"

#include <vector>

#include "controls/TForm.h"

// Real keys through the X server (XTest) on this test's own Xvfb, with the
// layouts set as a user would (setxkbmap).
namespace {

xcb_connection_t* Connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

void FakeKey(std::uint8_t Type, std::uint8_t XKeyCode)
{
    xcb_test_fake_input(Connection(), Type, XKeyCode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(Connection());
}

// Key events as the X server sends them to this program.
struct TNativeKeys : QAbstractNativeEventFilter {
    TNativeKeys() { QAbstractEventDispatcher::instance()->installNativeEventFilter(this); }
    ~TNativeKeys() override { QAbstractEventDispatcher::instance()->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray&, void* Message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS)
            ++Presses;
        else if (type == XCB_KEY_RELEASE)
            ++Releases;
        return false;
    }
    int Presses = 0;
    int Releases = 0;
};

struct XKeyboardFixture : testing::Test {
    XKeyboardFixture()
    {
        form.resize(200, 200);
        form.OnKeyDown = [this](QObject*, std::uint16_t& key, TShiftState) { downs.push_back(key); };
        form.OnKeyUp = [this](QObject*, std::uint16_t& key, TShiftState) { ups.push_back(key); };
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // The server's keyboard follows the device typed on last, and
        // setxkbmap changes that one: type on the XTest device first, or its
        // first key brings back the layout it had.
        FakeKey(XCB_KEY_PRESS, ShiftKey);
        FakeKey(XCB_KEY_RELEASE, ShiftKey);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ups.size() == 1; }, 5000));
        downs.clear();
        ups.clear();
    }
    static constexpr std::uint8_t ShiftKey = 50;
    ~XKeyboardFixture() override { SetLayout(QStringLiteral("us")); }

    // The layouts as setxkbmap sets them, with Group the one in use, as if
    // the user had switched to it.
    static void SetLayout(const QString& Layout, const QString& Variant = {}, std::uint8_t Group = 0)
    {
        QStringList arguments{QStringLiteral("-layout"), Layout};
        if (!Variant.isEmpty())
            arguments << QStringLiteral("-variant") << Variant;
        ASSERT_EQ(QProcess::execute(QStringLiteral("setxkbmap"), arguments), 0) << Layout.toStdString();
        xcb_xkb_latch_lock_state(Connection(), XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, Group, 0, 0, 0);
        xcb_flush(Connection());
    }

    // The code the window's key-down handler gets for one press of a key.
    int CodeOf(std::uint8_t XKeyCode)
    {
        downs.clear();
        ups.clear();
        FakeKey(XCB_KEY_PRESS, XKeyCode);
        FakeKey(XCB_KEY_RELEASE, XKeyCode);
        if (!QTest::qWaitFor([&] { return !ups.empty(); }, 5000))
            return -1;
        return downs.size() == 1 ? downs[0] : -2;
    }

    TForm form;
    std::vector<int> downs, ups;
};

} // namespace

TEST_F(XKeyboardFixture, TurningKeysHaveTheirLettersOnEveryLayoutAndLatinLayoutsKeepThePrintedLetter)
{
    // X key codes of the US places: Q 24, W 25, Y 29, A 38, S 39, D 40,
    // comma 59.
    struct Case {
        const char* layout;
        const char* variant;
        std::uint8_t group;
        std::uint8_t xKey;
        int code;
    } cases[] = {
        {"us", "", 0, 25, 'W'},
        {"ru", "", 0, 25, 'W'},
        {"ru", "", 0, 39, 'S'},
        {"ru", "", 0, 38, 'A'},
        {"ru", "", 0, 40, 'D'},
        {"gr", "", 0, 25, 'W'},
        {"il", "", 0, 25, 'W'}, // an apostrophe on that key
        // The letter of the first Latin group, not the US place.
        {"ru,fr", "", 0, 24, 'A'},
        {"fr,ru", "", 1, 24, 'A'},
        {"fr,ru", "", 0, 24, 'A'},
        {"fr", "", 0, 38, 'Q'},
        {"de", "", 0, 29, 'Z'},
        {"us", "dvorak", 0, 59, 'W'},
        {"us", "dvorak", 0, 25, 0xBC}, // the comma stays a comma
    };
    for (const Case& c : cases) {
        SetLayout(QString::fromLatin1(c.layout), QString::fromLatin1(c.variant), c.group);
        EXPECT_EQ(CodeOf(c.xKey), c.code)
            << c.layout << " " << c.variant << " group " << int(c.group) << " key " << int(c.xKey);
    }
}

TEST_F(XKeyboardFixture, AHeldKeyRepeatsAsPressesOnlyAndIsReleasedOnce)
{
    TNativeKeys native;
    FakeKey(XCB_KEY_PRESS, 40);
    // Auto-repeat starts after 150 ms, then every 30 ms: held until the
    // server has repeated it, however long a loaded machine takes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return native.Presses >= 5; }, 10000)) << "the server did not repeat the key";
    const int releasesWhileHeld = native.Releases;
    FakeKey(XCB_KEY_RELEASE, 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ups.empty(); }, 5000));

    EXPECT_GE(native.Presses, 5); // the server did repeat the key
    EXPECT_EQ(releasesWhileHeld, 0);
    EXPECT_GE(downs.size(), 5u);
    EXPECT_TRUE(std::all_of(downs.begin(), downs.end(), [](int k) { return k == 'D'; }));
    EXPECT_EQ(ups, std::vector<int>{'D'});
}
