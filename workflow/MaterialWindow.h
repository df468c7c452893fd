#pragma once

#include <QString>

#include <array>
#include <functional>

#include "material/Material.h"
#include "material/SliderState.h"

class QWidget;
class SceneOwner;
class TSaveDialog;
class TTrackBar;

// What the view's menu and its extras need of the main window, and nothing
// more: the window fills this in when it makes them. They never see the
// window's class, so they build and test without it.
struct MaterialWindow {
    // Parent of the actions and dialogs; it takes the shortcuts and drops.
    QWidget* widget = nullptr;
    // The view's panel (its GL container gets an accessible name).
    QWidget* view = nullptr;
    // The save button's dialog: a load dialog starts at the last file it saved.
    TSaveDialog* saveDialog = nullptr;
    // The sliders in SliderState's order: the undo watches them for a
    // user's move and waits while one is held.
    std::array<TTrackBar*, SliderState::Count> sliders{};

    // The scene shown and its undo history: every change of the scene goes
    // through it (change for a step, preview for a live look).
    SceneOwner* scene = nullptr;

    std::function<SliderState()> readState;
    // The scene's sliders previewed (no step): the window sets its sliders
    // from the owner's changed(), group updates run once.
    std::function<void(const SliderState&)> applyState;
    std::function<TMaterial()> material;
    // Key-up for every key still down.
    std::function<void()> releaseHeldKeys;
    // Turns the bodies by degrees about x and z.
    std::function<void(float DegreesX, float DegreesZ)> turnBy;
    // Draws the window's frame into the back buffer without showing it.
    std::function<void()> renderFrame;

    // What the values dialog shows and puts back: each group's panel caption
    // and name in ColourGroup order, the value labels in SliderState's order
    // (the sixteen colours, then the shininess), and the material byte for
    // byte (it need not be what the sliders give, before the show sets them).
    std::array<QString, 4> groupCaptions;
    std::array<QString, 4> groupNames;
    std::array<QWidget*, SliderState::ShininessIndex + 1> valueLabels{};
    std::function<void(const TMaterial&)> setMaterial;
    // The save button's handler, for the menu's entry and Ctrl+S.
    std::function<void()> saveMaterialFile;
};
