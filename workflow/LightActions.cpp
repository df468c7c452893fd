/*
 * Ties two menu actions to the scene's light: one opens a live dialog, the other puts the light on
 * the clipboard as code. The dialog gets three closures instead of the scene; they read the light,
 * or put a new one into a copy of the scene and pass that to the owner as a preview or a named
 * change. Both actions run through FRun, and the dialog's end leads to FReleaseKeys.
 */
#include "workflow/LightActions.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

#include "controls/Dispatch.h"
#include "formats/LightCode.h"
#include "workflow/LightDialog.h"
#include "workflow/SceneOwner.h"

LightActions::LightActions(const MaterialWindow& Window, Runner RunAction, std::function<void()> ReleaseKeys)
    : QObject(Window.widget), FWindow(Window), FRun(std::move(RunAction)), FReleaseKeys(std::move(ReleaseKeys))
{
    lightAction = new QAction(QStringLiteral("Light and scene..."), FWindow.widget);
    // Shown, not taken as the window's shortcut (see MaterialActions).
    lightAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    lightAction->setShortcutContext(Qt::WidgetShortcut);
    connect(lightAction, &QAction::triggered, this, [this] { FRun([this] { openDialog(); }); });
    copyLightAction = new QAction(QStringLiteral("Copy light as OpenGL code"), FWindow.widget);
    connect(copyLightAction, &QAction::triggered, this, [this] { FRun([this] { copyLight(); }); });
}

void LightActions::openDialog()
{
    // Only one dialog at a time: the QPointer turns null once the closed dialog is deleted, and a
    // new one can open.
    if (dialog)
        return;
    // The closures keep this bare pointer, so the scene's owner has to outlive the dialog.
    SceneOwner* owner = FWindow.scene;
    LightDialogHandles handles{[owner] { return owner->scene().light; },
                               [owner](const LightSettings& light) {
                                   // A copy of the whole scene, so everything but the light stays
                                   // as it is.
                                   Scene next = owner->scene();
                                   next.light = light;
                                   owner->preview(next);
                               },
                               [owner](const LightSettings&, const LightSettings& after) {
                                   // The step starts where the history last left the scene: the
                                   // light before the dialog, whatever was previewed since.
                                   Scene next = owner->scene();
                                   next.light = after;
                                   owner->change(next, QStringLiteral("light"));
                               }};
    dialog = new LightDialog(FWindow.widget, std::move(handles));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes after OK and Cancel alike.
    connect(dialog, &QDialog::finished, this, [this] { Dispatch([this] { FReleaseKeys(); }); });
    dialog->fitToScreen();
    dialog->show();
}

void LightActions::copyLight()
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(lightCode(FWindow.scene->scene().light)));
}
