#pragma once

#include "scene/Scene.h"

// GL light 0 and the light model, set from a LightSettings in one place.
// The design's settings give exactly the design's calls: the light model's
// ambient, local viewer and two-sidedness, lighting and light 0 on, then
// the light's position and spot direction; every other parameter of the
// light is set only where it differs from what the context has (GL's
// initial values, which the design leaves in place). Needs the current
// context; the position and direction are taken in the current model-view
// frame (the identity for a light fixed to the viewer).
void applyLight(const LightSettings& Light);

// True when the current context's light is not Light (a context that
// applyLight never saw is taken to have the design's). The frame then sets
// it again, so a changed light needs nothing but a changed scene.
bool lightDiffers(const LightSettings& Light);

// The position and spot direction alone, in the current model-view frame:
// for a light that moves with the bodies, given after the turn each frame.
void placeLight(const LightSettings& Light);
