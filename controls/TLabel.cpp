#include "controls/TLabel.h"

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
    setText(Value);
    if (FAutoSize)
        adjustSize(); // keeps the top-left corner
}

void TLabel::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    if (Value)
        adjustSize();
}
