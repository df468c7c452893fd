#include "app/Unit1.h"

#include <QPushButton>
#include <QTimer>

#include <exception>

#include "controls/Anchors.h"
#include "material/ColourGroups.h"
#include "controls/ControlStyle.h"
#include "controls/Dispatch.h"
#include "view/GLView.h"
#include "app/MaterialActions.h"
#include "app/ScreenFit.h"
#include "view/GLViewEvents.h"
#include "material/MaterialFile.h"
#include "app/ProgramDirectory.h"
#include "view/Scene.h"
#include "material/SliderScale.h"
#include "controls/TButton.h"
#include "controls/TLabel.h"
#include "controls/TMemo.h"
#include "controls/TPanel.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "view/TextureLoader.h"

TForm1* Form1 = nullptr;

namespace {

using TTrackBarField = TTrackBar* TForm1::*;
using TLabelField = TLabel* TForm1::*;
using TPanelField = TPanel* TForm1::*;
using THandler = void (TForm1::*)(QObject*);

// One row per colour group: its panel, labels, sliders and handlers. The
// four groups are laid out alike inside their panels.
struct TColourGroupRow {
    ColourGroup Group;
    TPanelField Panel;
    int Left, Top, Width;
    TLabelField CaptionLabel;
    const char* Caption;
    TLabelField HeaderLabel;
    TTrackBarField Sliders[4];   // red, green, blue, alpha
    TLabelField ValueLabels[4];  // under the sliders
    THandler Handlers[4];
    TTrackBarField Master;
    int MasterLeft, MasterTop, MasterStart;
    THandler MasterHandler;
};

const TColourGroupRow ColourGroupRows[4] = {
    {ColourGroup::Ambient, &TForm1::Panel1, 687, 8, 105, &TForm1::Label2, "Ambient color", &TForm1::Label1,
     {&TForm1::TrackBar1, &TForm1::TrackBar2, &TForm1::TrackBar3, &TForm1::TrackBar4},
     {&TForm1::Label9, &TForm1::Label11, &TForm1::Label12, &TForm1::Label13},
     {&TForm1::TrackBar1Change, &TForm1::TrackBar2Change, &TForm1::TrackBar3Change, &TForm1::TrackBar4Change},
     &TForm1::TrackBar18, 663, 46, 203, &TForm1::TrackBar18Change},
    {ColourGroup::Diffuse, &TForm1::Panel2, 879, 8, 105, &TForm1::Label4, "Diffuse color", &TForm1::Label3,
     {&TForm1::TrackBar5, &TForm1::TrackBar6, &TForm1::TrackBar7, &TForm1::TrackBar8},
     {&TForm1::Label17, &TForm1::Label16, &TForm1::Label15, &TForm1::Label14},
     {&TForm1::TrackBar5Change, &TForm1::TrackBar6Change, &TForm1::TrackBar7Change, &TForm1::TrackBar8Change},
     &TForm1::TrackBar19, 855, 46, 50, &TForm1::TrackBar19Change},
    {ColourGroup::Specular, &TForm1::Panel3, 687, 328, 158, &TForm1::Label6, "Specular settings", &TForm1::Label5,
     {&TForm1::TrackBar9, &TForm1::TrackBar10, &TForm1::TrackBar11, &TForm1::TrackBar12},
     {&TForm1::Label21, &TForm1::Label20, &TForm1::Label19, &TForm1::Label18},
     {&TForm1::TrackBar9Change, &TForm1::TrackBar10Change, &TForm1::TrackBar11Change, &TForm1::TrackBar12Change},
     &TForm1::TrackBar20, 663, 366, 255, &TForm1::TrackBar20Change},
    {ColourGroup::Emission, &TForm1::Panel4, 879, 328, 105, &TForm1::Label8, "Emission color", &TForm1::Label7,
     {&TForm1::TrackBar13, &TForm1::TrackBar14, &TForm1::TrackBar15, &TForm1::TrackBar16},
     {&TForm1::Label25, &TForm1::Label24, &TForm1::Label23, &TForm1::Label22},
     {&TForm1::TrackBar13Change, &TForm1::TrackBar14Change, &TForm1::TrackBar15Change, &TForm1::TrackBar16Change},
     &TForm1::TrackBar21, 855, 366, 255, &TForm1::TrackBar21Change},
};

// Inside every group panel.
constexpr int GroupPanelHeight = 313;
constexpr int SliderLefts[4] = {4, 27, 50, 78};
constexpr int ValueLabelLefts[4] = {6, 29, 52, 80};
constexpr int SliderTop = 38;
constexpr int ValueLabelTop = 295;
const char* const HeaderText = "   R     G     B       A   ";

constexpr int ClientWidth = 992;
constexpr int ClientHeight = 681;

struct TTrackBarSettings {
    QRect Geometry;
    int Max;
    int Start;
    int ThumbLength;
    QSlider::TickPosition Ticks;
    int TickInterval;
    int LineSize;
    int PageSize;
};

// Range first, then the start position, so no start position is clamped;
// the change handler is attached only later, so none runs while building.
TTrackBar* MakeTrackBar(QWidget* Parent, const TTrackBarSettings& Settings)
{
    auto* bar = new TTrackBar(Parent);
    bar->setGeometry(Settings.Geometry);
    bar->SetMax(Settings.Max);
    bar->SetPosition(Settings.Start);
    bar->SetThumbLength(Settings.ThumbLength);
    bar->setTickPosition(Settings.Ticks);
    bar->setTickInterval(Settings.TickInterval);
    bar->SetLineSize(Settings.LineSize);
    bar->SetPageSize(Settings.PageSize);
    return bar;
}

TLabel* MakeLabel(QWidget* Parent, QPoint At, const QString& Text)
{
    auto* label = new TLabel(Parent);
    label->move(At);
    label->SetCaption(Text);
    label->SetAutoSize(true);
    return label;
}

TLabel* MakeFixedLabel(QWidget* Parent, QRect Box, const QString& Text)
{
    auto* label = new TLabel(Parent);
    label->SetAutoSize(false);
    label->setGeometry(Box);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->SetCaption(Text);
    return label;
}

// Every event reaches its handler through the dispatch wrapper.
template <class TSender, class TSignal>
void Bind(TForm1* Form, TSender* Sender, TSignal Signal, THandler Handler)
{
    QObject::connect(Sender, Signal, Form, [Form, Sender, Handler] {
        Dispatch([&] { (Form->*Handler)(Sender); });
    });
}

} // namespace

