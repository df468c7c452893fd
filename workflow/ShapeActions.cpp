#include "workflow/ShapeActions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include "controls/Dispatch.h"
#include "workflow/SceneOwner.h"

namespace {

constexpr std::array<PreviewShape, 6> MenuShapes = {PreviewShape::Drops, PreviewShape::Sphere, PreviewShape::Cube,
                                                    PreviewShape::Torus, PreviewShape::Teapot, PreviewShape::Plane};

} // namespace

QString shapeName(PreviewShape Shape)
{
    switch (Shape) {
    case PreviewShape::Drops:
        return QStringLiteral("Drops");
    case PreviewShape::Sphere:
        return QStringLiteral("Sphere");
    case PreviewShape::Cube:
        return QStringLiteral("Cube");
    case PreviewShape::Torus:
        return QStringLiteral("Torus");
    case PreviewShape::Teapot:
        return QStringLiteral("Teapot");
    case PreviewShape::Plane:
        return QStringLiteral("Plane");
    case PreviewShape::Model:
        return QStringLiteral("Model");
    }
    return {};
}

QString previewName(const Scene& Shown)
{
    const QString name = QStringLiteral("Material preview");
    if (Shown.shape == PreviewShape::Drops)
        return name;
    if (Shown.shape == PreviewShape::Model)
        return name + QStringLiteral(", model ") + Shown.modelName;
    return name + QStringLiteral(", ") + shapeName(Shown.shape).toLower();
}

ShapeActions::ShapeActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction))
{
    shapeMenu = new QMenu(QStringLiteral("Preview shape"), Menu);
    shapeGroup = new QActionGroup(this);
    shapeGroup->setExclusive(true);
    for (std::size_t i = 0; i < MenuShapes.size(); ++i) {
        const PreviewShape shape = MenuShapes[i];
        QAction* entry = shapeMenu->addAction(shapeName(shape));
        entry->setCheckable(true);
        shapeGroup->addAction(entry);
        shapeEntries[i] = entry;
        connect(entry, &QAction::triggered, this, [this, shape] { FRun([this, shape] { choose(shape); }); });
    }
    connect(FWindow.scene, &SceneOwner::changed, this, [this] { Dispatch([this] { follow(); }); });
    follow();
}

void ShapeActions::choose(PreviewShape Shape)
{
    Scene next = FWindow.scene->scene();
    next.shape = Shape;
    FWindow.scene->change(next, QStringLiteral("shape ") + shapeName(Shape));
    // The same shape again is no step and no change: the check stays right.
    follow();
}

void ShapeActions::follow()
{
    const Scene& shown = FWindow.scene->scene();
    for (std::size_t i = 0; i < MenuShapes.size(); ++i)
        shapeEntries[i]->setChecked(MenuShapes[i] == shown.shape);
    const QString name = previewName(shown);
    if (FWindow.view->accessibleName() != name) {
        FWindow.view->setAccessibleName(name);
        if (auto* container = FWindow.view->findChild<QWidget*>(QStringLiteral("GLContainer")))
            container->setAccessibleName(name);
    }
}
