#pragma once

#include "material/Material.h"
#include "scene/Scene.h"

#include <array>

// OpenGL's lighting equation for one light (light 0) and the light model, as
// the fixed-function pipeline evaluates it per vertex and as the generated
// programs evaluate it per vertex or per pixel: the reference the programs
// are checked against where the fixed-function pipeline cannot be one.
//
//   colour = emission + ambient * sceneAmbient
//          + attenuation * spot * (ambient * lightAmbient
//                                  + max(N.L, 0) * diffuse * lightDiffuse
//                                  + (N.L > 0 ? max(N.H, 0)^shininess : 0) * specular * lightSpecular)
//
// with 0^0 = 1, the colour clamped to 0..1 and the alpha the diffuse alpha.
// L points from the point to the light, H is L plus the direction to the
// viewer ((0, 0, 1) unless the viewer is local), normalised. Attenuation and
// the spot apply to a positional light only, as in Mesa.

using Colour = std::array<float, 4>;
using Vector3 = std::array<float, 3>;

// The colour of a point at EyePosition with the normal EyeNormal (eye space;
// normalised here). The caller flips the normal of a back face where the
// light model is two-sided.
Colour fixedFunctionColour(const TMaterial& material, const LightSettings& light, const Vector3& eyePosition,
                           const Vector3& eyeNormal);

// The cosine of the spot's cut-off as the programs carry it, in float: -1
// for 180 (no spot).
float spotCosCutoff(const LightSettings& light);

// Whether the light is a spot: a positional light with a cut-off below 180.
bool isSpot(const LightSettings& light);

// Whether the light weakens with distance: positional, and the attenuation
// not GL's initial 1, 0, 0.
bool isAttenuated(const LightSettings& light);
