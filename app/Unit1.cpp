#include "app/Unit1.h"

#include <QSignalBlocker>
#include <QTimer>

#include <exception>

#include "app/start/ProgramDirectory.h"
#include "controls/TLabel.h"
#include "controls/TMemo.h"
#include "controls/TNotice.h"
#include "controls/TPanel.h"
#include "controls/TSaveDialog.h"
#include "controls/TTrackBar.h"
#include "material/ColourGroups.h"
#include "material/MaterialFile.h"
#include "material/SliderScale.h"
#include "material/TurnAngle.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/ShapeMeshes.h"
#include "view/TextureLoader.h"
#include "workflow/MaterialActions.h"
#include "workflow/SceneOwner.h"

// The window's handlers. The layout and the binding of events are in
// Unit1Layout.cpp.

TForm1* Form1 = nullptr;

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
    step([&] { setFixedRenderState(CurrentScene->scene().light); });
    step([&] { Panel3DResize(Sender); });
    step([&] {
        // Without a view there is nowhere to put the texture.
        if (glViewIsCurrent())
            BackgroundTexture = LoadTexture(programDirectory() + QStringLiteral("/Background.bmp"));
    });
    step([&] { SetSlidersFromMaterial(); });
    step([&] { Actions->formShown(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void TForm1::Timer1Timer(QObject*)
{
    UpdateRotation();
    // Nobody sees a frame while the view is off screen (minimised, unmapped);
    // viewExposed draws one as soon as it is back.
    if (glViewIsExposed())
        DrawScene(viewFrame());
}

void TForm1::viewExposed(QObject*)
{
    DrawScene(viewFrame());
}

void TForm1::FormClose(QObject*, TCloseAction&)
{
    // No tick may run after the view is gone.
    Timer1->stop();
    ReleaseGLContext(BackgroundTexture);
}

void TForm1::Panel3DResize(QObject*)
{
    setViewportAndProjection(Panel3D->width(), Panel3D->height());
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
    RotationX = wrapTurnAngle(RotationX);
    RotationZ = wrapTurnAngle(RotationZ);
}

void TForm1::turnBy(float DegreesX, float DegreesZ)
{
    RotationX = wrapTurnAngle(RotationX + DegreesX);
    RotationZ = wrapTurnAngle(RotationZ + DegreesZ);
}

void TForm1::releaseHeldKeys()
{
    for (int code = 0; code < 256; ++code) {
        if (!KeyDown[code])
            continue;
        std::uint16_t key = static_cast<std::uint16_t>(code);
        FormKeyUp(this, key, 0);
    }
}

// --- Material sliders -------------------------------------------------------

void TForm1::updateColourGroup(int Group)
{
    const ColourGroupRow& row = ColourGroupRows[Group];
    std::array<int, 4> positions{};
    for (int c = 0; c < 4; ++c)
        positions[c] = (this->*row.Sliders[c])->Position();
    setGroupFromPositions(Material, row.Group, positions);
    for (int c = 0; c < 4; ++c)
        (this->*row.ValueLabels[c])->SetCaption(SliderScale::colourLabelText(positions[c]));
}

void TForm1::updateShininess()
{
    Material.Shininess = SliderScale::shininessFromPosition(TrackBar17->Position());
    Label26->SetCaption(SliderScale::shininessLabelText(TrackBar17->Position()));
}

void TForm1::updateMaster(int Group)
{
    const ColourGroupRow& row = ColourGroupRows[Group];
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
        const ColourGroupRow& row = colourGroupRow(stepOf.group);
        for (int c = 0; c < 4; ++c)
            (this->*row.Sliders[c])->SetPosition(positions[c]);
    }
}

std::array<TTrackBar*, SliderState::Count> TForm1::stateSliders() const
{
    std::array<TTrackBar*, SliderState::Count> sliders{};
    for (const ColourGroupRow& row : ColourGroupRows) {
        for (int c = 0; c < 4; ++c)
            sliders[SliderState::colourIndex(row.Group, c)] = this->*row.Sliders[c];
        sliders[SliderState::masterIndex(row.Group)] = this->*row.Master;
    }
    sliders[SliderState::ShininessIndex] = TrackBar17;
    return sliders;
}

SliderState TForm1::sliderState() const
{
    SliderState state;
    const auto sliders = stateSliders();
    for (std::size_t i = 0; i < sliders.size(); ++i)
        state.positions[i] = sliders[i]->Position();
    return state;
}

void TForm1::applySliderState(const SliderState& State)
{
    // With the signals blocked no master moves its group and no handler runs
    // half-way, so the order of the settings does not matter: every slider
    // ends where the state has it (clamped), and each update below sees its
    // group complete.
    const auto sliders = stateSliders();
    for (std::size_t i = 0; i < sliders.size(); ++i) {
        const QSignalBlocker blocker(sliders[i]);
        sliders[i]->SetPosition(State.positions[i]);
    }
    for (const ColourGroupRow& row : ColourGroupRows)
        updateColourGroup(static_cast<int>(row.Group));
    updateShininess();
}

void TForm1::sceneChanged()
{
    // A user's move is already on the sliders; a step, an undo or a dialog's
    // values are not yet.
    const SliderState& wanted = CurrentScene->scene().sliders;
    if (sliderState() != wanted)
        applySliderState(wanted);
}

FrameInput TForm1::viewFrame() const
{
    const Scene& shown = CurrentScene->scene();
    return FrameInput{.scene = shown,
                      .material = Material,
                      .rotationX = RotationX,
                      .rotationZ = RotationZ,
                      .backgroundTexture = BackgroundTexture,
                      .drop = Drop,
                      .mesh = shapeMesh(shown)};
}

void TForm1::renderViewFrame()
{
    renderFrame(viewFrame());
}

// One line each: the handlers only say which group they update.
// clang-format off
void TForm1::TrackBar1Change(QObject*) { updateColourGroup(0); }
void TForm1::TrackBar2Change(QObject*) { updateColourGroup(0); }
void TForm1::TrackBar3Change(QObject*) { updateColourGroup(0); }
void TForm1::TrackBar4Change(QObject*) { updateColourGroup(0); }
void TForm1::TrackBar5Change(QObject*) { updateColourGroup(1); }
void TForm1::TrackBar6Change(QObject*) { updateColourGroup(1); }
void TForm1::TrackBar7Change(QObject*) { updateColourGroup(1); }
void TForm1::TrackBar8Change(QObject*) { updateColourGroup(1); }
void TForm1::TrackBar9Change(QObject*) { updateColourGroup(2); }
void TForm1::TrackBar10Change(QObject*) { updateColourGroup(2); }
void TForm1::TrackBar11Change(QObject*) { updateColourGroup(2); }
void TForm1::TrackBar12Change(QObject*) { updateColourGroup(2); }
void TForm1::TrackBar13Change(QObject*) { updateColourGroup(3); }
void TForm1::TrackBar14Change(QObject*) { updateColourGroup(3); }
void TForm1::TrackBar15Change(QObject*) { updateColourGroup(3); }
void TForm1::TrackBar16Change(QObject*) { updateColourGroup(3); }
void TForm1::TrackBar17Change(QObject*) { updateShininess(); }
void TForm1::TrackBar18Change(QObject*) { updateMaster(0); }
void TForm1::TrackBar19Change(QObject*) { updateMaster(1); }
void TForm1::TrackBar20Change(QObject*) { updateMaster(2); }
void TForm1::TrackBar21Change(QObject*) { updateMaster(3); }
// clang-format on

// --- Export -----------------------------------------------------------------

void TForm1::Button1Click(QObject*)
{
    if (!SaveDialog1->Execute())
        return;
    Memo1->Clear();
    for (const QString& line : materialFileLines(Material))
        Memo1->Append(line);
    Memo1->SaveToFile(SaveDialog1->FileName());
    ShowNotice(this, QStringLiteral("Saved to ") + SaveDialog1->FileName());
}
