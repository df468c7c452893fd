#include "workflow/SceneOwner.h"

#include <QUndoCommand>
#include <QUndoStack>

// One step of the history: the whole scene before and after. The model's
// mesh is shared, so a step costs the size of the value, not of the mesh.
class SceneStep : public QUndoCommand {
public:
    SceneStep(SceneOwner* Owner, const Scene& Before, const Scene& After, const QString& Text)
        : QUndoCommand(Text), FOwner(Owner), FBefore(Before), FAfter(After)
    {
    }
    void redo() override { FOwner->restore(FAfter); }
    void undo() override { FOwner->restore(FBefore); }

private:
    SceneOwner* FOwner;
    Scene FBefore;
    Scene FAfter;
};

SceneOwner::SceneOwner(QObject* Parent, const Scene& Start)
    : QObject(Parent), FCurrent(Start), FCommitted(Start), FStack(new QUndoStack(this))
{
    // Far more than anyone takes back; a step is two small values.
    FStack->setUndoLimit(10000);
}

void SceneOwner::beforeStep()
{
    if (!FBeforeStep || FInBeforeStep)
        return;
    FInBeforeStep = true;
    try {
        FBeforeStep();
    } catch (...) {
        FInBeforeStep = false;
        throw;
    }
    FInBeforeStep = false;
}

void SceneOwner::change(const Scene& Next, const QString& UndoText)
{
    // Next is taken before the pending change is recorded, which may change
    // FCurrent; a copy keeps it.
    const Scene next = Next;
    beforeStep();
    if (next == FCommitted) {
        setCurrent(next);
        return;
    }
    FStack->push(new SceneStep(this, FCommitted, next, UndoText));
}

void SceneOwner::preview(const Scene& Next)
{
    setCurrent(Next);
}

void SceneOwner::begin()
{
    FCommitted = FCurrent;
}

void SceneOwner::undo()
{
    beforeStep();
    FStack->undo();
}

void SceneOwner::redo()
{
    beforeStep();
    FStack->redo();
}

void SceneOwner::restore(const Scene& Next)
{
    FCommitted = Next;
    setCurrent(Next);
}

void SceneOwner::setCurrent(const Scene& Next)
{
    if (Next == FCurrent)
        return;
    FCurrent = Next;
    emit changed();
}
