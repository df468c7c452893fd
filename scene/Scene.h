#pragma once

#include <QString>

#include <array>
#include <memory>

#include "material/Material.h"
#include "material/SliderState.h"
#include "mesh/Mesh.h"

// Everything the view shows, as one plain value. Its owner keeps the one
// current copy and says when it changes; the controls, dialogs, menu, undo
// history, renderers and exports read it there. Every field starts at the
// window's original design, so a scene nobody touched draws exactly the
// original picture.

// GL light 0 and the light model, in GL's own terms and units (glLightfv,
// glLightModelfv). The defaults are the design's state: a directional light
// from (1, 1, 1) in eye space, white, with no ambient of its own; GL's
// defaults for the spot and the attenuation; a dim scene ambient.
struct LightSettings {
    // w = 0: a direction towards the light; w = 1: a position. In eye space,
    // unless movesWithBodies.
    std::array<float, 4> position{1.0f, 1.0f, 1.0f, 0.0f};
    std::array<float, 4> ambient{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> specular{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 3> spotDirection{-1.0f, -1.0f, -1.0f};
    float spotExponent = 0.0f; // 0 .. 128
    float spotCutoff = 180.0f; // 0 .. 90, or 180 (no spot)
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;

    std::array<float, 4> sceneAmbient{0.1f, 0.1f, 0.1f, 1.0f}; // GL_LIGHT_MODEL_AMBIENT
    bool localViewer = false;                                  // GL_LIGHT_MODEL_LOCAL_VIEWER
    bool twoSided = false;                                     // GL_LIGHT_MODEL_TWO_SIDE
    // Off: the light is given before the camera, fixed to the viewer (the
    // design). On: given after the turn, a lamp fixed to the bodies.
    bool movesWithBodies = false;

    bool isDirectional() const { return position[3] == 0.0f; }
    bool operator==(const LightSettings&) const = default;
};

// What the material is shown on.
enum class PreviewShape { Drops, Sphere, Cube, Torus, Teapot, Plane, Model };

// What is drawn behind the bodies.
enum class BackdropKind { Picture, PlainColour, Checkerboard, None, ImageFile };

struct BackdropSettings {
    BackdropKind kind = BackdropKind::Picture;
    std::array<float, 3> colour{0.0f, 0.0f, 0.0f}; // PlainColour
    QString imageFile;                             // ImageFile
    bool operator==(const BackdropSettings&) const = default;
};

// Which renderer lights the bodies.
enum class Shading { FixedFunction, GlslPerVertex, GlslPerPixel };

// A second material kept beside the current one (A) for comparing.
struct Comparison {
    bool active = false;   // a material B is kept
    bool split = false;    // left half A, right half B
    SliderState materialB; // as slider positions, like A
    bool operator==(const Comparison&) const = default;
};

struct Scene {
    // The current material (A) as the 21 slider positions, masters included.
    SliderState sliders;
    LightSettings light;
    PreviewShape shape = PreviewShape::Drops;
    // The user's model while shape is Model: shared and never changed, so
    // copies of the scene (undo steps) cost nothing.
    std::shared_ptr<const Mesh> model;
    QString modelName;
    BackdropSettings backdrop;
    Shading shading = Shading::FixedFunction;
    Comparison compare;

    bool operator==(const Scene&) const = default;
};
