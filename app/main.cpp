#include <QApplication>
#include <QIcon>

#include <malloc.h>

#include <exception>
#include <optional>

#include "app/Unit1.h"
#include "app/start/FontConfigPreload.h"
#include "app/start/KeepGLDriverLoaded.h"
#include "app/start/LostDisplay.h"
#include "app/start/PlatformStart.h"
#include "app/start/SignalClose.h"
#include "controls/Dispatch.h"

int main(int argc, char* argv[])
{
    // The view's buffers are reallocated on every resize. With glibc's
    // sliding threshold they soon come from the heap instead of their own
    // mappings, and the freed space stays with the process: a window resized
    // now and then grew by megabytes an hour. A fixed threshold gives large
    // blocks back to the system when they are freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The program takes no command line: Qt gets the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    std::optional<QApplication> application;
    {
        // Without a display Qt would abort; this says so in one line instead.
        const PlatformStartGuard guard;
        FontConfigPreload fonts;
        application.emplace(qtArgc, argv);
        fonts.wait();
    }
    // SIGTERM, SIGINT and SIGHUP close the window as its close button does.
    SignalClose signalClose;
    // From here on a display that goes away ends the program in one line.
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    const LostDisplayGuard lostDisplay(x11 ? x11->connection() : nullptr);
    // Task bars and window lists show this; every size the package ships.
    QIcon icon;
    for (int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/material-settings.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    try {
        TForm1 window;
        window.show(); // runs FormShow before the window appears
        keepGlDriverLoaded();
        signalClose.mainLoopStarts();
        return application->exec();
    } catch (...) {
        // An error outside any handler ends the start-up; it is shown the same
        // way and reported as a failure.
        ShowException(ErrorMessage(std::current_exception()));
        return 1;
    }
}
