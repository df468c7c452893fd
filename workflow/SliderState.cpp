/*
 * Reads and sets all slider positions as one array, with StateSliders fixing the index order that
 * reading, applying and merging share.
 */
#include "workflow/SliderState.h"

#include "app/Unit1.h"
#include "app/Unit1Layout.h"
#include "controls/TTrackBar.h"

std::array<TTrackBar*, 21> StateSliders(TForm1& Form)
{
    // TrackBar1 .. TrackBar16 row by row, TrackBar17, then the masters.
    std::array<TTrackBar*, 21> sliders{};
    // One index runs through both loops, so the table must hold four rows of four sliders: 16 + 1
    // + 4 fills the array exactly.
    std::size_t next = 0;
    for (const TColourGroupRow& row : ColourGroupRows)
        for (TTrackBarField slider : row.Sliders)
            sliders[next++] = Form.*slider;
    sliders[next++] = Form.TrackBar17;
    for (const TColourGroupRow& row : ColourGroupRows)
        sliders[next++] = Form.*row.Master;
    return sliders;
}

TSliderState ReadSliderState(TForm1& Form)
{
    TSliderState state{};
    const auto sliders = StateSliders(Form);
    for (std::size_t i = 0; i < sliders.size(); ++i)
        state[i] = sliders[i]->Position();
    return state;
}

void ApplySliderState(TForm1& Form, const TSliderState& State)
{
    // Indexes 17 to 20 are the masters; set last, they would overwrite colours already placed.
    const auto sliders = StateSliders(Form);
    for (std::size_t i = 17; i < 21; ++i)
        sliders[i]->SetPosition(State[i]);
    for (std::size_t i = 0; i < 17; ++i)
        sliders[i]->SetPosition(State[i]);
}

TSliderState StateWithNumbers(TForm1& Form, const MaterialNumbers& Numbers)
{
    TSliderState state = ReadSliderState(Form);
    const std::array<int, 17> positions = sliderPositions(Numbers);
    // Overwrites indexes 0 to 16 only, so the masters keep the positions just read.
    std::copy(positions.begin(), positions.end(), state.begin());
    return state;
}
