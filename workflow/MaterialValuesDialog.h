#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "workflow/MaterialWindow.h"

class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class MaterialUndo;
class TTrackBar;
// What the dialog puts back on Cancel (MaterialValuesDialog.cpp).
struct ValuesBeforeDialog;

// "Material values": the numbers of the colour and shininess sliders as spin
// boxes, grouped and named like the panels, and each group's master, for the
// keyboard and for a screen too short to show the lower panels. A change
// moves its slider at once, so the view and the labels follow (a master
// moves its group's red, green and blue, and their boxes show it); OK keeps
// the changes as one undo step; Cancel, Escape and closing put back exactly
// what was there before.
class MaterialValuesDialog : public QDialog {
    Q_OBJECT
public:
    // Values are numbered like the sliders: TrackBar1 .. TrackBar16 (the
    // colours, red to alpha), then TrackBar17 (shininess).
    static constexpr int ValueCount = 17;
    static constexpr int ShininessIndex = 16;

    MaterialValuesDialog(const MaterialWindow& window, MaterialUndo& undo);
    ~MaterialValuesDialog() override;

    // Gives one value the focus with its text selected.
    void select(int index);
    QSpinBox* spinBox(int index) const { return spinBoxes[index]; }
    // The master of a group (ColourGroup order): the value it sets, 0..255.
    QSpinBox* masterBox(int group) const { return masterBoxes[std::size_t(group)]; }

    // Lays the groups out for the form's screen and places the dialog there,
    // as large as it needs to be and no larger than the screen's free area.
    void fitToScreen();

    void accept() override;
    void reject() override;

private:
    TTrackBar* slider(int index) const;
    TTrackBar* master(int group) const;
    void moveSlider(int index, int value);
    void moveMaster(int group, int value);
    void showFloats();
    void arrange(int columns);
    QSize wantedSize() const;

    MaterialWindow window;
    MaterialUndo& undo;
    std::unique_ptr<ValuesBeforeDialog> before;
    std::array<QSpinBox*, ValueCount> spinBoxes{};
    std::array<QLabel*, ValueCount> floats{};
    std::array<QSpinBox*, 4> masterBoxes{};
    std::array<QGroupBox*, 4> groups{};
    QGridLayout* grid = nullptr;
    QWidget* content = nullptr;
    QScrollArea* scroll = nullptr;
    QDialogButtonBox* buttons = nullptr;
    bool finishedOnce = false;
};

// A double-click on one of the window's value labels (the numbers under the
// sliders) calls Open with that value's index.
void openValuesOnLabelDoubleClick(const MaterialWindow& window, std::function<void(int index)> open);