TForm1::TForm1(QWidget* Owner) : TForm(Owner)
{
    BuildLayout();
    BindEvents();
    Actions = new TMaterialActions(this);
    Form1 = this;
}

TForm1::~TForm1()
{
    // A window destroyed without a close (an error during start-up, a test)
    // still leaves no GL object behind; after a close this does nothing.
    ReleaseGLContext(BackgroundTexture);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::BuildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Material settings test"));
    setFont(ControlFont({{QStringLiteral("Ambient color"), 100},
                         {QStringLiteral("Diffuse color"), 100},
                         {QStringLiteral("Specular settings"), 154},
                         {QStringLiteral("Emission color"), 100},
                         {QStringLiteral("Shininess"), 45},
                         {QString::fromLatin1(HeaderText), 101},
                         {QStringLiteral("Save current material parameters to file"), 318 - 16}}));
    move(285, 96);
    resize(ClientWidth, ClientHeight);
    FAnchors = new TAnchorLayout(this);

    Panel3D = new TPanel(this);
    Panel3D->setObjectName(QStringLiteral("Panel3D"));
    Panel3D->setGeometry(8, 8, 648, 665);
    Panel3D->SetBevelOuter(TPanel::bvNone);
    Panel3D->SetCaption(QStringLiteral("Panel3D"));
    FAnchors->Add(Panel3D, akLeft | akTop | akRight | akBottom);

    for (const TColourGroupRow& row : ColourGroupRows) {
        TPanel* panel = new TPanel(this);
        this->*row.Panel = panel;
        panel->setGeometry(row.Left, row.Top, row.Width, GroupPanelHeight);
        panel->SetBevelOuter(TPanel::bvLowered);
        panel->SetBevelInner(TPanel::bvSpace);
        panel->SetBevelWidth(1);
        FAnchors->Add(panel, akTop | akRight);

        this->*row.CaptionLabel = MakeFixedLabel(panel, QRect(2, 4, row.Width == 158 ? 154 : 100, 13),
                                                 QString::fromLatin1(row.Caption));
        this->*row.HeaderLabel = MakeLabel(panel, QPoint(2, 23), QString::fromLatin1(HeaderText));
        for (int c = 0; c < 4; ++c) {
            this->*row.Sliders[c] = MakeTrackBar(
                panel, {QRect(SliderLefts[c], SliderTop, 22, 255), SliderScale::ColourMax, 0, 20,
                        QSlider::TicksRight, 1, 1, 2});
            this->*row.ValueLabels[c] = MakeLabel(panel, QPoint(ValueLabelLefts[c], ValueLabelTop),
                                                  QStringLiteral("255"));
        }

        TTrackBar* master = MakeTrackBar(
            this, {QRect(row.MasterLeft, row.MasterTop, 18, 255), SliderScale::ColourMax, row.MasterStart, 15,
                   QSlider::TicksRight, 1, 1, 2});
        this->*row.Master = master;
        FAnchors->Add(master, akTop | akRight);
    }

    // The shininess column of the specular panel.
    Label10 = MakeFixedLabel(Panel3, QRect(106, 23, 45, 13), QStringLiteral("Shininess"));
    TrackBar17 = MakeTrackBar(Panel3, {QRect(110, 38, 35, 255), SliderScale::ShininessMax, 0, 20,
                                       QSlider::TicksBothSides, 2, 1, 1});
    Label26 = MakeLabel(Panel3, QPoint(122, 292), QStringLiteral("128"));

    Button1 = new TButton(QStringLiteral("Save current material parameters to file"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(666, 648, 318, 25);
    Button1->setFocusPolicy(Qt::StrongFocus); // the only control Tab reaches
    Button1->setAutoDefault(false);
    FAnchors->Add(Button1, akTop | akRight);

    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(807, 232, 41, 33);
    Memo1->hide();
    FAnchors->Add(Memo1, akTop | akRight);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A coarse timer may fire late and drop below 40 frames per second.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(25);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->SetTitle(QStringLiteral("Save material parameters"));
    SaveDialog1->SetFilter(QStringLiteral("Text file (*.txt)|*.txt"));
    SaveDialog1->SetDefaultExt(QStringLiteral("txt"));
    SaveDialog1->SetFileName(TSaveDialog::DocumentsFilePath(QStringLiteral("Material.txt")));

    // Laid out at the design size above; on a screen too small for it the
    // anchors then follow the fitted size.
    PlaceOnScreen(this, QPoint(285, 96), QSize(ClientWidth, ClientHeight));
}

void TForm1::BindEvents()
{
    OnShow = [this](QObject* Sender) { FormShow(Sender); };
    OnClose = [this](QObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnKeyDown = [this](QObject* Sender, std::uint16_t& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    OnKeyUp = [this](QObject* Sender, std::uint16_t& Key, TShiftState Shift) { FormKeyUp(Sender, Key, Shift); };

    for (const TColourGroupRow& row : ColourGroupRows) {
        for (int c = 0; c < 4; ++c)
            Bind(this, this->*row.Sliders[c], &TTrackBar::Change, row.Handlers[c]);
        Bind(this, this->*row.Master, &TTrackBar::Change, row.MasterHandler);
    }
    Bind(this, TrackBar17, &TTrackBar::Change, &TForm1::TrackBar17Change);
    Bind(this, Panel3D, &TPanel::Resized, &TForm1::Panel3DResize);
    Bind(this, Button1, &QPushButton::clicked, &TForm1::Button1Click);
    Bind(this, Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    Bind(this, GLViewEvents(), &TGLViewEvents::Exposed, &TForm1::ViewExposed);
    // The viewport is in device pixels: a move to a screen of another scale
    // needs it set again although the panel keeps its size.
    Bind(this, GLViewEvents(), &TGLViewEvents::RatioChanged, &TForm1::Panel3DResize);
    // Ticks are delivered only once an event loop runs, after the show.
    Timer1->start();
}

// --- Show, tick, close ------------------------------------------------------

void TForm1::FormShow(QObject* Sender)
{
    // Every step runs even when an earlier one fails, so the window never
    // shows slider values that are not the material's; the first error is
    // reported once, before the window becomes visible.
    std::exception_ptr firstError;
    auto step = [&firstError](auto&& Action) {
        try {
            Action();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    step([&] { PrepareGLPanel(Panel3D); });
    step([&] { CreateGLContext(Panel3D); });
    step([&] { SetFixedRenderState(); });
    step([&] { Panel3DResize(Sender); });
    step([&] {
        // Without a view there is nowhere to put the texture.
        if (GLViewIsCurrent())
            BackgroundTexture = LoadTexture(ProgramDirectory() + QStringLiteral("/Background.bmp"));
    });
    step([&] { SetSlidersFromMaterial(); });
    step([&] { Actions->FormShown(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void TForm1::Timer1Timer(QObject*)
{
    UpdateRotation();
    // Nobody sees a frame while the view is off screen (minimised, unmapped);
    // ViewExposed draws one as soon as it is back.
    if (GLViewIsExposed())
        DrawScene(Material, RotationX, RotationZ, BackgroundTexture, Drop);
}

void TForm1::ViewExposed(QObject*)
{
    DrawScene(Material, RotationX, RotationZ, BackgroundTexture, Drop);
}

void TForm1::FormClose(QObject*, TCloseAction&)
{
    // No tick may run after the view is gone.
    Timer1->stop();
    ReleaseGLContext(BackgroundTexture);
}

void TForm1::Panel3DResize(QObject*)
{
    SetViewportAndProjection(Panel3D->width(), Panel3D->height());
}

// --- Rotation keys ----------------------------------------------------------

void TForm1::FormKeyDown(QObject*, std::uint16_t& Key, TShiftState)
{
    if (Key < 256)
        KeyDown[Key] = true;
}

void TForm1::FormKeyUp(QObject*, std::uint16_t& Key, TShiftState)
{
    if (Key < 256)
        KeyDown[Key] = false;
}

void TForm1::UpdateRotation()
{
    if (KeyDown[VK_W])
        RotationX = RotationX + 1.0f;
    if (KeyDown[VK_S])
        RotationX = RotationX - 1.0f;
    if (KeyDown[VK_A])
        RotationZ = RotationZ - 1.0f;
    if (KeyDown[VK_D])
        RotationZ = RotationZ + 1.0f;
    if (RotationX > 360.0f)
        RotationX = RotationX - 360.0f;
    if (RotationX < -360.0f)
        RotationX = RotationX + 360.0f;
    if (RotationZ > 360.0f)
        RotationZ = RotationZ - 360.0f;
    if (RotationZ < -360.0f)
        RotationZ = RotationZ + 360.0f;
}

// --- Material sliders -------------------------------------------------------

void TForm1::UpdateColourGroup(int Group)
{
    const TColourGroupRow& row = ColourGroupRows[Group];
    std::array<int, 4> positions{};
    for (int c = 0; c < 4; ++c)
        positions[c] = (this->*row.Sliders[c])->Position();
    setGroupFromPositions(Material, row.Group, positions);
    for (int c = 0; c < 4; ++c)
        (this->*row.ValueLabels[c])->SetCaption(SliderScale::colourLabelText(positions[c]));
}

void TForm1::UpdateShininess()
{
    Material.Shininess = SliderScale::shininessFromPosition(TrackBar17->Position());
    Label26->SetCaption(SliderScale::shininessLabelText(TrackBar17->Position()));
}

void TForm1::UpdateMaster(int Group)
{
    const TColourGroupRow& row = ColourGroupRows[Group];
    const int position = (this->*row.Master)->Position();
    // Each setting runs its slider's group update at once, and only if the
    // slider moves.
    for (int c = 0; c < MasterComponents; ++c)
        (this->*row.Sliders[c])->SetPosition(position);
}

void TForm1::SetSlidersFromMaterial()
{
    for (const SliderSyncStep& stepOf : SliderSyncOrder) {
        // Positions come from a copy taken before the group: every slider set
        // rewrites the whole colour from sliders not yet set.
        const TMaterial copy = Material;
        if (stepOf.isShininess) {
            TrackBar17->SetPosition(shininessPosition(copy));
            continue;
        }
        const std::array<int, 4> positions = groupPositions(copy, stepOf.group);
        const TColourGroupRow& row = ColourGroupRows[static_cast<int>(stepOf.group)];
        for (int c = 0; c < 4; ++c)
            (this->*row.Sliders[c])->SetPosition(positions[c]);
    }
}

void TForm1::TrackBar1Change(QObject*) { UpdateColourGroup(0); }
void TForm1::TrackBar2Change(QObject*) { UpdateColourGroup(0); }
void TForm1::TrackBar3Change(QObject*) { UpdateColourGroup(0); }
void TForm1::TrackBar4Change(QObject*) { UpdateColourGroup(0); }
void TForm1::TrackBar5Change(QObject*) { UpdateColourGroup(1); }
void TForm1::TrackBar6Change(QObject*) { UpdateColourGroup(1); }
void TForm1::TrackBar7Change(QObject*) { UpdateColourGroup(1); }
void TForm1::TrackBar8Change(QObject*) { UpdateColourGroup(1); }
void TForm1::TrackBar9Change(QObject*) { UpdateColourGroup(2); }
void TForm1::TrackBar10Change(QObject*) { UpdateColourGroup(2); }
void TForm1::TrackBar11Change(QObject*) { UpdateColourGroup(2); }
void TForm1::TrackBar12Change(QObject*) { UpdateColourGroup(2); }
void TForm1::TrackBar13Change(QObject*) { UpdateColourGroup(3); }
void TForm1::TrackBar14Change(QObject*) { UpdateColourGroup(3); }
void TForm1::TrackBar15Change(QObject*) { UpdateColourGroup(3); }
void TForm1::TrackBar16Change(QObject*) { UpdateColourGroup(3); }
void TForm1::TrackBar17Change(QObject*) { UpdateShininess(); }
void TForm1::TrackBar18Change(QObject*) { UpdateMaster(0); }
void TForm1::TrackBar19Change(QObject*) { UpdateMaster(1); }
void TForm1::TrackBar20Change(QObject*) { UpdateMaster(2); }
void TForm1::TrackBar21Change(QObject*) { UpdateMaster(3); }

// --- Export -----------------------------------------------------------------

void TForm1::Button1Click(QObject*)
{
    if (!SaveDialog1->Execute())
        return;
    Memo1->Clear();
    for (const QString& line : materialFileLines(Material))
        Memo1->Append(line);
    Memo1->SaveToFile(SaveDialog1->FileName());
}
