// SIGTERM, SIGINT and SIGHUP sent to the real program, started in its own
// process and watched over the X protocol: it closes as a close of its
// window would and exits with 0, also while a dialog or an error box is
// open, and a save in progress finishes first.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/XcbKeycode.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString MainTitle = QStringLiteral("Material settings test");
const QString SaveTitle = QStringLiteral("Save material parameters");
// The error box has no title of its own: the toolkit shows the program's name.
const QString BoxTitle = QStringLiteral("material-settings");

// The file the save button writes right after a normal start.
const QByteArray ExportedFile = "#This file contains values off all material parameters\r\n"
                                "[Ambient]\r\n52\r\n52\r\n52\r\n255\r\n"
                                "[Diffuse]\r\n205\r\n205\r\n205\r\n255\r\n"
                                "[Specular]\r\n0\r\n0\r\n0\r\n255\r\n"
                                "[Shininess]\r\n0\r\n"
                                "[Emission]\r\n0\r\n0\r\n0\r\n255\r\n";

template <typename T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// Top-level windows of one process, and keys typed into them through XTest.
class XDisplay {
public:
    XDisplay() : connection(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        if (xcb_connection_has_error(connection.get()))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data->root;
        netWmPid = atom("_NET_WM_PID");
        netWmName = atom("_NET_WM_NAME");
        utf8String = atom("UTF8_STRING");
    }

    bool isOpen() const { return root != 0; }

    // The mapped window of Pid with Title, if there is one.
    std::optional<xcb_window_t> windowOf(qint64 pid, const QString& title)
    {
        xcb_connection_t* c = connection.get();
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), free);
        if (!tree)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QByteArray windowPid = property(w, netWmPid, XCB_ATOM_CARDINAL);
            if (windowPid.size() == 4 && *reinterpret_cast<const quint32*>(windowPid.constData()) == pid &&
                QString::fromUtf8(property(w, netWmName, utf8String)) == title)
                return w;
        }
        return {};
    }

    // Gives Window the keyboard and types the key with Keysym, with Control
    // held where asked.
    void type(xcb_window_t window, xcb_keysym_t keysym, bool control = false)
    {
        xcb_connection_t* c = connection.get();
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        const xcb_keycode_t key = keycode(keysym);
        const xcb_keycode_t controlKey = keycode(0xffe3); // Control_L
        if (control)
            xcb_test_fake_input(c, XCB_KEY_PRESS, controlKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        if (control)
            xcb_test_fake_input(c, XCB_KEY_RELEASE, controlKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync()
    {
        xcb_connection_t* c = connection.get();
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    xcb_atom_t atom(const char* name)
    {
        xcb_connection_t* c = connection.get();
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr), free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_connection_t* c = connection.get();
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr), free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) { return keycodeOf(connection.get(), keysym); }

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection;
    xcb_window_t root = 0;
    xcb_atom_t netWmPid = 0, netWmName = 0, utf8String = 0;
};

constexpr xcb_keysym_t Tab = 0xff09;
constexpr xcb_keysym_t Return = 0xff0d;

bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

// The process's state letter in /proc: 'T' while it is stopped.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end >= 0 && end + 2 < text.size() ? text[end + 2] : '?';
}

// The real program with a home of its own, whose documents folder is where
// the save dialog starts.
class SignalClose : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
        ASSERT_TRUE(display.isOpen());
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            ::kill(pid_t(program.processId()), SIGCONT);
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString documents(const QString& name) const { return home.filePath("Documents/" + name); }

    void start(const std::vector<std::pair<QString, QString>>& extra = {}, const QString& firstWindow = MainTitle)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        // How the program ends is what is watched; a leak report would change
        // the exit code.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        for (const auto& [name, value] : extra)
            environment.insert(name, value);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        ASSERT_TRUE(waitFor([&] { return display.windowOf(program.processId(), firstWindow).has_value(); }))
            << "no window " << firstWindow.toStdString();
        // Let it take its first input.
        QThread::msleep(300);
    }

    std::optional<xcb_window_t> mainWindow() { return display.windowOf(program.processId(), MainTitle); }

    // Tab to the save button, Return on it: the save dialog opens.
    void openSaveDialog()
    {
        display.type(*mainWindow(), Tab);
        display.type(*mainWindow(), Return);
        ASSERT_TRUE(waitFor([&] { return display.windowOf(program.processId(), SaveTitle).has_value(); }))
            << "no save dialog";
        QThread::msleep(300);
    }

    void signal(int number) { ASSERT_EQ(::kill(pid_t(program.processId()), number), 0); }

    void expectCleanExit()
    {
        ASSERT_TRUE(program.waitForFinished(20000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal";
        EXPECT_EQ(program.exitCode(), 0);
    }

    QTemporaryDir home;
    XDisplay display;
    QProcess program;
};

} // namespace

