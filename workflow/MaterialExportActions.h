#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "material/Material.h"
#include "material/MaterialNumbers.h"
#include "scene/Scene.h"

class QAction;
class QMenu;
class QWidget;
class TSaveDialog;

// The material in the formats other programs read: the submenu "Copy
// material as" (OpenGL code, GLSL constants, Wavefront MTL, three.js code,
// GLSL lighting function) and "Export material..." (Ctrl+Shift+E), which
// saves a Wavefront material, a three.js material, a C header, a glTF 2.0
// asset (.gltf or .glb) or a GLSL program (name.vert and name.frag, dialect
// and lighting asked in a dialog). The texts come from formats/ and
// shaders/.
class MaterialExportActions : public QObject {
    Q_OBJECT
public:
    // Runs an action the way the menu's other actions run: inside the
    // dispatch wrapper, keys released when it fails.
    using Runner = std::function<void(const std::function<void()>&)>;

    // Makes the submenu (a child of menu, which places it and the export
    // entry) with openGLCopy in it as "OpenGL code".
    // The entries of presets name the material of an MTL while the sliders
    // still give that preset. releaseHeldKeys lets go of the keys held while
    // the dialog had the keyboard.
    // Window takes the export's shortcut and is the dialog's parent; Material
    // gives the material to write.
    MaterialExportActions(QWidget* window, std::function<TMaterial()> material, QMenu* menu, QMenu* presets,
                          QAction* openGLCopy, Runner runAction, std::function<void()> releaseHeldKeys);

    QMenu* copyMenu = nullptr;
    QAction* copyGlslAction = nullptr;
    QAction* copyMtlAction = nullptr;
    QAction* copyThreeJsAction = nullptr;
    QAction* copyLightingAction = nullptr;
    QAction* exportAction = nullptr;
    TSaveDialog* exportDialog = nullptr;
    // The light the GLSL program and function are lit by: the design's
    // until the window hands on its scene's.
    std::function<LightSettings()> light = [] { return LightSettings{}; };

    // The name of the material in an MTL: the last preset applied while the
    // sliders still give exactly its numbers, else "material".
    QString mtlName() const;
    // The light the GLSL texts are written with, in eye space.
    LightSettings exportedLight() const;

private:
    struct Preset {
        QString name;
        MaterialNumbers numbers;
    };

    QAction* addCopy(const QString& text, std::function<std::string()> code);
    void watchPresets(QMenu* presets);
    void exportClick();
    void exportGlslProgram(const QString& path, const TMaterial& current);

    QWidget* form;
    std::function<TMaterial()> material;
    Runner run;
    std::function<void()> releaseKeys;
    std::optional<Preset> lastPreset;
};
