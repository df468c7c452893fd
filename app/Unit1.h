#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "controls/KeyCodes.h"
#include "controls/TForm.h"
#include "material/Material.h"
#include "view/DropMesh.h"

class QTimer;
class TAnchorLayout;
class TButton;
class TLabel;
class TMaterialActions;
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
    TMaterialActions* Actions = nullptr;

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
    void ViewExposed(QObject* Sender);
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

private:
    void BuildLayout();
    void BindEvents();
    // Rewrites one colour of Material from its group's four sliders, and the
    // group's value labels.
    void UpdateColourGroup(int Group);
    void UpdateShininess();
    // Sets the red, green and blue sliders of a group to its master's position.
    void UpdateMaster(int Group);

    TAnchorLayout* FAnchors = nullptr;
};

// The single instance, while it exists.
extern TForm1* Form1;
