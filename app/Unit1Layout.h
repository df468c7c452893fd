#pragma once

// The tables the main window is built from: one description per control.
// Shared by the layout (Unit1Layout.cpp), the handlers (Unit1.cpp) and the
// window's extras (accessible names, slider state); nothing outside app/.

#include <QString>

#include <array>

#include "app/Unit1.h"
#include "material/ColourGroups.h"

using TTrackBarField = TTrackBar* TForm1::*;
using TLabelField = TLabel* TForm1::*;
using TPanelField = TPanel* TForm1::*;
using THandler = void (TForm1::*)(QObject*);

// One row per colour group: its panel, labels, sliders and handlers. The
// four groups are laid out alike inside their panels.
struct TColourGroupRow {
    ColourGroup Group;
    const char* Name; // what a screen reader calls the group
    TPanelField Panel;
    int Left, Top, Width;
    TLabelField CaptionLabel;
    const char* Caption;
    int CaptionWidth;
    TLabelField HeaderLabel;
    TTrackBarField Sliders[4];  // red, green, blue, alpha
    TLabelField ValueLabels[4]; // under the sliders
    THandler Handlers[4];
    TTrackBarField Master;
    int MasterLeft, MasterTop, MasterStart;
    THandler MasterHandler;
};

// clang-format off
inline constexpr std::array<TColourGroupRow, 4> ColourGroupRows = {{
    {ColourGroup::Ambient, "Ambient", &TForm1::Panel1, 687, 8, 105,
     &TForm1::Label2, "Ambient color", 100, &TForm1::Label1,
     {&TForm1::TrackBar1, &TForm1::TrackBar2, &TForm1::TrackBar3, &TForm1::TrackBar4},
     {&TForm1::Label9, &TForm1::Label11, &TForm1::Label12, &TForm1::Label13},
     {&TForm1::TrackBar1Change, &TForm1::TrackBar2Change, &TForm1::TrackBar3Change, &TForm1::TrackBar4Change},
     &TForm1::TrackBar18, 663, 46, 203, &TForm1::TrackBar18Change},
    {ColourGroup::Diffuse, "Diffuse", &TForm1::Panel2, 879, 8, 105,
     &TForm1::Label4, "Diffuse color", 100, &TForm1::Label3,
     {&TForm1::TrackBar5, &TForm1::TrackBar6, &TForm1::TrackBar7, &TForm1::TrackBar8},
     {&TForm1::Label17, &TForm1::Label16, &TForm1::Label15, &TForm1::Label14},
     {&TForm1::TrackBar5Change, &TForm1::TrackBar6Change, &TForm1::TrackBar7Change, &TForm1::TrackBar8Change},
     &TForm1::TrackBar19, 855, 46, 50, &TForm1::TrackBar19Change},
    {ColourGroup::Specular, "Specular", &TForm1::Panel3, 687, 328, 158,
     &TForm1::Label6, "Specular settings", 154, &TForm1::Label5,
     {&TForm1::TrackBar9, &TForm1::TrackBar10, &TForm1::TrackBar11, &TForm1::TrackBar12},
     {&TForm1::Label21, &TForm1::Label20, &TForm1::Label19, &TForm1::Label18},
     {&TForm1::TrackBar9Change, &TForm1::TrackBar10Change, &TForm1::TrackBar11Change, &TForm1::TrackBar12Change},
     &TForm1::TrackBar20, 663, 366, 255, &TForm1::TrackBar20Change},
    {ColourGroup::Emission, "Emission", &TForm1::Panel4, 879, 328, 105,
     &TForm1::Label8, "Emission color", 100, &TForm1::Label7,
     {&TForm1::TrackBar13, &TForm1::TrackBar14, &TForm1::TrackBar15, &TForm1::TrackBar16},
     {&TForm1::Label25, &TForm1::Label24, &TForm1::Label23, &TForm1::Label22},
     {&TForm1::TrackBar13Change, &TForm1::TrackBar14Change, &TForm1::TrackBar15Change, &TForm1::TrackBar16Change},
     &TForm1::TrackBar21, 855, 366, 255, &TForm1::TrackBar21Change},
}};
// clang-format on

// The rows are indexed by ColourGroup: row i must describe group i.
constexpr bool rowsFollowColourGroups()
{
    for (std::size_t i = 0; i < ColourGroupRows.size(); ++i)
        if (static_cast<std::size_t>(ColourGroupRows[i].Group) != i)
            return false;
    return true;
}
static_assert(rowsFollowColourGroups(), "ColourGroupRows must be in the order of ColourGroup");

inline const TColourGroupRow& colourGroupRow(ColourGroup Group)
{
    return ColourGroupRows[static_cast<std::size_t>(Group)];
}

// Red, green, blue, alpha: the components of every colour group.
inline constexpr const char* ComponentNames[4] = {"red", "green", "blue", "alpha"};
