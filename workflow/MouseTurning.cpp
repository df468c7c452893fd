#include "workflow/MouseTurning.h"

#include <QMouseEvent>
#include <QWindow>

#include "app/Unit1.h"
#include "controls/Dispatch.h"

TMouseTurning::TMouseTurning(TForm1* Form, QWindow* View, std::function<void(QPoint)> OnContextMenu)
    : QObject(Form), FForm(Form), FOnContextMenu(std::move(OnContextMenu))
{
    View->installEventFilter(this);
}

float TMouseTurning::Wrap(float Angle)
{
    // A single fast motion may pass more than one turn.
    while (Angle > 360.0f)
        Angle = Angle - 360.0f;
    while (Angle < -360.0f)
        Angle = Angle + 360.0f;
    return Angle;
}

bool TMouseTurning::eventFilter(QObject*, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(Event);
    Dispatch([&] {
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
            FForm->RotationZ = Wrap(FForm->RotationZ + DegreesPerPixel * static_cast<float>(delta.x()));
            FForm->RotationX = Wrap(FForm->RotationX - DegreesPerPixel * static_cast<float>(delta.y()));
        } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            FDragging = false;
        }
    });
    return false;
}
