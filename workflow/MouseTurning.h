#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class QWindow;

// Turning the bodies by dragging in the view with the left button: half a
// degree per logical pixel, to the right as D does (the turn about z grows),
// upward as W does (the turn about x grows). Watches the view's native window, which gets
// the view's mouse events; the press grabs the mouse, so the release ends the
// drag also outside the view. A right press asks for the context menu.
class MouseTurning : public QObject {
    Q_OBJECT
public:
    // TurnBy turns the bodies by degrees about x and z (the window wraps the
    // angles as the keys do).
    MouseTurning(QObject* Parent, QWindow* View, std::function<void(float DegreesX, float DegreesZ)> TurnBy,
                 std::function<void(QPoint GlobalPos)> OnContextMenu);

    static constexpr float DegreesPerPixel = 0.5f;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    std::function<void(float, float)> FTurnBy;
    std::function<void(QPoint)> FOnContextMenu;
    bool FDragging = false;
    QPointF FLast;
};
