#include "workflow/MaterialUndo.h"

#include <QAbstractSlider>
#include <QEvent>
#include <QUndoCommand>
#include <QUndoStack>

#include "controls/Dispatch.h"
#include "controls/TTrackBar.h"

class SliderStateCommand : public QUndoCommand {
public:
    SliderStateCommand(MaterialUndo* Owner, const SliderState& Before, const SliderState& After, const QString& Text)
        : QUndoCommand(Text), FOwner(Owner), FBefore(Before), FAfter(After)
    {
    }
    // The first redo, on the push, sets what the user already set: no slider
    // moves then.
    void redo() override { FOwner->restore(FAfter); }
    void undo() override { FOwner->restore(FBefore); }

private:
    MaterialUndo* FOwner;
    SliderState FBefore;
    SliderState FAfter;
};

MaterialUndo::MaterialUndo(QObject* Parent, std::vector<QAbstractSlider*> Sliders,
                           std::function<SliderState()> ReadState, std::function<void(const SliderState&)> ApplyState)
    : QObject(Parent), FSliders(std::move(Sliders)), FReadState(std::move(ReadState)),
      FApplyState(std::move(ApplyState)), FStack(new QUndoStack(this))
{
    // Far more than anyone takes back; each step is two small arrays.
    FStack->setUndoLimit(10000);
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
    FCommitted = FReadState();
    connect(&FPending, &QTimer::timeout, this, [this] { Dispatch([this] { commitPending(); }); });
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
    if (now == FCommitted)
        return;
    // A drag still held is not finished.
    for (QAbstractSlider* slider : FSliders)
        if (slider->isSliderDown())
            return;
    FStack->push(new SliderStateCommand(this, FCommitted, now, QStringLiteral("slider move")));
}

void MaterialUndo::begin()
{
    FCommitted = FReadState();
}

void MaterialUndo::change(const SliderState& State, const QString& Text)
{
    commitPending();
    if (State == FCommitted)
        return;
    FStack->push(new SliderStateCommand(this, FCommitted, State, Text));
}

void MaterialUndo::undo()
{
    commitPending();
    FStack->undo();
}

void MaterialUndo::redo()
{
    commitPending();
    FStack->redo();
}

void MaterialUndo::restore(const SliderState& State)
{
    // A user's move is pushed with what the window already shows: the
    // material and the labels agree with it, so it is not applied again.
    if (FReadState() != State)
        FApplyState(State);
    FCommitted = State;
}
