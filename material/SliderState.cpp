/*
 * Turns slider positions into a material and puts a material's numbers into a slider state. Each
 * function returns a new value and leaves its input as it was. stateMaterial clamps first, then
 * converts group by group.
 */
#include "material/SliderState.h"

#include "material/SliderScale.h"

#include <algorithm>

std::array<int, 4> SliderState::groupPositions(ColourGroup group) const
{
    std::array<int, 4> group4{};
    for (int c = 0; c < 4; ++c)
        group4[static_cast<std::size_t>(c)] = positions[colourIndex(group, c)];
    return group4;
}

SliderState clampedState(const SliderState& state)
{
    SliderState clamped = state;
    for (std::size_t i = 0; i < SliderState::Count; ++i) {
        // The masters are colour sliders of their own.
        const int max = i < MaterialValues.size() ? MaterialValues[i].maximum : SliderScale::ColourMax;
        clamped.positions[i] = std::clamp(state.positions[i], 0, max);
    }
    return clamped;
}

SliderState stateWithNumbers(const SliderState& base, const MaterialNumbers& numbers)
{
    SliderState state = base;
    const std::array<int, 17> positions = sliderPositions(numbers);
    // Only the first seventeen positions are replaced; those after them, the masters, keep the
    // values of base.
    std::copy(positions.begin(), positions.end(), state.positions.begin());
    return state;
}

TMaterial stateMaterial(const SliderState& state)
{
    // Clamping must come first because the scale functions narrow to 8 bits: shininess position
    // 129 would give -1, which wraps to 255 instead of 0.
    const SliderState clamped = clampedState(state);
    TMaterial material;
    for (ColourGroup group : {ColourGroup::Ambient, ColourGroup::Diffuse, ColourGroup::Specular, ColourGroup::Emission})
        setGroupFromPositions(material, group, clamped.groupPositions(group));
    material.Shininess = SliderScale::shininessFromPosition(clamped.positions[SliderState::ShininessIndex]);
    return material;
}
