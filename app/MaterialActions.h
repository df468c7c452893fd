#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "material/MaterialNumbers.h"

class QAction;
class QFileDialog;
class QMenu;
class TForm1;
class TMaterialUndo;
class TMouseTurning;
class TSaveDialog;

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

    // The file a load reads, all or nothing, as one undo step.
    void LoadFile(const QString& Path);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* AddAction(const QString& Text, void (TMaterialActions::*Handler)());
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

    TForm1* FForm;
    QPointer<QFileDialog> FLoadDialog;
    QString FLastLoaded;
    QString FSaveNameAtLoad;
    TMouseTurning* FTurning = nullptr;
};
