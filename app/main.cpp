#include <QApplication>

#include <exception>

#include "Dispatch.h"
#include "Unit1.h"

int main(int argc, char* argv[])
{
    // The program takes no command line: Qt gets the program name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication Application(qtArgc, argv);
    try {
        TForm1 window;
        window.show(); // runs FormShow before the window appears
        return Application.exec();
    } catch (...) {
        // An error outside any handler ends the start-up; it is shown the same
        // way and reported as a failure.
        ShowException(ErrorMessage(std::current_exception()));
        return 1;
    }
}
