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

struct THeldMessage {
    QtMsgType Type;
    QByteArray File, Function, Category;
    int Line;
    QString Text;
};

std::mutex HeldLock;
QList<THeldMessage> Held;
QtMessageHandler Previous = nullptr;

bool DisplayReachable()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

[[noreturn]] void FailStart(const QString& QtReason)
{
    const QByteArray display = qgetenv("DISPLAY");
    QByteArray line = "material-settings: ";
    if (!DisplayReachable()) {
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

void HoldMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text)
{
    if (Type == QtFatalMsg)
        FailStart(Text);
    const std::lock_guard lock(HeldLock);
    Held.append({Type, Context.file, Context.function, Context.category, Context.line, Text});
}

} // namespace

TPlatformStartGuard::TPlatformStartGuard()
{
    Previous = qInstallMessageHandler(HoldMessage);
}

TPlatformStartGuard::~TPlatformStartGuard()
{
    qInstallMessageHandler(Previous);
    QList<THeldMessage> messages;
    {
        const std::lock_guard lock(HeldLock);
        messages.swap(Held);
    }
    for (const THeldMessage& m : messages) {
        const QMessageLogContext context(m.File.constData(), m.Line, m.Function.constData(), m.Category.constData());
        Previous(m.Type, context, m.Text);
    }
}
