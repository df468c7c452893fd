#pragma once

#include "material/ColourGroups.h"
#include "material/Material.h"
#include "material/MaterialNumbers.h"
#include "material/MaterialValues.h"

#include <array>
#include <cstddef>

// The positions of all 21 sliders, the material's whole state as the window
// shows it: the sixteen colour sliders group by group, red, green, blue,
// alpha (TrackBar1 .. TrackBar16), the shininess slider (TrackBar17), then
// the four masters (TrackBar18 .. TrackBar21). What an undo step restores
// and what a preset, a load or a paste sets. A plain value: the window reads
// it from its sliders and applies it to them in one go.
struct SliderState {
    static constexpr std::size_t Count = 21;
    static constexpr std::size_t ShininessIndex = ShininessValueIndex;

    static constexpr std::size_t colourIndex(ColourGroup group, int component)
    {
        return static_cast<std::size_t>(group) * 4 + static_cast<std::size_t>(component);
    }
    static constexpr std::size_t masterIndex(ColourGroup group) { return 17 + static_cast<std::size_t>(group); }

    std::array<int, Count> positions{};

    // A group's four colour positions, red .. alpha.
    std::array<int, 4> groupPositions(ColourGroup group) const;

    bool operator==(const SliderState&) const = default;
};

// Each position clamped to its slider's range, as the sliders clamp a
// position set from code.
SliderState clampedState(const SliderState& state);

// The state with the colour and shininess sliders placed for Numbers; the
// masters stay where Base has them, since numbers say nothing of them.
SliderState stateWithNumbers(const SliderState& base, const MaterialNumbers& numbers);

// The material the window's group updates make of a state once its sliders
// are in (clamped): each colour from its group's four positions, the
// shininess from its slider. The masters do not enter it.
TMaterial stateMaterial(const SliderState& state);
