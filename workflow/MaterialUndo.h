#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "workflow/SliderState.h"

class QUndoStack;
class TForm1;

// The undo history of the material, as slider positions before and after
// each step. A user's own move of a slider is one step once the input that
// made it is handled: a key or page step, a click on the track, a wheel
// turn, a whole drag at its release, a master with the three sliders it
// moves. Presets and loads come in through Change, one step each.
class TMaterialUndo : public QObject {
    Q_OBJECT
public:
    explicit TMaterialUndo(TForm1* Form);

    QUndoStack* Stack() const { return FStack; }

    // The history starts from the positions the show leaves.
    void Begin();
    // Makes State current as one step named Text.
    void Change(const TSliderState& State, const QString& Text);
    void Undo();
    void Redo();

    // Records a user's move still waiting for the end of its event.
    void CommitPending();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TSliderStateCommand;
    void Restore(const TSliderState& State);

    TForm1* FForm;
    QUndoStack* FStack;
    // The positions the history last left; a user's move is the difference.
    TSliderState FCommitted{};
    QTimer FPending;
};
