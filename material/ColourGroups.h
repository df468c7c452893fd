#pragma once

#include "material/Material.h"

#include <array>
#include <span>

// The four colours of the material, each edited by a group of four sliders
// (red, green, blue, alpha). Plain data: the window maps rows to its widgets.

enum class ColourGroup { Ambient, Diffuse, Specular, Emission };

// The group's colour in the material: red, green, blue, alpha.
std::span<float, 4> groupColour(TMaterial& material, ColourGroup group);
std::span<const float, 4> groupColour(const TMaterial& material, ColourGroup group);

// A master slider sets the red, green and blue sliders of its group, never
// the alpha.
inline constexpr int MasterComponents = 3;

// One step of SetSlidersFromMaterial: a colour group, or the shininess slider.
struct SliderSyncStep {
    bool isShininess;
    ColourGroup group; // only when !isShininess
};

// The order SetSlidersFromMaterial visits the sliders in. Shininess comes
// before emission, as the sliders are laid out.
inline constexpr std::array<SliderSyncStep, 5> SliderSyncOrder = {{
    {false, ColourGroup::Ambient},
    {false, ColourGroup::Diffuse},
    {false, ColourGroup::Specular},
    {true, ColourGroup::Ambient},
    {false, ColourGroup::Emission},
}};

// Group update: the group's whole colour from its four slider positions
// (red .. alpha); nothing else of the material changes.
void setGroupFromPositions(TMaterial& material, ColourGroup group, const std::array<int, 4>& positions);

// The positions SetSlidersFromMaterial gives a group's sliders (red .. alpha).
// Taken from a copy made before the group is visited, because every slider
// set runs a group update that rewrites the colour from the sliders not yet
// set.
std::array<int, 4> groupPositions(TMaterial copy, ColourGroup group);

// The shininess slider's position for the same step.
int shininessPosition(TMaterial copy);
