#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "material/MaterialNumbers.h"

class QAction;
class QMenu;
class TForm1;
class TMaterialUndo;
class TMouseTurning;
class TOpenDialog;
class TSaveDialog;
class MaterialFileLoading;

// What the window offers beyond its sliders: the view's context menu with
// presets, loading, copying and pasting a material, saving the view as an
// image, undo and redo; their shortcuts anywhere in the window; dropping a
// material file; turning with the mouse; accessible names. Every action runs
// inside the dispatch wrapper, so its errors come up as the window's errors.
class TMaterialActions : public QObject {
    Q_OBJECT
public:
    explicit TMaterialActions(TForm1* Form);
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

    // Starts loading the file at Path (any name: its content decides). It is
    // read on a worker thread while the window runs on; once it has been read
    // and checked whole, it is applied as one undo step. A load already under
    // way is cancelled. Errors come up as the window's errors.
    void LoadFile(const QString& Path);
    // Reads the files of LoadFile; its progress dialog, and whether a read
    // is under way.
    MaterialFileLoading* FileLoading = nullptr;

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
    void LoadRead(const QString& Path, const QFuture<MaterialNumbers>& Read);
    void CopyClick();
    void PasteClick();
    void SaveImageClick();
    void UpdatePaste();
    // Keys released while a dialog or the menu had the keyboard never reach
    // the key handlers; they get the key-up afterwards, so no key stays down.
    void ReleaseKeys();

    TForm1* FForm;
    QString FLastLoaded;
    int FSavesAtLoad = 0; // saves confirmed before the last load
    TMouseTurning* FTurning = nullptr;
};
