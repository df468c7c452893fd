#pragma once

#include <GL/gl.h>

#include <array>
#include <cstdint>

#include "controls/KeyCodes.h"
#include "controls/TForm.h"
#include "material/ColourGroups.h"
#include "material/Material.h"
#include "material/SliderState.h"
#include "view/DropMesh.h"
#include "view/Frame.h"

class QTimer;
class TAnchorLayout;
class TButton;
class TLabel;
class MaterialActions;
class SceneOwner;
class TMemo;
class TPanel;
class TSaveDialog;
class TTrackBar;

// The program's one window. It owns every control and all state of the run:
// the material, the drop mesh, the rotation angles, the key-state table and
// the backdrop texture. All behaviour sits in the handlers below, each run by
// the dispatch wrapper where its event is delivered.
class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(QWidget* Owner = nullptr);
    ~TForm1() override;

    // Controls, named as laid out.
    TPanel* Panel3D = nullptr;
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel3 = nullptr;
    TPanel* Panel4 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label12 = nullptr;
    TLabel* Label13 = nullptr;
    TLabel* Label14 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* Label16 = nullptr;
    TLabel* Label17 = nullptr;
    TLabel* Label18 = nullptr;
    TLabel* Label19 = nullptr;
    TLabel* Label20 = nullptr;
    TLabel* Label21 = nullptr;
    TLabel* Label22 = nullptr;
    TLabel* Label23 = nullptr;
    TLabel* Label24 = nullptr;
    TLabel* Label25 = nullptr;
    TLabel* Label26 = nullptr;
    TTrackBar* TrackBar1 = nullptr;
    TTrackBar* TrackBar2 = nullptr;
    TTrackBar* TrackBar3 = nullptr;
    TTrackBar* TrackBar4 = nullptr;
    TTrackBar* TrackBar5 = nullptr;
    TTrackBar* TrackBar6 = nullptr;
    TTrackBar* TrackBar7 = nullptr;
    TTrackBar* TrackBar8 = nullptr;
    TTrackBar* TrackBar9 = nullptr;
    TTrackBar* TrackBar10 = nullptr;
    TTrackBar* TrackBar11 = nullptr;
    TTrackBar* TrackBar12 = nullptr;
    TTrackBar* TrackBar13 = nullptr;
    TTrackBar* TrackBar14 = nullptr;
    TTrackBar* TrackBar15 = nullptr;
    TTrackBar* TrackBar16 = nullptr;
    TTrackBar* TrackBar17 = nullptr;
    TTrackBar* TrackBar18 = nullptr;
    TTrackBar* TrackBar19 = nullptr;
    TTrackBar* TrackBar20 = nullptr;
    TTrackBar* TrackBar21 = nullptr;
    TButton* Button1 = nullptr;
    TMemo* Memo1 = nullptr;
    QTimer* Timer1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    // The view's context menu and what else the window offers beyond the
    // sliders: presets, loading, copy and paste, image, undo, mouse turning.
    MaterialActions* Actions = nullptr;
    // The scene shown (material, shape, light, ...) and its undo history:
    // the sliders follow it, the frame draws it.
    SceneOwner* CurrentScene = nullptr;

    // State of the run.
    float RotationX = 0.0f;
    float RotationZ = 0.0f;
    bool KeyDown[256] = {};
    GLuint BackgroundTexture = 0;
    TMaterial Material;
    TDropMesh Drop;

    // Handlers.
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, TCloseAction& Action);
    void FormKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void FormKeyUp(QObject* Sender, std::uint16_t& Key, TShiftState Shift);
    void Panel3DResize(QObject* Sender);
    void Timer1Timer(QObject* Sender);
    // The view came on screen: its frame is drawn at once, not at the next tick.
    void viewExposed(QObject* Sender);
    void Button1Click(QObject* Sender);
    void TrackBar1Change(QObject* Sender);
    void TrackBar2Change(QObject* Sender);
    void TrackBar3Change(QObject* Sender);
    void TrackBar4Change(QObject* Sender);
    void TrackBar5Change(QObject* Sender);
    void TrackBar6Change(QObject* Sender);
    void TrackBar7Change(QObject* Sender);
    void TrackBar8Change(QObject* Sender);
    void TrackBar9Change(QObject* Sender);
    void TrackBar10Change(QObject* Sender);
    void TrackBar11Change(QObject* Sender);
    void TrackBar12Change(QObject* Sender);
    void TrackBar13Change(QObject* Sender);
    void TrackBar14Change(QObject* Sender);
    void TrackBar15Change(QObject* Sender);
    void TrackBar16Change(QObject* Sender);
    void TrackBar17Change(QObject* Sender);
    void TrackBar18Change(QObject* Sender);
    void TrackBar19Change(QObject* Sender);
    void TrackBar20Change(QObject* Sender);
    void TrackBar21Change(QObject* Sender);

    // One tick's advance of the angles from the key-state table.
    void UpdateRotation();
    // Positions the colour and shininess sliders from Material; their change
    // handlers write Material and the labels back.
    void SetSlidersFromMaterial();

    // What the view's menu, the undo and the mouse reach the window by (the
    // window hands them these as callbacks, never itself).
    // The 21 sliders in the order of SliderState.
    std::array<TTrackBar*, SliderState::Count> stateSliders() const;
    SliderState sliderState() const;
    // Sets every slider with its signals blocked, then runs each group's
    // update once: Material and the labels end as after a user's moves to
    // the same positions, and no handler runs in between.
    void applySliderState(const SliderState& State);
    // Key-up for every key the table holds down: keys let go while a dialog
    // or the menu had the keyboard never reached the key handlers.
    void releaseHeldKeys();
    // Turns the bodies by the given degrees, wrapped as the keys wrap.
    void turnBy(float DegreesX, float DegreesZ);
    // Draws the frame of the window's state into the back buffer, unshown.
    void renderViewFrame();
    // What the frame draws: the owner's scene with the run's angles, the
    // material, the backdrop and the shape's mesh.
    FrameInput viewFrame() const;
    // The sliders follow the owner's scene: set in one go where they differ.
    void sceneChanged();

