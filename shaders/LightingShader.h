#pragma once

#include "material/Material.h"
#include "scene/Scene.h"

#include <array>
#include <string>

// The view's lighting (the material, light 0 and the light model, every
// field of LightSettings) as a GLSL program that draws like the
// fixed-function pipeline (shaders/LightingModel states the equation). The
// material and the light are constants in the program; the position and
// the spot direction of the light are taken as eye-space values. Every float
// is written as the shortest decimal that reads back as exactly that float.
// The first line of every text (the second in GLSL ES, whose #version line
// must come first) is the copied OpenGL code's comment of the 17
// numbers, so Load and Paste read a program back to the same sliders.

enum class GlslDialect {
    // OpenGL 2.0 compatibility: gl_Vertex, gl_Normal, gl_ModelViewMatrix,
    // gl_NormalMatrix and gl_ModelViewProjectionMatrix; no other GL state.
    Compatibility110,
    // OpenGL 3.3 core and OpenGL ES 3.0 / WebGL 2: attributes position
    // (location 0) and normal (location 1), uniforms modelViewMatrix,
    // projectionMatrix and normalMatrix, as three.js names them.
    Core330,
    Es300,
    // Vulkan (SPIR-V through glslang): the same attributes, every varying at
    // an explicit location, the three matrices in one uniform block at set 0,
    // binding 0.
    Vulkan450,
};

enum class LightingRate {
    PerVertex, // Gouraud: the fixed-function pipeline's own result
    PerPixel,  // the same equation for every fragment
};

// Where the program takes the light's position and spot direction from:
// constants like every other value, or the uniforms lightPosition (vec4) and
// lightSpotDirection (vec3), in eye space, for a light that moves with the
// bodies and so changes every frame.
enum class LightPlacement { Constant, Uniform };

struct GlslProgram {
    std::string vertex;
    std::string fragment;
};

GlslProgram lightingProgram(const TMaterial& material, const LightSettings& light, GlslDialect dialect,
                            LightingRate rate, LightPlacement placement = LightPlacement::Constant);

// The light as the programs take it: its position (w included) and spot
// direction carried into eye space by ModelView (column-major, as GL keeps
// it: the position by the whole matrix, the direction by its upper 3 x 3, as
// glLightfv does), no longer moving with the bodies.
LightSettings lightInEyeSpace(const LightSettings& light, const std::array<float, 16>& modelView);

// The view's camera at the start, before any turn: the eye at (0, 0, -8)
// looking at the origin, +y up. A light that moves with the bodies is
// written where this puts it.
std::array<float, 16> startCamera();

// The constants and one function, vec4 fixedFunctionLighting(vec3
// eyePosition, vec3 eyeNormal), for a program of the user's own: valid in
// every dialect above (without a #version line, which the program gives).
std::string lightingFunction(const TMaterial& material, const LightSettings& light);

// A float as GLSL reads it back exactly: "0.20392157", "1.0", "1.0e-05".
std::string glslFloat(float value);
