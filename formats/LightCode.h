#pragma once

#include "scene/Scene.h"

#include <string>

// C code for another program that sets GL light 0 and the light model as
// light has them, where they differ from this program's own light: run after
// the state this program starts with, it gives the same light. The calls
// come in the order this program gives them at start (the light model's
// ambient, local viewer and two-sidedness, the position, the spot
// direction), then the light's other parameters in glLight's order (ambient,
// diffuse, specular, spot exponent and cut-off, the three attenuations).
// Like the copied material code: a comment first, the arrays, then the
// calls; every float is the shortest decimal that reads back as exactly that
// float. The comment says in which frame to give the position and direction
// (eye space, or after the bodies' own transform for a light that moves with
// them). A light like this program's own gives the comment alone.
std::string lightCode(const LightSettings& light);
