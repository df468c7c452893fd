#pragma once

#include <QDialog>

#include <optional>

#include "shaders/LightingShader.h"

class QRadioButton;

// What the export of a GLSL program asks: the dialect (1.10 compatibility
// first and chosen, 3.30 core, ES 3.00 / WebGL 2, 4.50 Vulkan) and the
// lighting (per vertex first and chosen, per pixel). Return takes the
// choice, Escape cancels.
class GlslProgramDialog : public QDialog {
    Q_OBJECT
public:
    explicit GlslProgramDialog(QWidget* parent);

    GlslDialect dialect() const;
    LightingRate rate() const;

    // In the order of GlslDialect and LightingRate.
    QRadioButton* dialectButtons[4] = {};
    QRadioButton* rateButtons[2] = {};
};

struct GlslProgramChoice {
    GlslDialect dialect;
    LightingRate rate;
};

// The choice, or nothing when the user cancels.
std::optional<GlslProgramChoice> askGlslProgram(QWidget* parent);
