/*
 * Swaps in a message handler that queues Qt's messages under a lock while the platform starts. A
 * fatal message does not return to Qt: the handler probes the display, prints one line and exits
 * with status 1. Otherwise the guard's destructor restores the earlier handler and replays the
 * queue to it in order.
 */
#include "app/start/PlatformStart.h"

#include <QByteArray>
#include <QList>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace {

struct HeldMessage {
    QtMsgType Type;
    // Deep copies, since the pointers in Qt's message context need not outlive the handler call.
    QByteArray File, Function, Category;
    int Line;
    QString Text;
};

std::mutex HeldLock;
QList<HeldMessage> Held;
QtMessageHandler Previous = nullptr;

bool displayReachable()
{
    // A null name means the one in DISPLAY. xcb_connect never returns null, so even a failed
    // connection is tested and then disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

[[noreturn]] void failStart(const QString& QtReason)
{
    const QByteArray display = qgetenv("DISPLAY");
    QByteArray line = "material-settings: ";
    if (!displayReachable()) {
        line += display.isEmpty() ? QByteArray("cannot connect to the display (DISPLAY is not set)")
                                  : "cannot connect to the display \"" + display + "\"";
    } else {
        // A display is there; Qt's own first line tells what else failed.
        line += QtReason.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
    }
    line += '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
    // Nothing of Qt is in a state to be torn down.
    _exit(1);
}

void holdMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Type == QtFatalMsg)
        failStart(Text);
    const std::lock_guard lock(HeldLock);
    Held.append({Type, Context.file, Context.function, Context.category, Context.line, Text});
}

} // namespace

PlatformStartGuard::PlatformStartGuard()
{
    Previous = qInstallMessageHandler(holdMessage);
}

PlatformStartGuard::~PlatformStartGuard()
{
    // Restored before the replay, so that anything logged meanwhile goes straight to that handler
    // and not into Held.
    qInstallMessageHandler(Previous);
    QList<HeldMessage> messages;
    {
        const std::lock_guard lock(HeldLock);
        messages.swap(Held);
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext context(m.File.constData(), m.Line, m.Function.constData(), m.Category.constData());
        Previous(m.Type, context, m.Text);
    }
}
