/*
 * Asks for two settings with exclusive radio groups and turns the checked buttons into a pair of
 * enum values. askGlslProgram runs the dialog on its own stack and reads the buttons only after
 * OK. A button's index is cast straight to its enum, so the order of the texts has to stay the
 * order of the enum's values.
 */
#include "workflow/GlslProgramDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// N is deduced from both arrays, so a list of texts that does not match its buttons in length does
// not compile.
template <std::size_t N>
QGroupBox* radioGroup(QWidget* parent, const QString& title, const char* const (&texts)[N], QRadioButton* (&buttons)[N])
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(QString::fromUtf8(texts[i]), box);
        group->addButton(buttons[i]);
        layout->addWidget(buttons[i]);
    }
    // With one button checked from the start, the exclusive group always has a choice to read.
    buttons[0]->setChecked(true);
    return box;
}

template <std::size_t N>
std::size_t checkedIndex(QRadioButton* const (&buttons)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return i;
    // Reached only when no button is checked; it then agrees with the default, the first button.
    return 0;
}

} // namespace

GlslProgramDialog::GlslProgramDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("GLSL program"));
    const char* const dialects[] = {"1.10 compatibility", "3.30 core", "ES 3.00 / WebGL 2", "4.50 Vulkan"};
    const char* const rates[] = {"per vertex", "per pixel"};
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Return on a radio button reaches the dialog, which presses its default.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(radioGroup(this, QStringLiteral("Dialect"), dialects, dialectButtons));
    layout->addWidget(radioGroup(this, QStringLiteral("Lighting"), rates, rateButtons));
    layout->addWidget(buttons);
    dialectButtons[0]->setFocus();
}

GlslDialect GlslProgramDialog::dialect() const
{
    // The third button, "ES 3.00 / WebGL 2", has index 2 and so gives the enum's value 2.
    return GlslDialect(checkedIndex(dialectButtons));
}

LightingRate GlslProgramDialog::rate() const
{
    return LightingRate(checkedIndex(rateButtons));
}

std::optional<GlslProgramChoice> askGlslProgram(QWidget* parent)
{
    GlslProgramDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return GlslProgramChoice{dialog.dialect(), dialog.rate()};
}
