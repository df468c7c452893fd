/*
 * Runs the real program against a private Xvfb, takes that server away and checks how the program
 * ends. XServer owns the server process, XClient watches the same display to find the program's
 * windows and click in them, and waitFor polls for each state with a time limit. For every case
 * the order is fixed: server, observer, program, wait for its window, kill the server, collect the
 * exit status. The program's error output goes to a file, and only what is added after the kill is
 * compared.
 */
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The real program on an X server of the test's own, and the server killed
// under it: the program must end with status 1 and one line, never a crash.

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Compared as a whole, newline included, so any further output after the kill fails the test.
const char* const LostLine = "material-settings: lost the connection to the display\n";

// An Xvfb that lives until Kill or the end of the test.
class XServer {
public:
    // Xvfb chooses a free display number itself and writes it to the pipe once it is ready.
    // Reading that line therefore yields the name and also waits for the start. If anything fails
    // the name stays empty, which callers must check.
    XServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            // Ends the server with the test process, even when that one dies without running
            // destructors.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit skips the exit handlers and buffers copied from
            // the test process, and the closed pipe gives the parent an empty name.
            _exit(127);
        }
        // Without this the parent would hold a write end itself, and the read below would never
        // see the end of the pipe if Xvfb died early.
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            name += c;
        close(fds[0]);
        // A reply of "7" becomes ":7".
        name = name.empty() ? std::string() : ":" + name;
    }
    ~XServer() { kill(SIGKILL); }

    const std::string& displayName() const { return name; }

    void kill(int signal)
    {
        // The guard matters: the system call with -1 would signal every process it is allowed to
        // reach. Since pid goes back to -1 below, the destructor does nothing after an explicit
        // kill.
        if (pid <= 0)
            return;
        ::kill(pid, signal);
        // Waits until the server has really gone and reaps it, so after SIGTERM too the display is
        // down on return.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    std::string name;
};

// The test's own view of the display: the program's windows, and clicks.
class XClient {
public:
    explicit XClient(const std::string& display) : connection(xcb_connect(display.c_str(), nullptr))
    {
        // xcb_connect returns an object even on failure. In that case root stays 0 and isOpen
        // reports it.
        if (xcb_connection_has_error(connection))
            return;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        netWmPid = atom("_NET_WM_PID");
        netWmName = atom("_NET_WM_NAME");
        utf8 = atom("UTF8_STRING");
    }
    ~XClient() { xcb_disconnect(connection); }

    bool isOpen() const { return root != 0; }

    // Titles and windows of program's mapped top-levels.
    std::vector<std::pair<std::string, xcb_window_t>> visibleWindowsOf(pid_t program)
    {
        // The program's windows are looked up among the root's direct children, which is where
        // top-levels are when no window manager puts frames around them. Windows can vanish
        // between two requests, so an empty reply just skips that one.
        std::vector<std::pair<std::string, xcb_window_t>> found;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), free);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]),
                                                nullptr),
                free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const std::string pid = property(children[i], netWmPid, XCB_ATOM_CARDINAL);
            uint32_t value = 0;
            // The process id is a single 32-bit value. A window without the property yields an
            // empty string and is passed over.
            if (pid.size() != sizeof value)
                continue;
            std::memcpy(&value, pid.data(), sizeof value);
            if (value != static_cast<uint32_t>(program))
                continue;
            found.emplace_back(property(children[i], netWmName, utf8), children[i]);
        }
        return found;
    }

    // A left click at x, y of window, through the server's own input.
    void click(xcb_window_t window, int x, int y)
    {
        // The fake motion needs root coordinates, so the point is translated first. If the window
        // has gone, no click is sent.
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
            xcb_translate_coordinates_reply(
                connection,
                xcb_translate_coordinates(connection, window, root, static_cast<int16_t>(x), static_cast<int16_t>(y)),
                nullptr),
            free);
        if (!at)
            return;
        // Motion comes first because the button events act wherever the pointer is.
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, at->dst_x, at->dst_y, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // No reply is awaited, so the requests would otherwise stay in XCB's buffer.
        xcb_flush(connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create an unknown atom. This client connects before the program
        // starts, when the names may not exist yet.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
                                  nullptr),
            free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        // Reads at most 1024 units of four bytes. A missing property or another type gives an
        // empty string.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr),
            free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* connection;
    xcb_window_t root = 0;
    xcb_atom_t netWmPid = 0, netWmName = 0, utf8 = 0;
};

