/*
 * Links the colour arrays of a material to groups of four slider positions. Writing goes through a
 * span that refers to the material itself, while reading works on a by-value copy, so later slider
 * updates cannot alter the values being converted.
 */
#include "material/ColourGroups.h"

#include "material/SliderScale.h"

#include <utility>

namespace {

// Material is deduced as const or non-const, so one switch serves both overloads of groupColour.
template <typename Material>
auto& colourArray(Material& material, ColourGroup group)
{
    switch (group) {
    case ColourGroup::Ambient:
        return material.Ambient;
    case ColourGroup::Diffuse:
        return material.Diffuse;
    case ColourGroup::Specular:
        return material.Specular;
    case ColourGroup::Emission:
        // Leaves the switch for the return below it, which also gives every other value a result.
        break;
    }
    return material.Emission;
}

} // namespace

std::span<float, 4> groupColour(TMaterial& material, ColourGroup group)
{
    return colourArray(material, group);
}

std::span<const float, 4> groupColour(const TMaterial& material, ColourGroup group)
{
    return colourArray(material, group);
}

void setGroupFromPositions(TMaterial& material, ColourGroup group, const std::array<int, 4>& positions)
{
    const std::span<float, 4> colour = groupColour(material, group);
    for (int i = 0; i < 4; ++i)
        colour[i] = SliderScale::componentFromPosition(positions[i]);
}

std::array<int, 4> groupPositions(TMaterial copy, ColourGroup group)
{
    const std::span<const float, 4> colour = groupColour(std::as_const(copy), group);
    std::array<int, 4> positions{};
    for (int i = 0; i < 4; ++i)
        positions[i] = SliderScale::positionFromComponent(colour[i]);
    return positions;
}

int shininessPosition(TMaterial copy)
{
    return SliderScale::positionFromShininess(copy.Shininess);
}
