#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QWindow;
class TForm1;

// Turning the bodies by dragging in the view with the left button: half a
// degree per logical pixel, to the right as D does (RotationZ grows), upward
// as W does (RotationX grows). Watches the view's native window, which gets
// the view's mouse events; the press grabs the mouse, so the release ends the
// drag also outside the view. A right press asks for the context menu.
class TMouseTurning : public QObject {
    Q_OBJECT
public:
    TMouseTurning(TForm1* Form, QWindow* View, std::function<void(QPoint GlobalPos)> OnContextMenu);

    static constexpr float DegreesPerPixel = 0.5f;

    // The rotation keys' wrap: beyond +360 or -360, by 360.
    static float Wrap(float Angle);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TForm1* FForm;
    std::function<void(QPoint)> FOnContextMenu;
    bool FDragging = false;
    QPointF FLast;
};
