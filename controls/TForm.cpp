#include "controls/TForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QWindow>

#include "controls/Dispatch.h"

TForm::TForm(QWidget* Parent) : QWidget(Parent)
{
    // Key events reach a native window first and only then the focused
    // widget; watching at the window level sees each key exactly once.
    QCoreApplication::instance()->installEventFilter(this);
}

TForm::~TForm()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TForm::OwnsWindow(const QWindow* Window) const
{
    const QWindow* own = windowHandle();
    for (const QWindow* w = Window; w && own; w = w->parent())
        if (w == own)
            return true;
    return false;
}

void TForm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // Restoring from minimised shows the window again; the handler is for the
    // first time only.
    if (FShown)
        return;
    FShown = true;
    Dispatch([this] {
        if (OnShow)
            OnShow(this);
    });
}

void TForm::closeEvent(QCloseEvent* Event)
{
    TCloseAction action = caHide;
    Dispatch([&] {
        if (OnClose)
            OnClose(this, action);
    });
    if (action == caNone)
        Event->ignore();
    else
        Event->accept();
}

bool TForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (Watched->isWidgetType())
        return false; // the same key again, on its way to the focused widget
    const QWindow* window = qobject_cast<QWindow*>(Watched);
    if (!window || !OwnsWindow(window))
        return false;

    auto* keyEvent = static_cast<QKeyEvent*>(Event);
    std::uint16_t key = VirtualKeyCode(keyEvent->key());
    const TShiftState shift = ShiftStateFromModifiers(keyEvent->modifiers());
    if (type == QEvent::KeyPress) {
        Dispatch([&] {
            if (OnKeyDown)
                OnKeyDown(this, key, shift);
        });
    } else {
        if (keyEvent->isAutoRepeat())
            return false;
        Dispatch([&] {
            if (OnKeyUp)
                OnKeyUp(this, key, shift);
        });
    }
    return key == 0;
}
