/*
 * Builds the radio submenu for the scene's shading and supplies the two GLSL renderers. A click
 * goes through FRun to choose, which hands a changed copy of the scene to its owner; the owner's
 * changed signal leads back to follow, which sets the checks. The scene alone holds the choice, so
 * undo moves the checks by the same path.
 */
#include "workflow/ShadingActions.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "controls/Dispatch.h"
#include "view/GlslRenderer.h"
#include "workflow/SceneOwner.h"

namespace {

// The order matters beyond the menu: entry i + 1 belongs to renderer i, so fixed function must
// stay first.
constexpr std::array<Shading, 3> MenuShadings = {Shading::FixedFunction, Shading::GlslPerVertex, Shading::GlslPerPixel};

} // namespace

QString shadingName(Shading Which)
{
    switch (Which) {
    case Shading::FixedFunction:
        return QStringLiteral("Fixed function");
    case Shading::GlslPerVertex:
        return QStringLiteral("GLSL, per vertex");
    case Shading::GlslPerPixel:
        return QStringLiteral("GLSL, per pixel");
    }
    return {};
}

ShadingActions::ShadingActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction))
{
    shadingMenu = new QMenu(QStringLiteral("Shading"), Menu);
    shadingGroup = new QActionGroup(this);
    shadingGroup->setExclusive(true);
    for (std::size_t i = 0; i < MenuShadings.size(); ++i) {
        const Shading which = MenuShadings[i];
        QAction* entry = shadingMenu->addAction(shadingName(which));
        entry->setCheckable(true);
        shadingGroup->addAction(entry);
        shadingEntries[i] = entry;
        connect(entry, &QAction::triggered, this, [this, which] { FRun([this, which] { choose(which); }); });
    }

    const LightingRate rates[2] = {LightingRate::PerVertex, LightingRate::PerPixel};
    for (std::size_t i = 0; i < 2; ++i) {
        FRenderers[i] = std::make_unique<GlslRenderer>(rates[i]);
        const QString name = shadingName(MenuShadings[i + 1]);
        // Told outside the frame being drawn, once per program refused.
        FRenderers[i]->refused = [this, name](const QString& Why) {
            QPointer<QWidget> parent = FWindow.widget;
            QTimer::singleShot(0, this, [parent, name, Why] {
                // Both texts go into one arg call, so a "%1" inside the driver's message is not
                // taken for a place marker.
                Dispatch([&] {
                    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                                    QStringLiteral("The driver refused the program of \"%1\"; the view draws with "
                                                   "fixed function instead.\n\n%2")
                                        .arg(name, Why),
                                    QMessageBox::Ok, parent);
                    box.exec();
                });
            });
        };
        // Only a raw pointer is handed over; FRenderers keeps the ownership, so the destructor has
        // to withdraw it.
        setRenderer(MenuShadings[i + 1], FRenderers[i].get());
    }

    connect(FWindow.scene, &SceneOwner::changed, this, [this] { Dispatch([this] { follow(); }); });
    follow();
}

// Clears only the slots that still hold this object's renderers, so one set later by other code
// stays. The body runs before FRenderers is destroyed.
ShadingActions::~ShadingActions()
{
    for (std::size_t i = 0; i < 2; ++i)
        if (&rendererFor(MenuShadings[i + 1]) == FRenderers[i].get())
            setRenderer(MenuShadings[i + 1], nullptr);
}

GlslRenderer& ShadingActions::renderer(Shading Which) const
{
    // Every value but GlslPerPixel gives the per-vertex renderer, FixedFunction included.
    return *FRenderers[Which == Shading::GlslPerPixel ? 1 : 0];
}

void ShadingActions::choose(Shading Which)
{
    Scene next = FWindow.scene->scene();
    next.shading = Which;
    FWindow.scene->change(next, QStringLiteral("shading ") + shadingName(Which));
    follow();
}

// setChecked does not emit triggered, so setting the checks here cannot start another choose.
void ShadingActions::follow()
{
    const Scene& shown = FWindow.scene->scene();
    for (std::size_t i = 0; i < MenuShadings.size(); ++i)
        shadingEntries[i]->setChecked(MenuShadings[i] == shown.shading);
}
