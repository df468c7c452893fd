#include "app/start/SignalClose.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int ClosingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Read end, write end. Never closed: a signal during the teardown still
// only writes to the pipe.
int signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept.
void onSignal(int Number)
{
    const int saved = errno;
    const char byte = static_cast<char>(Number);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// The innermost modal window first: each one's exec() returns once control
// is back in its loop, and the handler that opened it ends as on Cancel.
void rejectModalWindows()
{
    // A popup (a menu, a completer's list) first: it takes the input.
    for (int guard = 0; guard < 16 && QApplication::activePopupWidget(); ++guard)
        QApplication::activePopupWidget()->close();
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (modal->isVisible())
            modal->hide();
    }
}

} // namespace

SignalClose::SignalClose()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalClose::signalled);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // A write that a signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (const int number : ClosingSignals)
        ::sigaction(number, &action, nullptr);
}

SignalClose::~SignalClose() = default;

void SignalClose::mainLoopStarts()
{
    QTimer::singleShot(0, this, [this] {
        mainLoopRuns = true;
        if (requested)
            closeWindows();
    });
}

void SignalClose::signalled()
{
    char buffer[64];
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    requested = true;
    rejectModalWindows();
    if (mainLoopRuns)
        QTimer::singleShot(0, this, &SignalClose::closeWindows);
}

void SignalClose::closeWindows()
{
    rejectModalWindows();
    // Inside a dialog's loop, or a handler's, the handler is still running:
    // the window closes once it has returned to the main loop.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(10, this, &SignalClose::closeWindows);
        return;
    }
    // The main window's close runs FormClose; the last one ends the loop.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    QCoreApplication::quit();
}
