/*
 * Checks that the accessor reaches the right array of a material and that the planner turns a
 * default material into slider positions. Positions run downwards, so a full component stands at
 * 0.
 */
#include "material/ColourGroups.h"
#include "material/SliderScale.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

TEST(MaterialGroups, ColourAccessorPicksTheGroupsField)
{
    TMaterial material;
    const std::pair<ColourGroup, float*> fields[] = {
        {ColourGroup::Ambient, material.Ambient},
        {ColourGroup::Diffuse, material.Diffuse},
        {ColourGroup::Specular, material.Specular},
        {ColourGroup::Emission, material.Emission},
    };
    for (const auto& [group, field] : fields) {
        // Addresses are compared, not values, so an accessor that returned a copy would fail.
        EXPECT_EQ(groupColour(material, group).data(), field);
        EXPECT_EQ(groupColour(std::as_const(material), group).data(), field);
    }
}

TEST(MaterialGroups, PlannerOnTheDefaults)
{
    const TMaterial defaults;
    // 0.2 is 51 of 255, yet the position is 203 and not 204.
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Ambient), (std::array{203, 203, 203, 0}));
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Diffuse), (std::array{50, 50, 50, 0}));
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Specular), (std::array{255, 255, 255, 0}));
    EXPECT_EQ(shininessPosition(defaults), 128);
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Emission), (std::array{255, 255, 255, 0}));
}
