#include "controls/TLabel.h"

#include <QAccessible>

TLabel::TLabel(QWidget* Parent) : QLabel(Parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::SetCaption(const QString& Value)
{
    if (Value == text())
        return;
    const QString before = text();
    setText(Value);
    // A named label raises nothing of its own in Qt; a reader that shows
    // its text (a value label's number) learns of the change here.
    if (!accessibleName().isEmpty() && QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, before.simplified(), Value.simplified());
        QAccessible::updateAccessibility(&event);
    }
    if (FAutoSize)
        adjustSize(); // keeps the top-left corner
}

void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    if (Value)
        adjustSize();
}
