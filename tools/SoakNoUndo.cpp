// Loaded into the real program with LD_PRELOAD by tools/soak --no-undo: the
// undo history records nothing. A step is still carried out, as the push
// would do with its first redo, and then dropped, so the run is the same but
// for the memory the history holds.

#include <QUndoCommand>
#include <QUndoStack>

void QUndoStack::push(QUndoCommand* Command)
{
    Command->redo();
    delete Command;
}
