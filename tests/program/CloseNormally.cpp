// Starts a program, waits until its main window is on the X display, closes
// it the way a window manager does (WM_DELETE_WINDOW) and exits with the
// program's own exit status. Used to check that a clean run of the sanitizer
// build ends with 0, so a leak report (exit 1) fails the test.
// Usage: CloseNormally CAPTION PROGRAM [ARGUMENTS...]

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// The sanitizer build starts slowly and checks for leaks at exit.
constexpr auto StartTimeout = 90s;
constexpr auto ExitTimeout = 90s;
// Long enough for the timer to draw frames and for the window to settle.
constexpr auto TimeShown = 1500ms;

template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name)
{
    TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(Connection, xcb_intern_atom(Connection, 0, std::uint16_t(std::strlen(Name)), Name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

// The property's bytes, or an empty string.
std::string Property(xcb_connection_t* Connection, xcb_window_t Window, xcb_atom_t Name, xcb_atom_t Type)
{
    TReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(Connection, xcb_get_property(Connection, 0, Window, Name, Type, 0, 1024), nullptr),
        &std::free);
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       std::size_t(xcb_get_property_value_length(reply.get())));
}

bool IsViewable(xcb_connection_t* Connection, xcb_window_t Window)
{
    TReply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(Connection, xcb_get_window_attributes(Connection, Window), nullptr),
        &std::free);
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// A mapped top-level window of process Pid with the caption, or none.
xcb_window_t FindWindow(xcb_connection_t* Connection, xcb_window_t Root, pid_t Pid, const std::string& Caption,
                        xcb_atom_t PidAtom)
{
    TReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), nullptr), &std::free);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        const std::string pid = Property(Connection, w, PidAtom, XCB_ATOM_CARDINAL);
        std::uint32_t owner = 0;
        if (pid.size() != sizeof owner)
            continue;
        std::memcpy(&owner, pid.data(), sizeof owner);
        if (pid_t(owner) == Pid && Property(Connection, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY) == Caption
            && IsViewable(Connection, w))
            return w;
    }
    return XCB_WINDOW_NONE;
}

// What a window manager sends when the user closes the window.
void SendDeleteWindow(xcb_connection_t* Connection, xcb_window_t Window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = Window;
    event.type = Atom(Connection, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(Connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(Connection);
}

// Waits for the child; -1 when it is still running at the deadline.
int WaitForExit(pid_t Pid, TClock::time_point Deadline, int& Status)
{
    while (TClock::now() < Deadline) {
        const pid_t done = waitpid(Pid, &Status, WNOHANG);
        if (done == Pid)
            return 0;
        if (done < 0)
            return -1;
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

int Report(int Status)
{
    if (WIFEXITED(Status)) {
        std::printf("CloseNormally: exit code %d\n", WEXITSTATUS(Status));
        return WEXITSTATUS(Status) == 0 ? 0 : 1;
    }
    std::printf("CloseNormally: ended by signal %d\n", WIFSIGNALED(Status) ? WTERMSIG(Status) : -1);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: CloseNormally CAPTION PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::string caption = argv[1];
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "CloseNormally: cannot connect to the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");

    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        std::perror("CloseNormally: exec");
        _exit(127);
    }
    if (child < 0) {
        std::perror("CloseNormally: fork");
        return 2;
    }

    int status = 0;
    const auto startDeadline = TClock::now() + StartTimeout;
    xcb_window_t window = XCB_WINDOW_NONE;
    while (window == XCB_WINDOW_NONE) {
        if (waitpid(child, &status, WNOHANG) == child) {
            std::printf("CloseNormally: the program ended before its window was shown\n");
            Report(status);
            return 1;
        }
        if (TClock::now() > startDeadline) {
            std::printf("CloseNormally: no window \"%s\" after %lld s\n", caption.c_str(),
                        static_cast<long long>(std::chrono::seconds(StartTimeout).count()));
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return 1;
        }
        std::this_thread::sleep_for(50ms);
        window = FindWindow(connection, root, child, caption, pidAtom);
    }

    std::this_thread::sleep_for(TimeShown);
    SendDeleteWindow(connection, window);
    if (WaitForExit(child, TClock::now() + ExitTimeout, status) != 0) {
        std::printf("CloseNormally: still running %lld s after the close\n",
                    static_cast<long long>(std::chrono::seconds(ExitTimeout).count()));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return 1;
    }
    xcb_disconnect(connection);
    return Report(status);
}
