#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP close the window as its close button does, and
// the program ends with exit status 0. The handler only writes the signal's
// number to a pipe; the event loop reads it, so a write under way (a save
// runs on the GUI thread) finishes first. A modal dialog or error box open
// at the time is rejected, and the windows are closed once the main loop
// runs again. One per process, made right after the application object.
class SignalClose : public QObject {
public:
    SignalClose();
    ~SignalClose() override;
    SignalClose(const SignalClose&) = delete;
    SignalClose& operator=(const SignalClose&) = delete;

    // Called right before the main loop: from its first turn on a signal
    // closes the windows, and one that came during start-up (its error box
    // already rejected) closes them then.
    void mainLoopStarts();

private:
    void signalled();
    void closeWindows();

    QSocketNotifier* notifier = nullptr;
    bool requested = false;
    bool mainLoopRuns = false;
};
