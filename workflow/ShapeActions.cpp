/*
 * Builds the radio submenu that picks the body the material is shown on, and takes in models read
 * from files. A shape entry goes through FRun to choose; the model entry goes to modelClick, which
 * asks for a path and passes it to FLoadModel, and the read result enters the scene through
 * showModel. Both routes end in a step at the scene owner, whose changed signal brings follow to
 * set the checks and the view's accessible name. The scene is the only record of the choice.
 */
#include "workflow/ShapeActions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

#include "controls/Dispatch.h"
#include "controls/TOpenDialog.h"
#include "model/ModelFile.h"
#include "workflow/SceneOwner.h"

namespace {

// Model is left out because modelAction stands for it. The positions match shapeEntries, which
// follow relies on.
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

// The split comparison wins over any shape, but only while it is both active and split. Shape
// names are put in lower case, so Sphere gives "Material preview, sphere", while a model's file
// name keeps its case.
QString previewName(const Scene& Shown)
{
    if (Shown.compare.active && Shown.compare.split)
        return QStringLiteral("Comparing A (left) with B (right)");
    const QString name = QStringLiteral("Material preview");
    if (Shown.shape == PreviewShape::Drops)
        return name;
    if (Shown.shape == PreviewShape::Model)
        return name + QStringLiteral(", model ") + Shown.modelName;
    return name + QStringLiteral(", ") + shapeName(Shown.shape).toLower();
}

QString modelDialogFilter()
{
    // "Wavefront OBJ (*.obj)" becomes "Wavefront OBJ (*.obj)|*.obj".
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)$"));
    QStringList parts;
    for (const QString& filter : modelFileFilters()) {
        const QRegularExpressionMatch match = patterns.match(filter);
        parts << filter
              << (match.hasMatch() ? match.captured(1).split(QLatin1Char(' ')).join(QLatin1Char(';'))
                                   : QStringLiteral("*"));
    }
    parts << QStringLiteral("All files (*)") << QStringLiteral("*");
    return parts.join(QLatin1Char('|'));
}

ShapeActions::ShapeActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction,
                           std::function<void(const QString&)> LoadModel, std::function<void()> ReleaseKeys)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction)), FLoadModel(std::move(LoadModel)),
      FReleaseKeys(std::move(ReleaseKeys))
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
        // Connected to triggered, not toggled: follow's setChecked calls would emit toggled and so
        // start new choices.
        connect(entry, &QAction::triggered, this, [this, shape] { FRun([this, shape] { choose(shape); }); });
    }
    shapeMenu->addSeparator();
    modelAction = new QAction(QStringLiteral("Model file..."), Window.widget);
    modelAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    // On the window too, so the shortcut works wherever the window has the
    // keyboard, as the menu's other shortcuts do.
    modelAction->setShortcutContext(Qt::WindowShortcut);
    modelAction->setCheckable(true);
    Window.widget->addAction(modelAction);
    shapeMenu->addAction(modelAction);
    // In the same exclusive group as the shapes, so a checked model entry and a checked shape
    // exclude each other.
    shapeGroup->addAction(modelAction);
    connect(modelAction, &QAction::triggered, this, [this] { FRun([this] { modelClick(); }); });

    modelDialog = new TOpenDialog(Window.widget);
    modelDialog->SetTitle(QStringLiteral("Load model"));
    modelDialog->SetFilter(modelDialogFilter());

    connect(FWindow.scene, &SceneOwner::changed, this, [this] { Dispatch([this] { follow(); }); });
    follow();
}

void ShapeActions::modelClick()
{
    // The group checked the entry; the check is the scene's to give.
    follow();
    // Execute returns only when the dialog is closed. The keys are let go on cancel as well as on
    // accept, and before any loading starts.
    const bool accepted = modelDialog->Execute();
    FReleaseKeys();
    if (accepted)
        FLoadModel(modelDialog->FileName());
}

void ShapeActions::showModel(const QString& Path, const ModelReadResult& Read)
{
    // Refused before the scene is touched, so a failed read adds no step.
    if (!Read.mesh)
        throw std::runtime_error(Read.error.toStdString());
    Scene next = FWindow.scene->scene();
    next.shape = PreviewShape::Model;
    next.model = Read.mesh;
    // Only the file name is kept, without its folders; it serves the undo text and the accessible
    // name.
    next.modelName = QFileInfo(Path).fileName();
    FWindow.scene->change(next, QStringLiteral("model ") + next.modelName);
}

// Only the shape is replaced: a model loaded earlier stays in the scene with its name, unused by
// previewName until the shape is Model again.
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
    if (modelAction)
        modelAction->setChecked(shown.shape == PreviewShape::Model);
    const QString name = previewName(shown);
    // The changed signal also comes for changes that leave the name alone, such as live previews,
    // so the name is set only when it differs.
    if (FWindow.view->accessibleName() != name) {
        FWindow.view->setAccessibleName(name);
        if (auto* container = FWindow.view->findChild<QWidget*>(QStringLiteral("GLContainer")))
            container->setAccessibleName(name);
    }
}
