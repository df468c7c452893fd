/*
 * Turns left-button drags on the watched window into rotation steps and right presses into menu
 * requests. The drag flag and last pointer position carry over between events, so each move turns
 * by the distance since the previous one.
 */
#include "workflow/MouseTurning.h"

#include <QMouseEvent>
#include <QWindow>

#include "controls/Dispatch.h"

MouseTurning::MouseTurning(QObject* Parent, QWindow* View, std::function<void(float, float)> TurnBy,
                           std::function<void(QPoint)> OnContextMenu)
    : QObject(Parent), FTurnBy(std::move(TurnBy)), FOnContextMenu(std::move(OnContextMenu))
{
    View->installEventFilter(this);
}

bool MouseTurning::eventFilter(QObject*, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    Dispatch([&] {
        // A right press during a left drag is ignored, so no menu opens mid-turn.
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton && !FDragging) {
            FOnContextMenu(mouse->globalPosition().toPoint());
        } else if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            FDragging = true;
            FLast = mouse->globalPosition();
        } else if (type == QEvent::MouseMove && FDragging && !(mouse->buttons() & Qt::LeftButton)) {
            FDragging = false; // the release went elsewhere
        } else if (type == QEvent::MouseMove && FDragging) {
            // Global positions, so a drag beyond the view's edge goes on.
            const QPointF delta = mouse->globalPosition() - FLast;
            FLast = mouse->globalPosition();
            // Screen y grows downward, hence the minus: 10 pixels right and 4 up is a delta of
            // (10, -4), giving TurnBy(2, 5).
            FTurnBy(-DegreesPerPixel * static_cast<float>(delta.y()), DegreesPerPixel * static_cast<float>(delta.x()));
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            FDragging = false;
        }
    });
    // False lets the window still handle the event itself.
    return false;
}
