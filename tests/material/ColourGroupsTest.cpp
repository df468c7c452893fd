#include "material/ColourGroups.h"
#include "material/MaterialFile.h"
#include "material/SliderScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// The window's sliders as far as the material logic sees them: clamped
// positions, and a change handler that runs only when a position changes.
struct SliderModel {
    TMaterial material;
    std::array<int, 16> colour{}; // TrackBar1 .. TrackBar16, layout start 0
    int shininess = 0;            // TrackBar17
    int groupUpdates = 0;

    std::array<int, 4> groupSliders(ColourGroup group) const
    {
        std::array<int, 4> positions{};
        for (std::size_t row = 0; row < ColourSliders.size(); ++row)
            if (ColourSliders[row].group == group)
                positions[ColourSliders[row].component] = colour[row];
        return positions;
    }

    void setColourSlider(ColourGroup group, int component, int position)
    {
        position = std::clamp(position, 0, SliderScale::ColourMax);
        for (std::size_t row = 0; row < ColourSliders.size(); ++row) {
            if (ColourSliders[row].group != group || ColourSliders[row].component != component)
                continue;
            if (colour[row] == position)
                return;
            colour[row] = position;
            ++groupUpdates;
            setGroupFromPositions(material, group, groupSliders(group));
        }
    }

    void setShininessSlider(int position)
    {
        position = std::clamp(position, 0, SliderScale::ShininessMax);
        if (shininess == position)
            return;
        shininess = position;
        material.Shininess = SliderScale::shininessFromPosition(position);
    }

    // What SetSlidersFromMaterial does with these pieces.
    void setSlidersFromMaterial()
    {
        for (const SliderSyncStep& step : SliderSyncOrder) {
            if (step.isShininess) {
                setShininessSlider(shininessPosition(material));
                continue;
            }
            const std::array<int, 4> positions = groupPositions(material, step.group);
            for (int component = 0; component < 4; ++component)
                setColourSlider(step.group, component, positions[component]);
        }
    }
};

void expectColour(const TMaterial& material, ColourGroup group, std::array<float, 4> expected)
{
    const auto colour = groupColour(material, group);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(colour[i], expected[i]) << "component " << i;
}

} // namespace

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
        EXPECT_EQ(groupColour(material, group).data(), field);
        EXPECT_EQ(groupColour(std::as_const(material), group).data(), field);
    }
}

TEST(MaterialGroups, PlannerOnTheDefaults)
{
    const TMaterial defaults;
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Ambient), (std::array{203, 203, 203, 0}));
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Diffuse), (std::array{50, 50, 50, 0}));
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Specular), (std::array{255, 255, 255, 0}));
    EXPECT_EQ(shininessPosition(defaults), 128);
    EXPECT_EQ(groupPositions(defaults, ColourGroup::Emission), (std::array{255, 255, 255, 0}));
}

// The first slider set rewrites the whole colour from sliders that are still
// at 0; planning the group from a copy keeps that from leaking into the rest.
TEST(MaterialGroups, ShowTimeSyncFromTheDefaults)
{
    SliderModel window;
    window.setSlidersFromMaterial();

    EXPECT_EQ(window.colour, (std::array{203, 203, 203, 0, 50, 50, 50, 0, 255, 255, 255, 0,
                                         255, 255, 255, 0}));
    EXPECT_EQ(window.shininess, 128);
    // Alpha sliders already sit at 0, so three updates per group.
    EXPECT_EQ(window.groupUpdates, 12);

    const float a = 52.0f / 255.0f;
    const float d = 205.0f / 255.0f;
    expectColour(window.material, ColourGroup::Ambient, {a, a, a, 1.0f});
    expectColour(window.material, ColourGroup::Diffuse, {d, d, d, 1.0f});
    expectColour(window.material, ColourGroup::Specular, {0.0f, 0.0f, 0.0f, 1.0f});
    expectColour(window.material, ColourGroup::Emission, {0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(window.material.Shininess, 0);
    EXPECT_FLOAT_EQ(a, 0.20392157f);
    EXPECT_FLOAT_EQ(d, 0.80392158f);

    EXPECT_EQ(SliderScale::colourLabelText(window.colour[0]), "52");
    EXPECT_EQ(SliderScale::colourLabelText(window.colour[4]), "205");
}

// Before any sync, moving one slider rewrites its whole colour from the
// layout's start positions; the other colours stay.
TEST(MaterialGroups, GroupUpdateWritesAllFourComponents)
{
    SliderModel window;
    window.setColourSlider(ColourGroup::Ambient, 0, 100);
    expectColour(window.material, ColourGroup::Ambient, {155.0f / 255.0f, 1.0f, 1.0f, 1.0f});
    expectColour(window.material, ColourGroup::Diffuse, {0.8f, 0.8f, 0.8f, 1.0f});
    EXPECT_EQ(window.material.Shininess, 0);
}

TEST(MaterialGroups, SyncOfComponentsOutsideTheRangeEndsAtTheSliderLimits)
{
    SliderModel window;
    window.material.Specular[0] = -0.5f;
    window.material.Specular[1] = 1.5f;
    window.material.Shininess = -10;
    window.setSlidersFromMaterial();
    EXPECT_EQ(window.colour[8], 255);
    EXPECT_EQ(window.colour[9], 0);
    EXPECT_EQ(window.shininess, 128);
    expectColour(window.material, ColourGroup::Specular, {0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(window.material.Shininess, 0);
}

// The masters set red, green and blue only.
TEST(MaterialGroups, MastersCoverRedGreenBlue)
{
    SliderModel window;
    window.setSlidersFromMaterial();
    for (ColourGroup group : MasterSliders)
        for (int component = 0; component < MasterComponents; ++component)
            window.setColourSlider(group, component, 100);
    const float v = 155.0f / 255.0f;
    for (ColourGroup group : MasterSliders)
        expectColour(window.material, group, {v, v, v, 1.0f});
}
