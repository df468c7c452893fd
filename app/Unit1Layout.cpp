#include "app/Unit1.h"

#include <QTimer>

#include "controls/Anchors.h"
#include "controls/ControlStyle.h"
#include "controls/Dispatch.h"
#include "controls/ScreenFit.h"
#include "controls/TButton.h"
#include "controls/TLabel.h"
#include "controls/TMemo.h"
#include "controls/TPanel.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "material/SliderScale.h"
#include "view/GLView.h"
#include "view/GLViewEvents.h"
#include "workflow/MaterialActions.h"
#include "workflow/SceneOwner.h"

// The window's layout and wiring: the 56 components built from the tables of
// Unit1Layout.h, and every event bound to its handler.

namespace {

// Inside every group panel.
constexpr int GroupPanelHeight = 313;
constexpr int SliderLefts[4] = {4, 27, 50, 78};
constexpr int ValueLabelLefts[4] = {6, 29, 52, 80};
constexpr int SliderTop = 38;
constexpr int ValueLabelTop = 295;
const char* const HeaderText = "   R     G     B       A   ";
const char* const ShininessCaption = "Shininess";
constexpr int ShininessCaptionWidth = 45;
constexpr int HeaderWidth = 101; // the panel's inner width: the header must not overflow it
const char* const Button1Caption = "Save current material parameters to file";
constexpr int Button1Width = 318;
constexpr int Button1TextMargin = 16; // the push button's frame and padding

// Every caption of the window with the box it must fit in: the font is
// chosen so that all of them do.
QList<TCaptionBox> captionBoxes()
{
    QList<TCaptionBox> boxes;
    for (const ColourGroupRow& row : ColourGroupRows)
        boxes.append({QString::fromLatin1(row.Caption), row.CaptionWidth});
    boxes.append({QString::fromLatin1(ShininessCaption), ShininessCaptionWidth});
    boxes.append({QString::fromLatin1(HeaderText), HeaderWidth});
    boxes.append({QString::fromLatin1(Button1Caption), Button1Width - Button1TextMargin});
    return boxes;
}

constexpr int ClientWidth = 992;
constexpr int ClientHeight = 681;

struct TrackBarSettings {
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
TTrackBar* makeTrackBar(QWidget* Parent, const TrackBarSettings& Settings)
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

TLabel* makeLabel(QWidget* Parent, QPoint At, const QString& Text)
{
    auto* label = new TLabel(Parent);
    label->move(At);
    label->SetCaption(Text);
    label->SetAutoSize(true);
    return label;
}

TLabel* makeFixedLabel(QWidget* Parent, QRect Box, const QString& Text)
{
    auto* label = new TLabel(Parent);
    label->SetAutoSize(false);
    label->setGeometry(Box);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->SetCaption(Text);
    return label;
}

// Names a screen reader says for every slider and value label and for the
// view: "Ambient red" .. "Emission alpha", "Shininess", "Ambient master" ..
// "Emission master"; a value label is named after its slider, "Ambient red
// value"; the view is "Material preview"; each group panel is named by
// its caption ("Ambient color" ...) and its header reads "R G B A".
void setAccessibleNames(TForm1& Form)
{
    // A value label is named after the slider it shows.
    const auto name = [](QWidget* Slider, QWidget* Label, const QString& Name) {
        Slider->setAccessibleName(Name);
        if (Label)
            Label->setAccessibleName(Name + QStringLiteral(" value"));
    };
    for (const ColourGroupRow& row : ColourGroupRows) {
        const QString group = QString::fromLatin1(row.Name);
        for (int c = 0; c < 4; ++c)
            name(Form.*row.Sliders[c], Form.*row.ValueLabels[c],
                 group + QLatin1Char(' ') + QString::fromLatin1(ComponentNames[c]));
        name(Form.*row.Master, nullptr, group + QStringLiteral(" master"));
        // A panel is called as its caption reads; the header's letters are
        // placed by spaces, which a reader would spell out.
        (Form.*row.Panel)->setAccessibleName(QString::fromLatin1(row.Caption));
        (Form.*row.HeaderLabel)->setAccessibleName(QStringLiteral("R G B A"));
    }
    name(Form.TrackBar17, Form.Label26, QStringLiteral("Shininess"));
    Form.Panel3D->setAccessibleName(QStringLiteral("Material preview"));
}

// Every event reaches its handler through the dispatch wrapper.
template <class TSender, class TSignal>
void bind(TForm1* Form, TSender* Sender, TSignal Signal, Handler Handler)
{
    QObject::connect(Sender, Signal, Form, [Form, Sender, Handler] { Dispatch([&] { (Form->*Handler)(Sender); }); });
}

} // namespace

TForm1::TForm1(QWidget* Owner) : TForm(Owner)
{
    buildLayout();
    // The scene starts with the sliders where the layout put them.
    Scene start;
    start.sliders = sliderState();
    CurrentScene = new SceneOwner(this, start);
    bindEvents();
    // The menu's features get handles on what they need, not the window.
    MaterialWindow handles;
    handles.widget = this;
    handles.view = Panel3D;
    handles.saveDialog = SaveDialog1;
    handles.sliders = stateSliders();
    handles.readState = [this] { return sliderState(); };
    handles.scene = CurrentScene;
    // Through the owner: the sliders follow its changed().
    handles.applyState = [this](const SliderState& State) {
        Scene next = CurrentScene->scene();
        next.sliders = clampedState(State);
        CurrentScene->preview(next);
    };
    handles.material = [this] { return Material; };
    handles.releaseHeldKeys = [this] { releaseHeldKeys(); };
    handles.turnBy = [this](float DegreesX, float DegreesZ) { turnBy(DegreesX, DegreesZ); };
    handles.renderFrame = [this] { renderViewFrame(); };
    for (std::size_t g = 0; g < ColourGroupRows.size(); ++g) {
        const ColourGroupRow& row = ColourGroupRows[g];
        handles.groupCaptions[g] = QString::fromLatin1(row.Caption);
        handles.groupNames[g] = QString::fromLatin1(row.Name);
        for (int c = 0; c < 4; ++c)
            handles.valueLabels[SliderState::colourIndex(row.Group, c)] = this->*row.ValueLabels[c];
    }
    handles.valueLabels[SliderState::ShininessIndex] = Label26;
    handles.setMaterial = [this](const TMaterial& Value) { Material = Value; };
    handles.saveMaterialFile = [this] { Button1Click(Button1); };
    Actions = new MaterialActions(std::move(handles));
    setAccessibleNames(*this);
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

void TForm1::buildLayout()
{
    setObjectName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Material settings test"));
    setFont(ControlFont(captionBoxes()));
    move(285, 96);
    resize(ClientWidth, ClientHeight);
    FAnchors = new TAnchorLayout(this);

    Panel3D = new TPanel(this);
    Panel3D->setObjectName(QStringLiteral("Panel3D"));
    Panel3D->setGeometry(8, 8, 648, 665);
    Panel3D->SetBevelOuter(TPanel::bvNone);
    Panel3D->SetCaption(QStringLiteral("Panel3D"));
    FAnchors->Add(Panel3D, akLeft | akTop | akRight | akBottom);

    for (const ColourGroupRow& row : ColourGroupRows) {
        TPanel* panel = new TPanel(this);
        this->*row.Panel = panel;
        panel->setGeometry(row.Left, row.Top, row.Width, GroupPanelHeight);
        panel->SetBevelOuter(TPanel::bvLowered);
        panel->SetBevelInner(TPanel::bvSpace);
        panel->SetBevelWidth(1);
        FAnchors->Add(panel, akTop | akRight);

        this->*row.CaptionLabel =
            makeFixedLabel(panel, QRect(2, 4, row.CaptionWidth, 13), QString::fromLatin1(row.Caption));
        this->*row.HeaderLabel = makeLabel(panel, QPoint(2, 23), QString::fromLatin1(HeaderText));
        for (int c = 0; c < 4; ++c) {
            this->*row.Sliders[c] = makeTrackBar(panel, {QRect(SliderLefts[c], SliderTop, 22, 255),
                                                         SliderScale::ColourMax, 0, 20, QSlider::TicksRight, 1, 1, 2});
            this->*row.ValueLabels[c] =
                makeLabel(panel, QPoint(ValueLabelLefts[c], ValueLabelTop), QStringLiteral("255"));
        }

        TTrackBar* master = makeTrackBar(this, {QRect(row.MasterLeft, row.MasterTop, 18, 255), SliderScale::ColourMax,
                                                row.MasterStart, 15, QSlider::TicksRight, 1, 1, 2});
        this->*row.Master = master;
        FAnchors->Add(master, akTop | akRight);
    }

    // The shininess column of the specular panel.
    Label10 = makeFixedLabel(Panel3, QRect(106, 23, ShininessCaptionWidth, 13), QString::fromLatin1(ShininessCaption));
    TrackBar17 = makeTrackBar(
        Panel3, {QRect(110, 38, 35, 255), SliderScale::ShininessMax, 0, 20, QSlider::TicksBothSides, 2, 1, 1});
    Label26 = makeLabel(Panel3, QPoint(122, 292), QStringLiteral("128"));

    Button1 = new TButton(QString::fromLatin1(Button1Caption), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(666, 648, Button1Width, 25);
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

void TForm1::bindEvents()
{
    OnShow = [this](QObject* Sender) { FormShow(Sender); };
    OnClose = [this](QObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnKeyDown = [this](QObject* Sender, std::uint16_t& Key, TShiftState Shift) {
        const std::uint16_t seen = Key;
        FormKeyDown(Sender, Key, Shift);
        // The menu's keys (the Menu key, Ctrl+E, Ctrl+S) come after the key
        // handler, so a shortcut never keeps a key from the rotation table.
        Actions->keyPreviewed(seen, Shift);
    };
    OnKeyUp = [this](QObject* Sender, std::uint16_t& Key, TShiftState Shift) { FormKeyUp(Sender, Key, Shift); };

    for (const ColourGroupRow& row : ColourGroupRows) {
        for (int c = 0; c < 4; ++c)
            bind(this, this->*row.Sliders[c], &TTrackBar::Change, row.Handlers[c]);
        bind(this, this->*row.Master, &TTrackBar::Change, row.MasterHandler);
    }
    bind(this, TrackBar17, &TTrackBar::Change, &TForm1::TrackBar17Change);
    // After each slider's own handler: the owner's scene has the sliders as
    // they are, so whatever reads the scene sees a move at once (the undo
    // history takes it as a step once its input is handled).
    for (TTrackBar* slider : stateSliders())
        QObject::connect(slider, &TTrackBar::Change, this, [this] {
            Dispatch([this] {
                const SliderState now = sliderState();
                if (CurrentScene->scene().sliders == now)
                    return;
                Scene next = CurrentScene->scene();
                next.sliders = now;
                CurrentScene->preview(next);
            });
        });
    QObject::connect(CurrentScene, &SceneOwner::changed, this, [this] { Dispatch([this] { sceneChanged(); }); });
    bind(this, Panel3D, &TPanel::Resized, &TForm1::Panel3DResize);
    bind(this, Button1, &QPushButton::clicked, &TForm1::Button1Click);
    bind(this, Timer1, &QTimer::timeout, &TForm1::Timer1Timer);
    bind(this, glViewEvents(), &GLViewEvents::exposed, &TForm1::viewExposed);
    // The viewport is in device pixels: a move to a screen of another scale
    // needs it set again although the panel keeps its size.
    bind(this, glViewEvents(), &GLViewEvents::ratioChanged, &TForm1::Panel3DResize);
    // Ticks are delivered only once an event loop runs, after the show.
    Timer1->start();
}
