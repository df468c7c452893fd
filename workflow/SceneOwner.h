#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "scene/Scene.h"

class QUndoStack;

// The one owner of the scene the window shows, and its undo history. Every
// change of the scene comes here: a step of the history (change), or a
// live look that the history does not record (preview). Whoever shows a
// part of the scene (the sliders and labels, the menu's checks, the frame)
// reads it here and follows changed().
class SceneOwner : public QObject {
    Q_OBJECT
public:
    explicit SceneOwner(QObject* Parent = nullptr, const Scene& Start = Scene());

    // What is shown now.
    const Scene& scene() const { return FCurrent; }
    // The scene as the history last left it: where its next step starts.
    const Scene& committed() const { return FCommitted; }

    // Makes Next current at once as one undo step named UndoText, from the
    // scene the history last left; what was only previewed since becomes
    // part of this step. Next equal to that scene adds no step.
    void change(const Scene& Next, const QString& UndoText);
    // Shows Next at once without a step: for dialogs that show their values
    // live and take one step at the end (or go back on Cancel).
    void preview(const Scene& Next);
    // The history starts from what is shown now (no step).
    void begin();
    void undo();
    void redo();

    QUndoStack* stack() const { return FStack; }

    // Run first by every step, undo and redo, and never again from inside
    // itself: a change waiting to be recorded (a user's slider move) becomes
    // a step of its own before the next one.
    void setBeforeStep(std::function<void()> BeforeStep) { FBeforeStep = std::move(BeforeStep); }

signals:
    // The scene shown is another one. Emitted once per change, preview,
    // undo and redo that changes it.
    void changed();

private:
    friend class SceneStep;
    void restore(const Scene& Next);
    void setCurrent(const Scene& Next);
    void beforeStep();

    Scene FCurrent;
    Scene FCommitted;
    QUndoStack* FStack;
    std::function<void()> FBeforeStep;
    bool FInBeforeStep = false;
};
