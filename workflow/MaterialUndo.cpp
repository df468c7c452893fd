#include "workflow/MaterialUndo.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QUndoStack>

#include "controls/Dispatch.h"
#include "controls/TTrackBar.h"
#include "workflow/SceneOwner.h"

MaterialUndo::MaterialUndo(QObject* Parent, SceneOwner& Owner, std::vector<QAbstractSlider*> Sliders,
                           std::function<SliderState()> ReadState)
    : QObject(Parent), FOwner(Owner), FSliders(std::move(Sliders)), FReadState(std::move(ReadState))
{
    for (QAbstractSlider* slider : FSliders) {
        slider->installEventFilter(this);
        // A screen reader's move comes without an input event.
        if (auto* bar = qobject_cast<TTrackBar*>(slider))
            connect(bar, &TTrackBar::UserMoved, &FPending, qOverload<>(&QTimer::start));
    }
    // The slider handles the input after the filter has seen it; the step is
    // taken once that is done.
    FPending.setSingleShot(true);
    FPending.setInterval(0);
    connect(&FPending, &QTimer::timeout, this, [this] { Dispatch([this] { commitPending(); }); });
    // Any other step first records a move still waiting, so the steps keep
    // the order the user made them in.
    FOwner.setBeforeStep([this] { commitPending(); });
}

QUndoStack* MaterialUndo::stack() const
{
    return FOwner.stack();
}

bool MaterialUndo::eventFilter(QObject*, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        FPending.start();
        break;
    case QEvent::MouseButtonPress:
        // A drag's starting point must be the positions before it.
        Dispatch([this] { commitPending(); });
        break;
    default:
        break;
    }
    return false;
}

void MaterialUndo::commitPending()
{
    const SliderState now = FReadState();
    if (now == FOwner.committed().sliders)
        return;
    // A drag still held is not finished.
    for (QAbstractSlider* slider : FSliders)
        if (slider->isSliderDown())
            return;
    // The sliders show the move already; the step records it with the rest
    // of the scene as the history left it, so a preview under way (a dialog
    // showing its values live) is not taken into the move.
    Scene moved = FOwner.committed();
    moved.sliders = now;
    FOwner.change(moved, QStringLiteral("slider move"));
}

void MaterialUndo::begin()
{
    Scene start = FOwner.scene();
    start.sliders = FReadState();
    FOwner.preview(start);
    FOwner.begin();
}

void MaterialUndo::change(const SliderState& State, const QString& Text)
{
    Scene next = FOwner.scene();
    next.sliders = clampedState(State);
    FOwner.change(next, Text);
}

void MaterialUndo::undo()
{
    FOwner.undo();
}

void MaterialUndo::redo()
{
    FOwner.redo();
}
