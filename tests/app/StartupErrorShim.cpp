// Loaded into the real program with LD_PRELOAD: the first QWidget::show()
// the program itself calls, the one in its entry point, raises an error, as
// a toolkit that cannot show the window would. Later calls go to Qt.

#include <QWidget>

#include <dlfcn.h>

#include <stdexcept>

void QWidget::show()
{
    static bool raised = false;
    if (!raised) {
        raised = true;
        throw std::runtime_error("The window cannot be shown");
    }
    using TShow = void (*)(QWidget*);
    static const auto next = reinterpret_cast<TShow>(dlsym(RTLD_NEXT, "_ZN7QWidget4showEv"));
    next(this);
}