// A file that cannot be opened reads as empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    // The condition is tested before the clock, so it runs at least once and once more after the
    // last sleep. It is not called again after it has held, which the waitpid condition below
    // needs, as a process can be reaped only once.
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

} // namespace

// Idle, with the save dialog open (its own event loop), with an error box
// open; the server killed outright or told to end as at a log-out. In the
// sanitizer build a leak report or any other report would show in the
// output and the status.
TEST(DisplayLoss, EndsWithOneLineAndStatusOne)
{
    enum class Open { Nothing, SaveDialog, ErrorBox };
    const struct {
        const char* what;
        Open open;
        // Sent to the server, not to the program.
        int signal;
    } cases[] = {
        {"idle, server killed", Open::Nothing, SIGKILL},
        {"idle, server ended", Open::Nothing, SIGTERM},
        {"save dialog open", Open::SaveDialog, SIGKILL},
        {"error box open", Open::ErrorBox, SIGKILL},
    };
    char folderTemplate[] = "/tmp/display-loss-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string errors = folder + "/stderr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the client, so the client is destroyed first. Each case gets a fresh
        // server.
        XServer server;
        ASSERT_FALSE(server.displayName().empty()) << "Xvfb did not start";
        XClient display(server.displayName());
        ASSERT_TRUE(display.isOpen());

        const pid_t program = fork();
        if (program == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Truncating gives each case an empty file.
            const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDERR_FILENO);
            setenv("DISPLAY", server.displayName().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // else Qt warns about it first
            setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
            setenv("LSAN_OPTIONS", "suppressions=" SANITIZER_SUPPRESSIONS, 1);
            if (c.open == Open::ErrorBox)
                setenv("QT_XCB_GL_INTEGRATION", "none", 1); // the view cannot be made: a box at start
            execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(program, 0);

        const char* const expected = c.open == Open::ErrorBox ? "material-settings" : "Material settings test";
        xcb_window_t main = XCB_NONE;
        const bool shown = waitFor(
            [&] {
                for (const auto& [title, window] : display.visibleWindowsOf(program))
                    if (title == expected)
                        main = window;
                return main != XCB_NONE;
            },
            30s);
        // Not fatal, so that the program is still ended and reaped below.
        EXPECT_TRUE(shown) << "no window \"" << expected << "\"";
        if (shown && c.open == Open::SaveDialog) {
            std::this_thread::sleep_for(300ms); // let it take input
            // The middle of the save button in the design layout: 666 + 159 = 825 and 648 + 12 =
            // 660.
            display.click(main, 666 + 318 / 2, 648 + 12);
            EXPECT_TRUE(waitFor(
                [&] {
                    for (const auto& [title, window] : display.visibleWindowsOf(program))
                        if (title == "Save material parameters")
                            return true;
                    return false;
                },
                20s))
                << "the save dialog did not open";
        }
        std::this_thread::sleep_for(500ms); // some ticks
        // Taken before the kill, so earlier warnings are left out of the comparison.
        const size_t before = readFile(errors).size();
        server.kill(c.signal);

        int status = 0;
        const bool ended = waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 20s);
        // A hanging program is killed and reaped before the fatal check, which would leave the
        // function.
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_FALSE(WIFSIGNALED(status))
            << "ended by signal " << WTERMSIG(status) << (WCOREDUMP(status) ? ", core dumped" : "");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
        EXPECT_EQ(readFile(errors).substr(before), LostLine);
    }
    // The file goes first, because rmdir removes only an empty folder.
    unlink(errors.c_str());
    rmdir(folder.c_str());
}