private:
    void buildLayout();
    void bindEvents();
    // Rewrites one colour of Material from its group's four sliders, and the
    // group's value labels.
    void updateColourGroup(int Group);
    void updateShininess();
    // Sets the red, green and blue sliders of a group to its master's position.
    void updateMaster(int Group);

    TAnchorLayout* FAnchors = nullptr;
};

// The single instance, while it exists.
extern TForm1* Form1;

// --- The window's tables ----------------------------------------------------
// One description per control, shared by the layout (Unit1Layout.cpp) and the
// handlers (Unit1.cpp); nothing outside the window reads them.

using TrackBarField = TTrackBar* TForm1::*;
using LabelField = TLabel* TForm1::*;
using PanelField = TPanel* TForm1::*;
using Handler = void (TForm1::*)(QObject*);

// One row per colour group: its panel, labels, sliders and handlers. The
// four groups are laid out alike inside their panels.
struct ColourGroupRow {
    ColourGroup Group;
    const char* Name; // what a screen reader calls the group
    PanelField Panel;
    int Left, Top, Width;
    LabelField CaptionLabel;
    const char* Caption;
    int CaptionWidth;
    LabelField HeaderLabel;
    TrackBarField Sliders[4];  // red, green, blue, alpha
    LabelField ValueLabels[4]; // under the sliders
    Handler Handlers[4];
    TrackBarField Master;
    int MasterLeft, MasterTop, MasterStart;
    Handler MasterHandler;
};

// clang-format off
inline constexpr std::array<ColourGroupRow, 4> ColourGroupRows = {{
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

inline const ColourGroupRow& colourGroupRow(ColourGroup Group)
{
    return ColourGroupRows[static_cast<std::size_t>(Group)];
}

// Red, green, blue, alpha: the components of every colour group.
inline constexpr const char* ComponentNames[4] = {"red", "green", "blue", "alpha"};
