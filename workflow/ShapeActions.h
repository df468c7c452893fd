#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>

#include "scene/Scene.h"
#include "workflow/MaterialWindow.h"

class QAction;
class QActionGroup;
class QMenu;
class TOpenDialog;
struct ModelReadResult;

// "Preview shape": what the material is shown on, as radio entries of the
// view's menu (Drops, the design's, then Sphere, Cube, Torus, Teapot,
// Plane), and "Model file..." (Ctrl+M) for a model of the user's own, read
// on the loading's worker (the window's drops of model files come the same
// way). A choice is one step of the scene's history; the entries' checks
// and the view's accessible name follow the scene, so an undo moves them
// too. The turn angles are the window's and stay as they are.
class ShapeActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    // The submenu is a child of Menu, which places it. RunAction runs an
    // entry as the menu's other entries run; LoadModel starts reading the
    // model file at a path, whose result comes back to showModel;
    // ReleaseKeys lets go of the keys held while the dialog had the keyboard.
    ShapeActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction,
                 std::function<void(const QString&)> LoadModel, std::function<void()> ReleaseKeys);

    QMenu* shapeMenu = nullptr;
    // In PreviewShape's order, Drops to Plane.
    std::array<QAction*, 6> shapeEntries{};
    QActionGroup* shapeGroup = nullptr;
    // "Model file...": checked while a model is shown.
    QAction* modelAction = nullptr;
    TOpenDialog* modelDialog = nullptr;

    // Shows Shape (not Model) as one step.
    void choose(PreviewShape Shape);
    // Shows a model read from Path as one step, or throws the reader's
    // refusal (which names the file), leaving the shape as it was.
    void showModel(const QString& Path, const ModelReadResult& Read);
    // The checks and the view's name as the scene has them.
    void follow();

private:
    void modelClick();

    MaterialWindow FWindow;
    Runner FRun;
    std::function<void(const QString&)> FLoadModel;
    std::function<void()> FReleaseKeys;
};

// The dialog's filter (TOpenDialog's form) from the model reader's filters,
// then "All files (*)".
QString modelDialogFilter();

// "Material preview" for the drops, else with the shape: "Material preview,
// sphere", "Material preview, model Spider.stl"; "Comparing A (left) with B
// (right)" while the split view shows two materials.
QString previewName(const Scene& Shown);
// The shape as the menu names it: "Drops", "Sphere", ... ("Model").
QString shapeName(PreviewShape Shape);
