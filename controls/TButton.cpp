#include "controls/TButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "controls/ControlStyle.h"

namespace {

bool IsReturnKey(const QKeyEvent* Event)
{
    return Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
}

// The same key event as Space, so Qt's own Space handling decides: pressed
// look, no click for auto-repeats, none after the focus has moved away.
QKeyEvent AsSpace(const QKeyEvent* Event)
{
    return QKeyEvent(Event->type(), Qt::Key_Space, Event->modifiers(), QStringLiteral(" "), Event->isAutoRepeat());
}

} // namespace

void TButton::keyPressEvent(QKeyEvent* Event)
{
    if (!IsReturnKey(Event))
        return QPushButton::keyPressEvent(Event);
    QKeyEvent space = AsSpace(Event);
    QPushButton::keyPressEvent(&space);
    Event->setAccepted(space.isAccepted());
}

void TButton::keyReleaseEvent(QKeyEvent* Event)
{
    if (!IsReturnKey(Event))
        return QPushButton::keyReleaseEvent(Event);
    QKeyEvent space = AsSpace(Event);
    QPushButton::keyReleaseEvent(&space);
    Event->setAccepted(space.isAccepted());
}

void TButton::paintEvent(QPaintEvent* Event)
{
    QPushButton::paintEvent(Event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FocusColour(palette()), 2));
    painter.setBrush(Qt::NoBrush);
    // Inside the style's own edge, which it draws in its colours.
    painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 2, 2);
}
