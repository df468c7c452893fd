#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

#include "workflow/MaterialWindow.h"

class QAction;
class LightDialog;

// The light in the view's menu: "Light and scene..." (Ctrl+L), the dialog
// of every parameter of the light and the light model, live through the
// scene's owner and kept as one step; and "Copy light as OpenGL code", the
// calls where the scene's light differs from the program's own.
class LightActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    // RunAction runs an entry as the menu's other entries run; ReleaseKeys
    // gives the key handlers the keys let go while the dialog was open.
    LightActions(const MaterialWindow& Window, Runner RunAction, std::function<void()> ReleaseKeys);

    // Shows its keys in the menu; the window's key preview runs them
    // (MaterialActions::keyPreviewed), as for the other dialogs.
    QAction* lightAction = nullptr;
    QAction* copyLightAction = nullptr;
    QPointer<LightDialog> dialog;

    void openDialog();
    void copyLight();

private:
    MaterialWindow FWindow;
    Runner FRun;
    std::function<void()> FReleaseKeys;
};
