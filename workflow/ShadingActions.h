#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "scene/Scene.h"
#include "workflow/MaterialWindow.h"

class GlslRenderer;
class QAction;
class QActionGroup;
class QMenu;

// "Shading": what lights the bodies, as radio entries of the view's menu:
// Fixed function (the design's GL calls, checked at start), GLSL, per vertex
// and GLSL, per pixel (the generated 1.10 programs, view/GlslRenderer). A
// choice is one step of the scene's history; the checks follow the scene.
// The two GLSL renderers are made here and handed to the frame; where the
// driver refuses a program, a box says why once and fixed function draws.
class ShadingActions : public QObject {
    Q_OBJECT
public:
    using Runner = std::function<void(const std::function<void()>&)>;

    ShadingActions(const MaterialWindow& Window, QMenu* Menu, Runner RunAction);
    ~ShadingActions() override;

    QMenu* shadingMenu = nullptr;
    // In Shading's order.
    std::array<QAction*, 3> shadingEntries{};
    QActionGroup* shadingGroup = nullptr;

    void choose(Shading Which);
    void follow();

    // The renderers of GlslPerVertex and GlslPerPixel.
    GlslRenderer& renderer(Shading Which) const;

private:
    MaterialWindow FWindow;
    Runner FRun;
    std::array<std::unique_ptr<GlslRenderer>, 2> FRenderers;
};

// The entry's text: "Fixed function", "GLSL, per vertex", "GLSL, per pixel".
QString shadingName(Shading Which);
