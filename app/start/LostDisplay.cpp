#include "app/start/LostDisplay.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<xcb_connection_t*> Watched{nullptr};
std::atomic<bool> Armed{false};
QtMessageHandler Previous = nullptr;

[[noreturn]] void EndLostDisplay()
{
    static const char Line[] = "material-settings: lost the connection to the display\n";
    // write(), not stdio: this may run inside Xlib's error handler, on any
    // thread, with stdio's lock held elsewhere.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, Line, sizeof Line - 1);
    // No exit handlers, no static destructors, no leak check: the process
    // ends as it stands.
    _exit(1);
}

bool ConnectionBroken()
{
    xcb_connection_t* connection = Watched.load();
    return connection && xcb_connection_has_error(connection) != 0;
}

void WatchMessages(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    // Both of Qt's reports ("The X11 connection broke: ..." from Xlib's
    // handler, "... Did the X11 server die?" from the event loop) start
    // alike; the connection's own state covers a wording that differs.
    if (Armed && (Text.startsWith(QLatin1String("The X11 connection broke")) || ConnectionBroken()))
        EndLostDisplay();
    if (Previous)
        Previous(Type, Context, Text);
}

// For a way out that printed no message: exit() from inside the event loop
// with the connection broken. Runs before the destructors of everything
// built before the guard.
void AtExit()
{
    if (Armed && ConnectionBroken())
        EndLostDisplay();
}

} // namespace

TLostDisplayGuard::TLostDisplayGuard(xcb_connection_t* Connection)
{
    Watched = Connection;
    Previous = qInstallMessageHandler(WatchMessages);
    static const bool registered = std::atexit(AtExit) == 0;
    (void)registered;
    Armed = true;
}

TLostDisplayGuard::~TLostDisplayGuard()
{
    // Qt is about to close the connection itself.
    Armed = false;
    qInstallMessageHandler(Previous);
    Watched = nullptr;
}