TEST_F(SignalClose, EachSignalClosesTheIdleWindow)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        ASSERT_NO_FATAL_FAILURE(start());
        signal(number);
        expectCleanExit();
    }
}

// The dialog is cancelled: nothing is written.
TEST_F(SignalClose, ClosesWithTheSaveDialogOpen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSaveDialog());
    signal(SIGTERM);
    expectCleanExit();
    EXPECT_FALSE(QFile::exists(documents("Material.txt")));
}

TEST_F(SignalClose, ClosesWithAnErrorBoxOpen)
{
    // A FIFO without a reader where the file would go: the save fails with
    // an error box (root may write any file).
    ASSERT_EQ(::mkfifo(QFile::encodeName(documents("Material.txt")).constData(), 0644), 0);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openSaveDialog());
    display.type(*display.windowOf(program.processId(), SaveTitle), Return);
    ASSERT_TRUE(waitFor([&] { return display.windowOf(program.processId(), BoxTitle).has_value(); })) << "no error box";
    signal(SIGTERM);
    expectCleanExit();
}

// Without OpenGL the view's error box comes up while the window is being
// shown, before the main loop runs: the box is cancelled, and the window
// closes once the loop runs.
TEST_F(SignalClose, ClosesWithTheStartErrorBoxOpen)
{
    ASSERT_NO_FATAL_FAILURE(start({{"QT_XCB_GL_INTEGRATION", "none"}}, BoxTitle));
    EXPECT_FALSE(mainWindow().has_value());
    signal(SIGTERM);
    expectCleanExit();
}

// The save in place (the file has a second name) is held at its first write
// by SIGSTOP; SIGTERM arrives there, and the save ends before the window
// closes.
TEST_F(SignalClose, ASaveUnderWayFinishesFirst)
{
    const QByteArray old(4096, 'x');
    {
        QFile file(documents("Material.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    ASSERT_EQ(::link(QFile::encodeName(documents("Material.txt")).constData(),
                     QFile::encodeName(documents("Other.txt")).constData()),
              0);
    ASSERT_NO_FATAL_FAILURE(start({{"LD_PRELOAD", SIGNAL_AT_WRITE_SHIM},
                                   {"SAVE_SHIM_FOLDER", home.filePath("Documents")},
                                   {"SAVE_SHIM_AT", "1"},
                                   {"SAVE_SHIM_SIGNAL", QString::number(SIGSTOP)}}));
    ASSERT_NO_FATAL_FAILURE(openSaveDialog());
    display.type(*display.windowOf(program.processId(), SaveTitle), Return);
    ASSERT_TRUE(waitFor([&] { return processState(program.processId()) == 'T'; })) << "not stopped at the write";
    EXPECT_EQ(QFile(documents("Material.txt")).size(), old.size()) << "written before the first write";
    // To the GUI thread, the one in the write: a handler that ended the
    // program there and then would cut the save short.
    ASSERT_EQ(::syscall(SYS_tgkill, pid_t(program.processId()), pid_t(program.processId()), SIGTERM), 0);
    signal(SIGCONT);
    expectCleanExit();
    for (const char* name : {"Material.txt", "Other.txt"}) {
        QFile file(documents(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), ExportedFile.toStdString()) << name;
    }
}

// Ctrl+V while another program holds the clipboard and never answers: the
// read waits on a thread of Qt's pool, which the end of the program waits
// for. Closed meanwhile, the program ends at once, not when the read gives
// up 2 s later.
TEST_F(SignalClose, ClosesAtOnceWhileAPasteWaitsForTheClipboard)
{
    QProcess owner;
    owner.start(QStringLiteral(CLIPBOARD_OWNER), {"hang"});
    const auto ownerSays = [&](const QByteArray& line) {
        return waitFor([&] {
            owner.waitForReadyRead(20);
            while (owner.canReadLine())
                if (owner.readLine() == line + "\n")
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(ownerSays("owner"));
    ASSERT_NO_FATAL_FAILURE(start());
    display.type(*mainWindow(), 0x76, true); // Ctrl+V
    ASSERT_TRUE(ownerSays("asked")) << "no read of the clipboard";
    QThread::msleep(200);
    QElapsedTimer clock;
    clock.start();
    signal(SIGTERM);
    expectCleanExit();
    const qint64 took = clock.elapsed();
    std::printf("closed while a paste waited for the clipboard: the program ended %lld ms after SIGTERM\n",
                static_cast<long long>(took));
    // The read would have held it for another 1.8 s; 0.3 s is ample for the
    // close itself, also on a loaded machine.
    EXPECT_LT(took, 1000) << "the end of the program waited for the clipboard";
    owner.terminate();
    owner.waitForFinished(5000);
}
