/*
 * Paints a flat panel from the outside in: fill, optional one-pixel border, outer bevel, border
 * band, inner bevel, then the caption centred in what is left. The setters store a value and call
 * update(), so several changes made together normally end in one repaint. FrameWidth adds up the
 * same insets that paintEvent takes off, so the two must change together.
 */
#include "controls/TPanel.h"

#include <QPainter>
#include <QPalette>

namespace {

// Draws one bevel of Width pixels just inside Rect and returns the rect left
// inside it.
QRect DrawBevel(QPainter& painter, QRect rect, TPanel::TBevel bevel, int width, const QPalette& palette)
{
    if (bevel == TPanel::bvNone)
        return rect;
    const QColor topLeft = bevel == TPanel::bvLowered ? palette.color(QPalette::Dark) : palette.color(QPalette::Light);
    const QColor bottomRight =
        bevel == TPanel::bvLowered ? palette.color(QPalette::Light) : palette.color(QPalette::Dark);
    // Stops early once the rect is used up. A width of 2 on a 10x10 rect leaves 6x6.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        // bvSpace takes its room but draws nothing.
        if (bevel != TPanel::bvSpace) {
            painter.setPen(topLeft);
            painter.drawLine(rect.topLeft(), rect.topRight());
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
            // Drawn second, so this colour wins the two corners both pairs of lines share.
            painter.setPen(bottomRight);
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
            painter.drawLine(rect.topRight(), rect.bottomRight());
        }
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

} // namespace

// The fill colour is read from the palette once, here; bevels, border and text read it at each
// paint.
TPanel::TPanel(QWidget* Parent) : QWidget(Parent), FColor(palette().color(QPalette::Button))
{
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetBevelInner(TBevel Value)
{
    FBevelInner = Value;
    update();
}
void TPanel::SetBevelOuter(TBevel Value)
{
    FBevelOuter = Value;
    update();
}
void TPanel::SetBevelWidth(int Value)
{
    FBevelWidth = qMax(1, Value);
    update();
}
void TPanel::SetBorderWidth(int Value)
{
    FBorderWidth = qMax(0, Value);
    update();
}
void TPanel::SetBorderStyle(TBorderStyle Value)
{
    FBorderStyle = Value;
    update();
}
void TPanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}
void TPanel::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

void TPanel::SetShowHint(bool Value)
{
    FShowHint = Value;
    // Switching hints on again does not bring the old text back.
    if (!Value)
        setToolTip(QString());
}

void TPanel::SetTabStop(bool Value)
{
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TPanel::SetConstraints(int MinWidth, int MinHeight, int MaxWidth, int MaxHeight)
{
    constexpr int Unlimited = QWIDGETSIZE_MAX;
    setMinimumSize(MinWidth, MinHeight);
    setMaximumSize(MaxWidth > 0 ? MaxWidth : Unlimited, MaxHeight > 0 ? MaxHeight : Unlimited);
}

int TPanel::FrameWidth() const
{
    // With bsSingle, a border of 2 and two bevels of width 1: 2 + 1 + 1 + 1 = 5. A bvSpace bevel
    // counts too.
    int width = FBorderWidth + (FBorderStyle == bsSingle ? 1 : 0);
    if (FBevelOuter != bvNone)
        width += FBevelWidth;
    if (FBevelInner != bvNone)
        width += FBevelWidth;
    return width;
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FColor);
    QRect inner = rect();
    if (FBorderStyle == bsSingle) {
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen outlines one pixel beyond the given width and height; without the shrink
        // the right and bottom edges would be clipped.
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        inner.adjust(1, 1, -1, -1);
    }
    inner = DrawBevel(painter, inner, FBevelOuter, FBevelWidth, palette());
    inner.adjust(FBorderWidth, FBorderWidth, -FBorderWidth, -FBorderWidth);
    inner = DrawBevel(painter, inner, FBevelInner, FBevelWidth, palette());
    if (!FCaption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(inner, Qt::AlignCenter, FCaption);
    }
}

void TPanel::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    emit Resized();
}
