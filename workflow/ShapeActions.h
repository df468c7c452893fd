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

// "Preview shape": what the material is shown on, as radio entries of the
// view's menu (Drops, the design's, then Sphere, Cube, Torus, Teapot,
// Plane). A choice is one step of the scene's history; the entries' checks
// and the view's accessible name follow the scene, so an undo moves them
// too. The turn angles are the window's and stay as they are.
class ShapeActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    // The submenu is a child of Menu, which places it. RunAction runs an
    // entry as the menu's other entries run.
    ShapeActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction);

    QMenu* shapeMenu = nullptr;
    // In PreviewShape's order, Drops to Plane.
    std::array<QAction*, 6> shapeEntries{};
    QActionGroup* shapeGroup = nullptr;

    // Shows Shape (not Model) as one step.
    void choose(PreviewShape Shape);
    // The checks and the view's name as the scene has them.
    void follow();

private:
    MaterialWindow FWindow;
    Runner FRun;
};

// "Material preview" for the drops, else with the shape: "Material preview,
// sphere", "Material preview, model Spider.stl".
QString previewName(const Scene& Shown);
// The shape as the menu names it: "Drops", "Sphere", ... ("Model").
QString shapeName(PreviewShape Shape);
