/*
 * Reads and restores all 21 slider positions as one array, whose index order StateSliders alone
 * fixes: colours, shininess, then masters.
 */
#include "app/SliderState.h"

#include "controls/TTrackBar.h"
#include "app/Unit1.h"

std::array<TTrackBar*, 21> StateSliders(TForm1& F)
{
    return {F.TrackBar1,  F.TrackBar2,  F.TrackBar3,  F.TrackBar4,  F.TrackBar5,  F.TrackBar6,  F.TrackBar7,
            F.TrackBar8,  F.TrackBar9,  F.TrackBar10, F.TrackBar11, F.TrackBar12, F.TrackBar13, F.TrackBar14,
            F.TrackBar15, F.TrackBar16, F.TrackBar17, F.TrackBar18, F.TrackBar19, F.TrackBar20, F.TrackBar21};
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
    const auto sliders = StateSliders(Form);
    // Masters go first because moving one also sets its group's red, green and blue sliders.
    // Restored last, a master at 50 would overwrite those three with 50.
    for (std::size_t i = 17; i < 21; ++i)
        sliders[i]->SetPosition(State[i]);
    for (std::size_t i = 0; i < 17; ++i)
        sliders[i]->SetPosition(State[i]);
}

TSliderState StateWithNumbers(TForm1& Form, const MaterialNumbers& Numbers)
{
    TSliderState state = ReadSliderState(Form);
    const std::array<int, 17> positions = sliderPositions(Numbers);
    // Only the first 17 entries are replaced; the masters keep their current positions, and no
    // slider moves here.
    std::copy(positions.begin(), positions.end(), state.begin());
    return state;
}
