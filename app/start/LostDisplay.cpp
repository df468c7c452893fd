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

std::atomic<xcb_connection_t*> watched{nullptr};
std::atomic<bool> armed{false};
QtMessageHandler previous = nullptr;

[[noreturn]] void endLostDisplay()
{
    static const char line[] = "material-settings: lost the connection to the display\n";
    // write(), not stdio: this may run inside Xlib's error handler, on any
    // thread, with stdio's lock held elsewhere.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    // No exit handlers, no static destructors, no leak check: the process
    // ends as it stands.
    _exit(1);
}

bool connectionBroken()
{
    xcb_connection_t* connection = watched.load();
    return connection && xcb_connection_has_error(connection) != 0;
}

void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Both of Qt's reports ("The X11 connection broke: ..." from Xlib's
    // handler, "... Did the X11 server die?" from the event loop) start
    // alike; the connection's own state covers a wording that differs.
    if (armed && (text.startsWith(QLatin1String("The X11 connection broke")) || connectionBroken()))
        endLostDisplay();
    if (previous)
        previous(type, context, text);
}

// For a way out that printed no message: exit() from inside the event loop
// with the connection broken. Runs before the destructors of everything
// built before the guard.
void atExit()
{
    if (armed && connectionBroken())
        endLostDisplay();
}

} // namespace

LostDisplayGuard::LostDisplayGuard(xcb_connection_t* connection)
{
    watched = connection;
    previous = qInstallMessageHandler(watchMessages);
    static const bool registered = std::atexit(atExit) == 0;
    (void)registered;
    armed = true;
}

LostDisplayGuard::~LostDisplayGuard()
{
    // Qt is about to close the connection itself.
    armed = false;
    qInstallMessageHandler(previous);
    watched = nullptr;
}
