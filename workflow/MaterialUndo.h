#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

#include "material/SliderState.h"

class QAbstractSlider;
class QUndoStack;
class SceneOwner;

// The sliders' side of the scene's undo history (SceneOwner holds the
// history itself). A user's own move of a slider is one step once the input
// that made it is handled: a key or page step, a click on the track, a wheel
// turn, a whole drag at its release, a master with the three sliders it
// moves. The window previews each move in the owner's scene at once (so the
// frame and a step taken meanwhile see it); this records it as a step.
// Presets and loads come in through change, one step each, with the rest of
// the scene as it is.
class MaterialUndo : public QObject {
    Q_OBJECT
public:
    // Sliders: watched for a user's move. ReadState reads the window's
    // sliders; the scene comes back to them through the owner's changed().
    MaterialUndo(QObject* Parent, SceneOwner& Owner, std::vector<QAbstractSlider*> Sliders,
                 std::function<SliderState()> ReadState);

    // The scene's history, material steps and all the others in one order.
    QUndoStack* stack() const;

    // The history starts from the positions the show leaves.
    void begin();
    // Makes State the scene's sliders as one step named Text (clamped as the
    // sliders clamp), the rest of the scene unchanged.
    void change(const SliderState& State, const QString& Text);
    void undo();
    void redo();

    // Records a user's move still waiting for the end of its event.
    void commitPending();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    SceneOwner& FOwner;
    std::vector<QAbstractSlider*> FSliders;
    std::function<SliderState()> FReadState;
    QTimer FPending;
};
