#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "controls/KeyCodes.h"
#include "formats/MaterialImport.h"
#include "material/MaterialNumbers.h"
#include "workflow/FileLoading.h"
#include "workflow/MaterialWindow.h"

class ClipboardReader;
class QAction;
class QMenu;
class MaterialExportActions;
class MaterialValuesDialog;
class MaterialUndo;
class MouseTurning;
class TOpenDialog;
class TSaveDialog;
class MaterialFileLoading;
class ShadingActions;
class ShapeActions;
class LightActions;
class BackdropActions;
class CompareActions;

// What the window offers beyond its sliders: the view's context menu with
// presets, loading, copying and pasting a material, saving the view as an
// image, undo and redo; their shortcuts anywhere in the window; dropping a
// material file; turning with the mouse. It reaches the window only through
// the handles the window gives it (MaterialWindow). Every action runs
// inside the dispatch wrapper, so its errors come up as the window's errors.
class MaterialActions : public QObject {
    Q_OBJECT
public:
    explicit MaterialActions(MaterialWindow Window);
    ~MaterialActions() override;

    // After the show has made the view and placed the sliders.
    void formShown();

    QMenu* ContextMenu = nullptr;
    QMenu* PresetsMenu = nullptr;
    QAction* LoadAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* PasteAction = nullptr;
    QAction* SaveImageAction = nullptr;
    QAction* UndoAction = nullptr;
    QAction* RedoAction = nullptr;
    MaterialUndo* Undo = nullptr;
    TSaveDialog* ImageDialog = nullptr;
    TOpenDialog* LoadDialog = nullptr;
    // "Copy material as" and "Export material...": the other formats.
    MaterialExportActions* Exports = nullptr;
    // "Preview shape": what the material is shown on.
    ShapeActions* Shapes = nullptr;
    // "Shading": what lights the bodies.
    ShadingActions* Shadings = nullptr;
    // "Light and scene..." (Ctrl+L) and "Copy light as OpenGL code".
    LightActions* Light = nullptr;
    // "Backdrop": what is drawn behind the bodies.
    BackdropActions* Backdrops = nullptr;
    // "Compare": a second material beside the current one.
    CompareActions* Compare = nullptr;

    // Starts loading the file at Path (any name: its content decides). It is
    // read on a worker thread while the window runs on; once it has been read
    // and checked whole, it is applied as one undo step. A load already under
    // way is cancelled. Errors come up as the window's errors.
    void loadFile(const QString& Path);
    // Reads the files of loadFile; its progress dialog, and whether a read
    // is under way.
    MaterialFileLoading* FileLoading = nullptr;

    // --- The keyboard's way in, and what a short window hides -------------
    // "Material values..." (Ctrl+E) and "Save material parameters to
    // file..." (Ctrl+S, the save button's handler). Their keys come through
    // keyPreviewed, so the key handlers see them like every other key; the
    // Menu key and Shift+F10 open the view's menu.
    QAction* valuesAction = nullptr;
    QAction* saveAction = nullptr;
    QPointer<MaterialValuesDialog> valuesDialog;
    // A key as the window's key-down handler got it.
    void keyPreviewed(std::uint16_t key, TShiftState shift);
    // Opens the values dialog with one value (numbered like the sliders) selected.
    void openValues(int selected);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* addAction(const QString& Text, void (MaterialActions::*Handler)());
    // Runs an action inside the dispatch wrapper. An error box it brings up
    // takes the keyboard, so keys let go meanwhile are released afterwards.
    void run(const std::function<void()>& Action);
    void buildPresets();
    void apply(const MaterialNumbers& Numbers, const QString& Text);
    // Applies the one of Materials the user takes (asked only when there are
    // several), then says which values were clamped.
    // The material applied, or null when the user chose none.
    const ImportedMaterial* applyImported(const std::vector<ImportedMaterial>& Materials, const QString& Text);
    void loadClick();
    void loadRead(const QString& Path, const QFuture<LoadedFile>& Read);
    void copyClick();
    void pasteClick();
    void saveImageClick();
    void updatePaste();
    // Keys released while a dialog or the menu had the keyboard never reach
    // the key handlers; they get the key-up afterwards, so no key stays down.
    void releaseKeys();
    QAction* addKeyboardEntry(const QString& text, const QKeySequence& keys, void (MaterialActions::*handler)());
    void popupFromKeyboard();
    void openValuesClick();
    void saveClick();

    MaterialWindow FWindow;
    QString FLastLoaded;
    int FSavesAtLoad = 0; // saves confirmed before the last load
    MouseTurning* FTurning = nullptr;
    ClipboardReader* FClipboard = nullptr; // never makes the window wait for another program
};
