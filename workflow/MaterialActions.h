#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "material/MaterialNumbers.h"
#include "workflow/MaterialWindow.h"

class QAction;
class QMenu;
class TMaterialUndo;
class TMouseTurning;
class TOpenDialog;
class TSaveDialog;

// What the window offers beyond its sliders: the view's context menu with
// presets, loading, copying and pasting a material, saving the view as an
// image, undo and redo; their shortcuts anywhere in the window; dropping a
// material file; turning with the mouse. It reaches the window only through
// the handles the window gives it (MaterialWindow). Every action runs
// inside the dispatch wrapper, so its errors come up as the window's errors.
class TMaterialActions : public QObject {
    Q_OBJECT
public:
    explicit TMaterialActions(MaterialWindow Window);
    ~TMaterialActions() override;

    // After the show has made the view and placed the sliders.
    void FormShown();

    QMenu* ContextMenu = nullptr;
    QMenu* PresetsMenu = nullptr;
    QAction* LoadAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* SaveImageAction = nullptr;
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    TMaterialUndo* Undo = nullptr;
    TSaveDialog* ImageDialog = nullptr;
    TOpenDialog* LoadDialog = nullptr;

    // The file a load reads, all or nothing, as one undo step.
    void LoadFile(const QString& Path);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* AddAction(const QString& Text, void (TMaterialActions::*Handler)());
    // Runs an action inside the dispatch wrapper. An error box it brings up
    // takes the keyboard, so keys let go meanwhile are released afterwards.
    void Run(const std::function<void()>& Action);
    void BuildPresets();
    void Apply(const MaterialNumbers& Numbers, const QString& Text);
    void LoadClick();
    void CopyClick();
    void PasteClick();
    void SaveImageClick();
    void UpdatePaste();
    // Keys released while a dialog or the menu had the keyboard never reach
    // the key handlers; they get the key-up afterwards, so no key stays down.
    void ReleaseKeys();

    MaterialWindow FWindow;
    QString FLastLoaded;
    int FSavesAtLoad = 0; // saves confirmed before the last load
    TMouseTurning* FTurning = nullptr;
};
