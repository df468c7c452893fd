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

const char* const LostLine = "material-settings: lost the connection to the display\n";

// An Xvfb that lives until Kill or the end of the test.
class TXServer {
public:
    TXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            FDisplay += c;
        close(fds[0]);
        FDisplay = FDisplay.empty() ? std::string() : ":" + FDisplay;
    }
    ~TXServer() { Kill(SIGKILL); }

    const std::string& Display() const { return FDisplay; }

    void Kill(int Signal)
    {
        if (FPid <= 0)
            return;
        kill(FPid, Signal);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

private:
    pid_t FPid = -1;
    std::string FDisplay;
};

// The test's own view of the display: the program's windows, and clicks.
class TXClient {
public:
    explicit TXClient(const std::string& Display) : FConnection(xcb_connect(Display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(FConnection))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FNetWmPid = Atom("_NET_WM_PID");
        FNetWmName = Atom("_NET_WM_NAME");
        FUtf8 = Atom("UTF8_STRING");
    }
    ~TXClient() { xcb_disconnect(FConnection); }

    bool IsOpen() const { return FRoot != 0; }

    // Titles and windows of Pid's mapped top-levels.
    std::vector<std::pair<std::string, xcb_window_t>> VisibleWindowsOf(pid_t Pid)
    {
        std::vector<std::pair<std::string, xcb_window_t>> found;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr), free);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(FConnection, xcb_get_window_attributes(FConnection, children[i]),
                                                nullptr),
                free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const std::string pid = Property(children[i], FNetWmPid, XCB_ATOM_CARDINAL);
            if (pid.size() != 4 || *reinterpret_cast<const uint32_t*>(pid.data()) != static_cast<uint32_t>(Pid))
                continue;
            found.emplace_back(Property(children[i], FNetWmName, FUtf8), children[i]);
        }
        return found;
    }

    // A left click at X, Y of Window, through the server's own input.
    void Click(xcb_window_t Window, int X, int Y)
    {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
            xcb_translate_coordinates_reply(
                FConnection,
                xcb_translate_coordinates(FConnection, Window, FRoot, static_cast<int16_t>(X), static_cast<int16_t>(Y)),
                nullptr),
            free);
        if (!at)
            return;
        xcb_test_fake_input(FConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, FRoot, at->dst_x, at->dst_y, 0);
        xcb_test_fake_input(FConnection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(FConnection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(FConnection);
    }

private:
    xcb_atom_t Atom(const char* Name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(FConnection,
                                  xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(strlen(Name)), Name), nullptr),
            free);
        return reply ? reply->atom : XCB_ATOM_NONE;
    }

    std::string Property(xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(FConnection, xcb_get_property(FConnection, 0, Window, Name, Type, 0, 1024), nullptr),
            free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    xcb_atom_t FNetWmPid = 0, FNetWmName = 0, FUtf8 = 0;
};

std::string ReadFile(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Limit)
{
    const auto end = Clock::now() + Limit;
    while (!Condition()) {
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
    enum class TOpen { Nothing, SaveDialog, ErrorBox };
    const struct {
        const char* what;
        TOpen open;
        int signal;
    } cases[] = {
        {"idle, server killed", TOpen::Nothing, SIGKILL},
        {"idle, server ended", TOpen::Nothing, SIGTERM},
        {"save dialog open", TOpen::SaveDialog, SIGKILL},
        {"error box open", TOpen::ErrorBox, SIGKILL},
    };
    char folderTemplate[] = "/tmp/display-loss-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    const std::string errors = folder + "/stderr";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TXServer server;
        ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
        TXClient display(server.Display());
        ASSERT_TRUE(display.IsOpen());

        const pid_t program = fork();
        if (program == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int out = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDERR_FILENO);
            setenv("DISPLAY", server.Display().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", folder.c_str(), 1); // else Qt warns about it first
            setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
            setenv("LSAN_OPTIONS", "suppressions=" SANITIZER_SUPPRESSIONS, 1);
            if (c.open == TOpen::ErrorBox)
                setenv("QT_XCB_GL_INTEGRATION", "none", 1); // the view cannot be made: a box at start
            execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(program, 0);

        const char* const expected = c.open == TOpen::ErrorBox ? "material-settings" : "Material settings test";
        xcb_window_t main = XCB_NONE;
        const bool shown = WaitFor(
            [&] {
                for (const auto& [title, window] : display.VisibleWindowsOf(program))
                    if (title == expected)
                        main = window;
                return main != XCB_NONE;
            },
            30s);
        EXPECT_TRUE(shown) << "no window \"" << expected << "\"";
        if (shown && c.open == TOpen::SaveDialog) {
            std::this_thread::sleep_for(300ms); // let it take input
            display.Click(main, 666 + 318 / 2, 648 + 12);
            EXPECT_TRUE(WaitFor(
                [&] {
                    for (const auto& [title, window] : display.VisibleWindowsOf(program))
                        if (title == "Save material parameters")
                            return true;
                    return false;
                },
                20s))
                << "the save dialog did not open";
        }
        std::this_thread::sleep_for(500ms); // some ticks
        const size_t before = ReadFile(errors).size();
        server.Kill(c.signal);

        int status = 0;
        const bool ended = WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 20s);
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, &status, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end";
        EXPECT_FALSE(WIFSIGNALED(status))
            << "ended by signal " << WTERMSIG(status) << (WCOREDUMP(status) ? ", core dumped" : "");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
        EXPECT_EQ(ReadFile(errors).substr(before), LostLine);
    }
    unlink(errors.c_str());
    rmdir(folder.c_str());
}
