#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

#include "material/SliderState.h"

class QAbstractSlider;
class QUndoStack;

// The undo history of the material, as the slider state before and after
// each step. A user's own move of a slider is one step once the input that
// made it is handled: a key or page step, a click on the track, a wheel
// turn, a whole drag at its release, a master with the three sliders it
// moves. Presets and loads come in through Change, one step each.
class MaterialUndo : public QObject {
    Q_OBJECT
public:
    // Sliders: watched for a user's move. ReadState and ApplyState reach the
    // window's sliders; nothing else of the window is needed.
    MaterialUndo(QObject* Parent, std::vector<QAbstractSlider*> Sliders, std::function<SliderState()> ReadState,
                 std::function<void(const SliderState&)> ApplyState);

    QUndoStack* stack() const { return FStack; }

    // The history starts from the positions the show leaves.
    void begin();
    // Makes State current as one step named Text: the window gets the
    // state once, the history keeps it.
    void change(const SliderState& State, const QString& Text);
    void undo();
    void redo();

    // Records a user's move still waiting for the end of its event.
    void commitPending();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class SliderStateCommand;
    void restore(const SliderState& State);

    std::vector<QAbstractSlider*> FSliders;
    std::function<SliderState()> FReadState;
    std::function<void(const SliderState&)> FApplyState;
    QUndoStack* FStack;
    // The positions the history last left; a user's move is the difference.
    SliderState FCommitted{};
    QTimer FPending;
};
