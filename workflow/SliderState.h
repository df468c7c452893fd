#pragma once

#include <array>

#include "material/MaterialNumbers.h"

class TForm1;
class TTrackBar;

// The positions of all 21 sliders: TrackBar1 .. TrackBar16 (colours),
// TrackBar17 (shininess), TrackBar18 .. TrackBar21 (masters). What an undo
// step restores and what a preset or a load sets.
using TSliderState = std::array<int, 21>;

// The sliders in that order.
std::array<TTrackBar*, 21> StateSliders(TForm1& Form);

TSliderState ReadSliderState(TForm1& Form);

// Sets the sliders: the masters first, since moving one sets its group's
// sliders, then the others, so each ends where the state has it. The change
// handlers set Material and the labels as for a user's move.
void ApplySliderState(TForm1& Form, const TSliderState& State);

// The current state with the colour and shininess sliders placed for
// Numbers; the masters stay.
TSliderState StateWithNumbers(TForm1& Form, const MaterialNumbers& Numbers);
