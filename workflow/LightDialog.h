#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "scene/Scene.h"

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
class QScrollArea;
class QSpinBox;

// What the dialog needs of the scene's owner: the light now, a light to show
// at once (not an undo step), and the light kept, as one step from before to
// after.
struct LightDialogHandles {
    std::function<LightSettings()> current;
    std::function<void(const LightSettings&)> preview;
    std::function<void(const LightSettings& before, const LightSettings& after)> commit;
};

// "Light and scene": every parameter of GL light 0 and of the light model,
// grouped like the values dialog, within the ranges GL allows. Live: every
// change is previewed at once; OK keeps the light as one step (none when it
// is unchanged); Cancel, Escape and closing preview exactly the light there
// was before. A value the controls cannot show exactly (a colour that is not
// a multiple of 1/255, say) stays as it was until its control is changed.
class LightDialog : public QDialog {
    Q_OBJECT
public:
    LightDialog(QWidget* parent, LightDialogHandles owner);
    ~LightDialog() override;

    // The light as the dialog holds it now.
    const LightSettings& light() const { return shown; }

    // Lays the groups out for the parent's screen and places the dialog over
    // the parent's right-hand side (the view on its left stays in sight where
    // the screen allows), as large as it needs to be and no larger than the
    // screen's free area (what does not fit scrolls).
    void fitToScreen();

    void accept() override;
    void reject() override;

private:
    void showLight(const LightSettings& light);
    void change(const std::function<void(LightSettings&)>& edit);
    void enableForType();
    void arrange(int columns);
    QSize wantedSize() const;

    LightDialogHandles handles;
    LightSettings before;
    LightSettings shown;

    QRadioButton* directional = nullptr;
    QRadioButton* positional = nullptr;
    std::array<QDoubleSpinBox*, 3> direction{};
    std::array<QDoubleSpinBox*, 3> position{};
    QCheckBox* movesWithBodies = nullptr;
    std::array<std::array<QSpinBox*, 4>, 3> colours{}; // ambient, diffuse, specular
    std::array<QDoubleSpinBox*, 4> sceneAmbient{};
    QCheckBox* localViewer = nullptr;
    QCheckBox* twoSided = nullptr;
    QCheckBox* spot = nullptr;
    std::array<QDoubleSpinBox*, 3> spotDirection{};
    QDoubleSpinBox* spotCutoff = nullptr;
    QDoubleSpinBox* spotExponent = nullptr;
    std::array<QDoubleSpinBox*, 3> attenuation{}; // constant, linear, quadratic

    std::array<QGroupBox*, 4> groups{};
    QGridLayout* grid = nullptr;
    QWidget* content = nullptr;
    QScrollArea* scroll = nullptr;
    QDialogButtonBox* buttons = nullptr;
    bool finishedOnce = false;
};
