#pragma once

#include "material/ColourGroups.h"
#include "material/SliderScale.h"

#include <array>
#include <cstddef>

// The seventeen numbers of a material, described once: what each is called,
// which group it belongs to, its range and where it is kept. The sliders, the
// values dialog, the readers and the screen reader names all read this table,
// so a name or a range is never spelled twice.

// Red, green, blue, alpha: the components of every colour group.
inline constexpr std::array<const char*, 4> ComponentNames = {"red", "green", "blue", "alpha"};

// Ambient .. Emission, in ColourGroup order: how a group is called on screen
// and by a screen reader.
inline constexpr std::array<const char*, 4> ColourGroupNames = {"Ambient", "Diffuse", "Specular", "Emission"};

inline constexpr const char* colourGroupName(ColourGroup group)
{
    return ColourGroupNames[static_cast<std::size_t>(group)];
}

struct MaterialValue {
    const char* name;      // "Ambient red" .. "Shininess": its slider's accessible name
    const char* groupName; // "Ambient" .. "Emission", or "Shininess"
    bool isShininess;
    ColourGroup group; // only when !isShininess
    int component;     // 0..3, red .. alpha; only when !isShininess
    int minimum;       // the number's range, which is its slider's range
    int maximum;
    // Where the number is kept: MaterialNumbers' colours (0..15) or its
    // shininess (16), and the same position in SliderState::positions.
    std::size_t index;
};

// clang-format off
inline constexpr std::array<MaterialValue, 17> MaterialValues = {{
    {"Ambient red",     "Ambient",  false, ColourGroup::Ambient,  0, 0, SliderScale::ColourMax, 0},
    {"Ambient green",   "Ambient",  false, ColourGroup::Ambient,  1, 0, SliderScale::ColourMax, 1},
    {"Ambient blue",    "Ambient",  false, ColourGroup::Ambient,  2, 0, SliderScale::ColourMax, 2},
    {"Ambient alpha",   "Ambient",  false, ColourGroup::Ambient,  3, 0, SliderScale::ColourMax, 3},
    {"Diffuse red",     "Diffuse",  false, ColourGroup::Diffuse,  0, 0, SliderScale::ColourMax, 4},
    {"Diffuse green",   "Diffuse",  false, ColourGroup::Diffuse,  1, 0, SliderScale::ColourMax, 5},
    {"Diffuse blue",    "Diffuse",  false, ColourGroup::Diffuse,  2, 0, SliderScale::ColourMax, 6},
    {"Diffuse alpha",   "Diffuse",  false, ColourGroup::Diffuse,  3, 0, SliderScale::ColourMax, 7},
    {"Specular red",    "Specular", false, ColourGroup::Specular, 0, 0, SliderScale::ColourMax, 8},
    {"Specular green",  "Specular", false, ColourGroup::Specular, 1, 0, SliderScale::ColourMax, 9},
    {"Specular blue",   "Specular", false, ColourGroup::Specular, 2, 0, SliderScale::ColourMax, 10},
    {"Specular alpha",  "Specular", false, ColourGroup::Specular, 3, 0, SliderScale::ColourMax, 11},
    {"Emission red",    "Emission", false, ColourGroup::Emission, 0, 0, SliderScale::ColourMax, 12},
    {"Emission green",  "Emission", false, ColourGroup::Emission, 1, 0, SliderScale::ColourMax, 13},
    {"Emission blue",   "Emission", false, ColourGroup::Emission, 2, 0, SliderScale::ColourMax, 14},
    {"Emission alpha",  "Emission", false, ColourGroup::Emission, 3, 0, SliderScale::ColourMax, 15},
    {"Shininess",       "Shininess", true, ColourGroup::Ambient,  0, 0, SliderScale::ShininessMax, 16},
}};
// clang-format on

inline constexpr std::size_t ShininessValueIndex = 16;

// The row of a colour component.
inline constexpr const MaterialValue& colourValue(ColourGroup group, int component)
{
    return MaterialValues[static_cast<std::size_t>(group) * 4 + static_cast<std::size_t>(component)];
}

// The order the material file writes the values in (ambient, diffuse,
// specular, shininess, emission), as indices into MaterialValues: what the
// readers report in and Tab goes through.
inline constexpr std::array<std::size_t, 17> MaterialFileOrder = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                                  9, 10, 11, 16, 12, 13, 14, 15};

// Each row is kept at its own index.
constexpr bool rowsAtTheirIndex()
{
    for (std::size_t i = 0; i < MaterialValues.size(); ++i)
        if (MaterialValues[i].index != i)
            return false;
    return true;
}
static_assert(rowsAtTheirIndex(), "MaterialValues must be in the order of their index");
static_assert(MaterialValues[ShininessValueIndex].isShininess);
