#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "tests/support/XcbKeycode.h"

// The real program, started as a user starts it, watched from outside on
// the test's X display: which top-level windows it shows, and how it ends.

namespace {

const QString MainTitle = QStringLiteral("Material settings test");
// The error box has no title of its own: the toolkit shows the program's name.
const QString BoxTitle = QStringLiteral("material-settings");

struct TTopLevel {
    xcb_window_t id;
    QString title;
};

// Top-level windows of one process, through the X protocol.
class TXDisplay {
public:
    TXDisplay() : FConnection(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        if (xcb_connection_has_error(FConnection.get()))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection.get())).data->root;
        WmProtocols = Atom("WM_PROTOCOLS");
        WmDeleteWindow = Atom("WM_DELETE_WINDOW");
        NetWmPid = Atom("_NET_WM_PID");
        NetWmName = Atom("_NET_WM_NAME");
        Utf8String = Atom("UTF8_STRING");
    }

    bool IsOpen() const { return FRoot != 0; }

    // The windows of Pid that are mapped on the screen, with their titles.
    std::vector<TTopLevel> VisibleWindowsOf(qint64 Pid)
    {
        std::vector<TTopLevel> found;
        xcb_connection_t* c = FConnection.get();
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, FRoot), nullptr), free);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QByteArray pid = Property(w, NetWmPid, XCB_ATOM_CARDINAL);
            if (pid.size() != 4 || *reinterpret_cast<const quint32*>(pid.constData()) != Pid)
                continue;
            found.push_back({w, QString::fromUtf8(Property(w, NetWmName, Utf8String))});
        }
        return found;
    }

    // What the close button of a window manager does.
    void Close(xcb_window_t Window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = Window;
        event.type = WmProtocols;
        event.data.data32[0] = WmDeleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection.get(), false, Window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        xcb_flush(FConnection.get());
    }

    // Return pressed and released in Window, as the keyboard would send it.
    void PressReturn(xcb_window_t Window)
    {
        xcb_connection_t* c = FConnection.get();
        const xcb_keycode_t key = ReturnKeycode();
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = FRoot;
            event.event = Window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            const uint32_t mask = type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(c, true, Window, mask, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(c);
    }

private:
    xcb_atom_t Atom(const char* Name)
    {
        xcb_connection_t* c = FConnection.get();
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(Name)), Name), nullptr), free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    QByteArray Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type)
    {
        xcb_connection_t* c = FConnection.get();
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, Window, Name, Type, 0, 1024), nullptr), free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    xcb_keycode_t ReturnKeycode() { return keycodeOf(FConnection.get(), 0xff0d); }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> FConnection;
    xcb_window_t FRoot = 0;
    xcb_atom_t WmProtocols = 0, WmDeleteWindow = 0, NetWmPid = 0, NetWmName = 0, Utf8String = 0;
};

struct TRun {
    int boxes = 0;                    // error boxes seen, each answered with Return
    bool mainBeforeBoxClosed = false; // the main window was on screen while a box was
    bool mainSeen = false;
    std::set<QString> otherTitles;
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
};

// Starts the program with Environment added, answers every error box with
// Return, waits for the main window to stand alone on the screen for a
// while, closes it, and waits for the process to end.
TRun RunProgram(const std::map<QString, QString>& Environment)
{
    TRun run;
    TXDisplay display;
    EXPECT_TRUE(display.IsOpen());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // What is watched here is how the program ends. A leak report would
    // change the exit code, so leaks are looked for only where a case asks.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    for (const auto& [name, value] : Environment)
        environment.insert(name, value);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(PROGRAM), {});
    if (!program.waitForStarted(10000)) {
        ADD_FAILURE() << "the program did not start: " << program.errorString().toStdString();
        return run;
    }

    std::map<xcb_window_t, QElapsedTimer> answered; // box, time since Return was last pressed in it
    QElapsedTimer clock, alone;
    clock.start();
    std::optional<xcb_window_t> mainWindow;
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        bool boxOpen = false;
        for (const TTopLevel& w : display.VisibleWindowsOf(program.processId())) {
            if (w.title == MainTitle) {
                mainWindow = w.id;
                run.mainSeen = true;
            } else if (w.title == BoxTitle) {
                boxOpen = true;
                const bool first = !answered.count(w.id);
                if (first) {
                    ++run.boxes;
                    QThread::msleep(200); // let it take its first input
                }
                // Again if a busy program missed the first press.
                if (first || answered[w.id].elapsed() > 2000) {
                    display.PressReturn(w.id);
                    answered[w.id].start();
                }
            } else {
                run.otherTitles.insert(w.title);
            }
        }
        if (boxOpen && mainWindow)
            run.mainBeforeBoxClosed = true;
        if (mainWindow && !boxOpen) {
            if (!alone.isValid())
                alone.start();
            if (alone.elapsed() > 1000) // no late second box
                break;
        } else {
            alone.invalidate();
        }
        program.waitForFinished(20);
    }
    if (mainWindow && program.state() == QProcess::Running)
        display.Close(*mainWindow);
    run.finished = program.state() == QProcess::NotRunning || program.waitForFinished(20000);
    if (!run.finished) {
        program.kill();
        program.waitForFinished(5000);
        return run;
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    return run;
}

} // namespace

// An error in the show sequence is shown once, before the window appears,
// and the program runs on; an error that reaches the entry point is shown
// once and ends the program with exit code 1. A close ends it with 0.
TEST(StartupProcess, ErrorsAreShownOnceAndTheExitCodeTellsHowItEnded)
{
    const struct {
        const char* what;
        std::map<QString, QString> environment;
        int boxes;
        bool window;
        int exitCode;
    } cases[] = {
        // In the sanitizer build a clean close must also leave no leak: its
        // exit status then tells a clean run from a leaking one.
        {"normal start and close",
         {{"ASAN_OPTIONS", "detect_leaks=1"}, {"LSAN_OPTIONS", "suppressions=" SANITIZER_SUPPRESSIONS}},
         0,
         true,
         0},
        {"no usable OpenGL", {{"QT_XCB_GL_INTEGRATION", "none"}}, 1, true, 0},
        {"error while showing the window, outside any handler", {{"LD_PRELOAD", STARTUP_ERROR_SHIM}}, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRun run = RunProgram(c.environment);
        EXPECT_EQ(run.boxes, c.boxes);
        EXPECT_EQ(run.mainSeen, c.window);
        EXPECT_FALSE(run.mainBeforeBoxClosed) << "the window was on screen with the error box";
        EXPECT_TRUE(run.otherTitles.empty()) << "an unexpected window: " << run.otherTitles.begin()->toStdString();
        ASSERT_TRUE(run.finished) << "the program did not end";
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, c.exitCode);
    }
}
