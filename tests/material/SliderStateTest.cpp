/*
 * Checks the slider positions that stand for a material, and the wrapping of turn angles. Numbers
 * become positions through stateWithNumbers, positions become a TMaterial through stateMaterial,
 * and materialNumbers or materialFileLines reads the result back for comparison. Scales run
 * backwards: position 0 is the largest value. The tests share only the helper stateOf, so they can
 * run in any order.
 */
#include "material/SliderState.h"

#include "material/ClassicMaterials.h"
#include "material/MaterialFile.h"
#include "material/SliderScale.h"
#include "material/TurnAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// The fill covers every slot, so it has to come first; shininess and the four masters then
// overwrite theirs.
SliderState stateOf(int colour, int shininess, int master)
{
    SliderState state;
    state.positions.fill(colour);
    state.positions[SliderState::ShininessIndex] = shininess;
    for (ColourGroup group : {ColourGroup::Ambient, ColourGroup::Diffuse, ColourGroup::Specular, ColourGroup::Emission})
        state.positions[SliderState::masterIndex(group)] = master;
    return state;
}

} // namespace

TEST(SliderState, IndicesFollowTheSliderNumbers)
{
    // TrackBar n is index n - 1: colours group by group, shininess, masters.
    EXPECT_EQ(SliderState::colourIndex(ColourGroup::Ambient, 0), 0u);   // TrackBar1
    // Four sliders per group: group 1, component 1 gives 1 * 4 + 1 = 5.
    EXPECT_EQ(SliderState::colourIndex(ColourGroup::Diffuse, 1), 5u);   // TrackBar6
    EXPECT_EQ(SliderState::colourIndex(ColourGroup::Emission, 3), 15u); // TrackBar16
    EXPECT_EQ(SliderState::ShininessIndex, 16u);                        // TrackBar17
    EXPECT_EQ(SliderState::masterIndex(ColourGroup::Ambient), 17u);     // TrackBar18
    EXPECT_EQ(SliderState::masterIndex(ColourGroup::Emission), 20u);    // TrackBar21

    // Each slot holds its own index, so the slice shows which slots it was read from: the third
    // group starts at 2 * 4 = 8.
    SliderState state;
    for (std::size_t i = 0; i < SliderState::Count; ++i)
        state.positions[i] = static_cast<int>(i);
    EXPECT_EQ(state.groupPositions(ColourGroup::Specular), (std::array{8, 9, 10, 11}));
}

TEST(SliderState, NumbersPlaceColoursAndShininessAndKeepTheMasters)
{
    MaterialNumbers numbers;
    // Sixteen different values, so two swapped colours would show. None of them maps to 7, the
    // base position, so a colour left unset would show too.
    for (int i = 0; i < 16; ++i)
        numbers.colours[static_cast<std::size_t>(i)] = i * 10;
    numbers.shininess = 100;
    const SliderState base = stateOf(7, 7, 42);
    const SliderState state = stateWithNumbers(base, numbers);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(state.positions[static_cast<std::size_t>(i)], 255 - i * 10) << "colour " << i;
    // Shininess counts down from 128, not 255: 128 - 100 = 28.
    EXPECT_EQ(state.positions[SliderState::ShininessIndex], 28);
    for (std::size_t i = 17; i < SliderState::Count; ++i)
        EXPECT_EQ(state.positions[i], 42) << "master " << i;
    EXPECT_NE(state, base);
    // Placing the same numbers again changes nothing.
    EXPECT_EQ(stateWithNumbers(state, numbers), state);
}

TEST(SliderState, EveryPresetComesBackAsItsNumbersAndFileLines)
{
    // Numbers -> positions -> the group updates' material -> what the export
    // writes: the same numbers, for every preset and the defaults.
    std::vector<MaterialNumbers> all{openGLDefaultNumbers()};
    for (const ClassicMaterial& preset : classicMaterials())
        all.push_back(presetNumbers(preset));
    for (const MaterialNumbers& numbers : all) {
        // The base has every slider at 0, which reads as 255 or shininess 128. A number of 51 goes
        // to position 204, then to 51/255, and comes back as 51.
        const TMaterial material = stateMaterial(stateWithNumbers(stateOf(0, 0, 0), numbers));
        EXPECT_EQ(materialNumbers(material), numbers) << materialNumbersText(numbers);
    }
    const TMaterial defaults;
    EXPECT_EQ(materialFileLines(stateMaterial(stateWithNumbers({}, openGLDefaultNumbers()))),
              materialFileLines(defaults));
}

TEST(SliderState, MaterialIgnoresTheMastersAndClampsLikeTheSliders)
{
    // A master that disagrees with its group does not enter the material:
    // only the group's own sliders do.
    EXPECT_EQ(materialNumbers(stateMaterial(stateOf(100, 28, 0))),
              materialNumbers(stateMaterial(stateOf(100, 28, 255))));

    // One value below the range and two above it, so both ends are tested.
    const SliderState wild = stateOf(-5, 500, 300);
    const SliderState clamped = clampedState(wild);
    EXPECT_EQ(clamped.positions[0], 0);
    EXPECT_EQ(clamped.positions[SliderState::ShininessIndex], SliderScale::ShininessMax);
    EXPECT_EQ(clamped.positions[SliderState::masterIndex(ColourGroup::Diffuse)], SliderScale::ColourMax);
    // Takes the unclamped state on purpose: stateMaterial has to limit positions itself. Position
    // -5 counts as 0, giving 1.0, and 500 counts as 128, giving shininess 0.
    const TMaterial material = stateMaterial(wild);
    EXPECT_EQ(material.Ambient[0], 1.0f);
    EXPECT_EQ(material.Shininess, 0);
}

TEST(TurnAngle, WrapsBeyondAWholeTurnOnly)
{
    struct Case {
        float in, out;
    };
    // Exactly 360 stays, in either direction, so a plain remainder, which gives 0, would fail. The
    // sign is kept: -1000 + 2 * 360 = -280.
    const Case cases[] = {
        {0.0f, 0.0f},   {360.0f, 360.0f}, {-360.0f, -360.0f},  {361.0f, 1.0f},   {-361.0f, -1.0f},
        {360.5f, 0.5f}, {1081.0f, 1.0f},  {-1000.0f, -280.0f}, {720.0f, 360.0f}, // one turn off leaves 360, which stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapTurnAngle(c.in), c.out) << c.in;
    // No hang on angles no turn can shorten.
    EXPECT_LE(std::fabs(wrapTurnAngle(1.0e30f)), 360.0f);
    EXPECT_TRUE(std::isinf(wrapTurnAngle(std::numeric_limits<float>::infinity())));
    // NaN never equals itself, so EXPECT_EQ could not test this.
    EXPECT_TRUE(std::isnan(wrapTurnAngle(std::numeric_limits<float>::quiet_NaN())));
}
