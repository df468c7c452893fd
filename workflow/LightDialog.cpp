/*
 * Edits a LightSettings value through its controls and lets the scene follow each change. A
 * control's signal goes through Dispatch to change(), which edits a copy of shown and previews it
 * when it differs. showLight() goes the other way, from a value to the controls, with their
 * signals blocked. The light is held in shown as exact floats, because the controls can only show
 * rounded ones, and before keeps the light to return to. accept() commits the pair and reject()
 * previews before; whichever comes first ends the editing.
 */
#include "workflow/LightDialog.h"

#include "workflow/GroupedDialogLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controls/Dispatch.h"
#include "controls/ScreenFit.h"

namespace {

constexpr const char* Axes[3] = {"x", "y", "z"};
constexpr const char* Components[4] = {"red", "green", "blue", "alpha"};
// This order is also that of the rows in colours and of the pointer arrays in showLight() and in
// the colour handlers; they have to change together.
constexpr const char* ColourNames[3] = {"ambient", "diffuse", "specular"};
constexpr const char* AttenuationNames[3] = {"Constant", "Linear", "Quadratic"};

// Ranges: what GL accepts, and what the view can make sense of. A direction
// is any vector; one from -1 to 1 on each axis gives every direction. A
// position is in eye space, where the bodies are about 8 in front of the eye
// and the far plane is at 100.
constexpr double DirectionRange = 1.0;
constexpr double PositionRange = 100.0;
constexpr double AttenuationMax = 100.0;
// GL's cut-off for a light without a cone. It is compared exactly, which works because this very
// constant is written, and the cut-off box ends at 90 and so cannot produce it.
constexpr float NoSpot = 180.0f;

// The word needs at least one letter, since its first is replaced in place.
QString capitalised(const char* word)
{
    QString text = QString::fromLatin1(word);
    text[0] = text[0].toUpper();
    return text;
}

// The spin box is made without a parent; the layout it is added to gives it one.
QDoubleSpinBox* doubleSpin(double low, double high, int decimals, double step, const QString& name)
{
    auto* spin = new QDoubleSpinBox;
    spin->setRange(low, high);
    spin->setDecimals(decimals);
    spin->setSingleStep(step);
    spin->setAlignment(Qt::AlignRight);
    spin->setAccessibleName(name);
    return spin;
}

int colourStep(float value)
{
    return int(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// One row of three spin boxes, captioned x, y, z.
void addAxes(QGridLayout* layout, int row, const QString& caption, std::array<QDoubleSpinBox*, 3>& spins)
{
    layout->addWidget(new QLabel(caption), row, 0);
    for (int k = 0; k < 3; ++k) {
        auto* axis = new QLabel(QString::fromLatin1(Axes[k]));
        axis->setBuddy(spins[std::size_t(k)]);
        auto* pair = new QHBoxLayout;
        pair->addWidget(axis);
        pair->addWidget(spins[std::size_t(k)], 1);
        // The caption has column 0, so x, y and z go to columns 1 to 3.
        layout->addLayout(pair, row, k + 1);
    }
}

} // namespace

// The members are initialised in the order of their declaration: handles has to come first,
// because before is read through it.
LightDialog::LightDialog(QWidget* parent, LightDialogHandles owner)
    : QDialog(parent), handles(std::move(owner)), before(handles.current()), shown(before)
{
    setObjectName(QStringLiteral("LightDialog"));
    setWindowTitle(QStringLiteral("Light and scene"));
    // Modal, yet opened with show(): the parent takes no input, but the caller goes on at once and
    // the scene can be redrawn between changes.
    setModal(true);

    // --- The light: its type, direction or position, and its frame.
    auto* lightBox = new QGroupBox(QStringLiteral("&Light"));
    auto* lightGrid = new QGridLayout(lightBox);
    // Radio buttons with the same parent exclude each other, so listening to positional alone
    // catches a change in either direction.
    directional = new QRadioButton(QStringLiteral("&Directional"));
    positional = new QRadioButton(QStringLiteral("&Positional"));
    directional->setAccessibleName(QStringLiteral("Directional light"));
    positional->setAccessibleName(QStringLiteral("Positional light"));
    lightGrid->addWidget(directional, 0, 0, 1, 2);
    lightGrid->addWidget(positional, 0, 2, 1, 2);
    for (int k = 0; k < 3; ++k) {
        direction[std::size_t(k)] = doubleSpin(-DirectionRange, DirectionRange, 3, 0.05,
                                               QStringLiteral("Light direction ") + QLatin1String(Axes[k]));
        position[std::size_t(k)] = doubleSpin(-PositionRange, PositionRange, 2, 0.5,
                                              QStringLiteral("Light position ") + QLatin1String(Axes[k]));
    }
    addAxes(lightGrid, 1, QStringLiteral("Direction"), direction);
    addAxes(lightGrid, 2, QStringLiteral("Position"), position);
    movesWithBodies = new QCheckBox(QStringLiteral("Light &moves with the bodies"));
    movesWithBodies->setAccessibleDescription(
        QStringLiteral("Off: the light stays with the viewer. On: a lamp fixed to the bodies, turning with them"));
    lightGrid->addWidget(movesWithBodies, 3, 0, 1, 4);

    // --- The colours: the light's own, 0 to 255 like the sliders, and the
    // scene's ambient as the float GL gets.
    auto* colourBox = new QGroupBox(QStringLiteral("&Colours"));
    auto* colourGrid = new QGridLayout(colourBox);
    for (int c = 0; c < 4; ++c)
        colourGrid->addWidget(new QLabel(capitalised(Components[c])), 0, c + 1, Qt::AlignHCenter);
    for (int row = 0; row < 3; ++row) {
        colourGrid->addWidget(new QLabel(capitalised(ColourNames[row])), row + 1, 0);
        for (int c = 0; c < 4; ++c) {
            auto* spin = new QSpinBox;
            spin->setRange(0, 255);
            spin->setAlignment(Qt::AlignRight);
            spin->setAccessibleName(QStringLiteral("Light ") + QLatin1String(ColourNames[row]) + QLatin1Char(' ') +
                                    QLatin1String(Components[c]));
            colourGrid->addWidget(spin, row + 1, c + 1);
            colours[std::size_t(row)][std::size_t(c)] = spin;
        }
    }
    colourGrid->addWidget(new QLabel(QStringLiteral("Scene ambient")), 4, 0);
    for (int c = 0; c < 4; ++c) {
        sceneAmbient[std::size_t(c)] =
            doubleSpin(0.0, 1.0, 3, 0.01, QStringLiteral("Scene ambient ") + QLatin1String(Components[c]));
        colourGrid->addWidget(sceneAmbient[std::size_t(c)], 4, c + 1);
    }

    // --- The light model.
    auto* modelBox = new QGroupBox(QStringLiteral("Light m&odel"));
    auto* modelLayout = new QVBoxLayout(modelBox);
    localViewer = new QCheckBox(QStringLiteral("Local &viewer"));
    localViewer->setAccessibleDescription(
        QStringLiteral("Highlights computed for a viewer at the eye, not at infinity"));
    twoSided = new QCheckBox(QStringLiteral("&Two-sided lighting"));
    twoSided->setAccessibleDescription(QStringLiteral("Back faces lit too, with the same material"));
    modelLayout->addWidget(localViewer);
    modelLayout->addWidget(twoSided);
    modelLayout->addStretch(1);

    // --- Spot and attenuation: for a positional light.
    auto* spotBox = new QGroupBox(QStringLiteral("&Spot and attenuation"));
    auto* spotGrid = new QGridLayout(spotBox);
    spot = new QCheckBox(QStringLiteral("Spot &light"));
    spot->setAccessibleDescription(QStringLiteral("Off: light in every direction (cut-off 180)"));
    spotGrid->addWidget(spot, 0, 0, 1, 4);
    for (int k = 0; k < 3; ++k)
        spotDirection[std::size_t(k)] = doubleSpin(-DirectionRange, DirectionRange, 3, 0.05,
                                                   QStringLiteral("Spot direction ") + QLatin1String(Axes[k]));
    addAxes(spotGrid, 1, QStringLiteral("Direction"), spotDirection);
    // GL takes a cone's cut-off from 0 to 90 degrees; the only other value, 180, is set by the
    // spot box.
    spotCutoff = doubleSpin(0.0, 90.0, 1, 1.0, QStringLiteral("Spot cut-off"));
    spotExponent = doubleSpin(0.0, 128.0, 1, 1.0, QStringLiteral("Spot exponent"));
    const auto addCaptioned = [&](int row, const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption);
        label->setBuddy(control);
        spotGrid->addWidget(label, row, 0);
        spotGrid->addWidget(control, row, 1, 1, 3);
    };
    // One value a row, spanning the axes' columns: narrow enough for a
    // small screen.
    addCaptioned(2, QStringLiteral("Cut-off"), spotCutoff);
    addCaptioned(3, QStringLiteral("Exponent"), spotExponent);
    for (int k = 0; k < 3; ++k) {
        attenuation[std::size_t(k)] = doubleSpin(0.0, AttenuationMax, 3, 0.01,
                                                 QLatin1String(AttenuationNames[k]) + QStringLiteral(" attenuation"));
        addCaptioned(4 + k, QLatin1String(AttenuationNames[k]) + QStringLiteral(" attenuation"),
                     attenuation[std::size_t(k)]);
    }

    // The reading order of the grid: in two columns the light and the colours are on top, the
    // light model and the spot below them.
    groups = {lightBox, colourBox, modelBox, spotBox};
    content = new QWidget;
    grid = new QGridLayout(content);
    scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from control to control

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The reset role emits neither accepted nor rejected, so the dialog stays open and the reset
    // can still be cancelled.
    QPushButton* design = buttons->addButton(QStringLiteral("D&esign's light"), QDialogButtonBox::ResetRole);
    design->setAccessibleDescription(QStringLiteral("Every value back to the program's own light"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(design, &QPushButton::clicked, this, [this] {
        Dispatch([this] {
            // showLight() previews nothing itself, so the old light is kept here to tell whether a
            // preview is due.
            const LightSettings previous = shown;
            showLight(LightSettings{});
            if (shown != previous)
                handles.preview(shown);
        });
    });
    // The control with the focus is shown whole: the scroll area alone would
    // show only a spin box's text cursor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal comes for the whole application, with null when no widget has the focus; the
        // dialog's own buttons lie outside the scrolled content.
        if (!now || !content->isAncestorOf(now))
            return;
        // ensureVisible takes a point in the content's coordinates and margins around it: half the
        // control's size plus 8 pixels shows all of it with a small border.
        const QPoint centre = now->mapTo(content, now->rect().center());
        scroll->ensureVisible(centre.x(), centre.y(), now->width() / 2 + 8, now->height() / 2 + 8);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    arrange(2);

    showLight(before);

    // Live: each control writes its own field and nothing else.
    const auto onValue = [this](QDoubleSpinBox* spin, std::function<void(LightSettings&, float)> write) {
        // The inner closures capture by reference, so they rely on Dispatch running them before it
        // returns.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, write](double value) {
            Dispatch([&] { change([&](LightSettings& l) { write(l, float(value)); }); });
        });
    };
    const auto onCheck = [this](QAbstractButton* box, std::function<void(LightSettings&, bool)> write) {
        connect(box, &QAbstractButton::toggled, this,
                [this, write](bool on) { Dispatch([&] { change([&](LightSettings& l) { write(l, on); }); }); });
    };
    // A change of type keeps x, y and z (as far as the other type's range
    // has them), so the light stays on the same side.
    onCheck(positional, [this](LightSettings& l, bool on) {
        // The row of the type just chosen; the other row keeps its old numbers, disabled.
        const auto& to = on ? position : direction;
        for (std::size_t k = 0; k < 3; ++k) {
            // Otherwise setValue would enter change() a second time, while this edit is still
            // working on its own copy.
            const QSignalBlocker quiet(to[k]);
            to[k]->setValue(double(l.position[k]));
            // Read back, because the box clamps and rounds: position (8, 0.5, -3) becomes
            // direction (1, 0.5, -1). Switching to positional again starts from those values, not
            // from the old position.
            l.position[k] = float(to[k]->value());
        }
        // The fourth component as GL reads it: 0 makes x, y and z a direction, 1 a position.
        l.position[3] = on ? 1.0f : 0.0f;
    });
    for (std::size_t k = 0; k < 3; ++k) {
        // Direction and position share one field of the light, so a row writes only while its type
        // is the current one.
        onValue(direction[k], [k](LightSettings& l, float v) {
            if (l.isDirectional())
                l.position[k] = v;
        });
        onValue(position[k], [k](LightSettings& l, float v) {
            if (!l.isDirectional())
                l.position[k] = v;
        });
        onValue(spotDirection[k], [k](LightSettings& l, float v) { l.spotDirection[k] = v; });
    }
    onCheck(movesWithBodies, [](LightSettings& l, bool on) { l.movesWithBodies = on; });
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t c = 0; c < 4; ++c)
            connect(colours[row][c], &QSpinBox::valueChanged, this, [this, row, c](int value) {
                Dispatch([&] {
                    change([&](LightSettings& l) {
                        // Pointers into the copy being edited. Only the changed component gets a
                        // multiple of 1/255; the other eleven keep their exact floats.
                        std::array<float, 4>* target[3] = {&l.ambient, &l.diffuse, &l.specular};
                        (*target[row])[c] = float(value) / 255.0f;
                    });
                });
            });
    for (std::size_t c = 0; c < 4; ++c)
        onValue(sceneAmbient[c], [c](LightSettings& l, float v) { l.sceneAmbient[c] = v; });
    onCheck(localViewer, [](LightSettings& l, bool on) { l.localViewer = on; });
    onCheck(twoSided, [](LightSettings& l, bool on) { l.twoSided = on; });
    // Unticking writes 180 but leaves the cut-off box alone, so ticking again brings back the
    // angle it still shows.
    onCheck(spot, [this](LightSettings& l, bool on) { l.spotCutoff = on ? float(spotCutoff->value()) : NoSpot; });
    // With the spot off, an angle must not replace NoSpot, or the light would become a cone while
    // its box is unticked.
    onValue(spotCutoff, [](LightSettings& l, float v) {
        if (l.spotCutoff != NoSpot)
            l.spotCutoff = v;
    });
    onValue(spotExponent, [](LightSettings& l, float v) { l.spotExponent = v; });
    onValue(attenuation[0], [](LightSettings& l, float v) { l.constantAttenuation = v; });
    onValue(attenuation[1], [](LightSettings& l, float v) { l.linearAttenuation = v; });
    onValue(attenuation[2], [](LightSettings& l, float v) { l.quadraticAttenuation = v; });

    (shown.isDirectional() ? direction[0] : position[0])->setFocus(Qt::OtherFocusReason);
}

LightDialog::~LightDialog() = default;

void LightDialog::showLight(const LightSettings& light)
{
    // The controls follow the value; their own signals would write it back
    // rounded to what they show.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    // The controls are found through the widget tree, so they have to be in the dialog's layouts
    // before this is called.
    for (QWidget* w : findChildren<QWidget*>())
        quiet.push_back(std::make_unique<QSignalBlocker>(w));

    const bool isDirectional = light.isDirectional();
    // An exclusive button cannot be unchecked directly; the one set to true takes the check from
    // the other, so the pair ends right whichever comes first.
    directional->setChecked(isDirectional);
    positional->setChecked(!isDirectional);
    for (std::size_t k = 0; k < 3; ++k) {
        // Both rows get the same numbers, each within its own range: a position of 8 shows as 1 in
        // the disabled direction row.
        direction[k]->setValue(double(light.position[k]));
        position[k]->setValue(double(light.position[k]));
        spotDirection[k]->setValue(double(light.spotDirection[k]));
    }
    movesWithBodies->setChecked(light.movesWithBodies);
    const std::array<float, 4>* sources[3] = {&light.ambient, &light.diffuse, &light.specular};
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t c = 0; c < 4; ++c)
            colours[row][c]->setValue(colourStep((*sources[row])[c]));
    for (std::size_t c = 0; c < 4; ++c)
        sceneAmbient[c]->setValue(double(light.sceneAmbient[c]));
    localViewer->setChecked(light.localViewer);
    twoSided->setChecked(light.twoSided);
    spot->setChecked(light.spotCutoff != NoSpot);
    // Without a spot the box shows 45, the angle that ticking the spot then starts from.
    spotCutoff->setValue(light.spotCutoff != NoSpot ? double(light.spotCutoff) : 45.0);
    spotExponent->setValue(double(light.spotExponent));
    attenuation[0]->setValue(double(light.constantAttenuation));
    attenuation[1]->setValue(double(light.linearAttenuation));
    attenuation[2]->setValue(double(light.quadraticAttenuation));
    quiet.clear();
    // The light itself, not what the controls made of it, so that an untouched value is kept
    // exactly.
    shown = light;
    // The blocked signals did not reach change(), which otherwise does this.
    enableForType();
}

// The edit works on a copy, so it can be compared with shown, and an edit that changes nothing,
// such as one held back by a handler's condition, causes no preview.
void LightDialog::change(const std::function<void(LightSettings&)>& edit)
{
    LightSettings next = shown;
    edit(next);
    enableForType();
    if (next == shown)
        return;
    // Stored before the preview, so light() already agrees with what the scene is given.
    shown = next;
    handles.preview(shown);
}

// Goes by the buttons and not by shown, because change() calls it before shown has taken the edit.
void LightDialog::enableForType()
{
    // GL ignores what does not apply: directional lights have no position,
    // spot or attenuation.
    const bool isPositional = positional->isChecked();
    for (std::size_t k = 0; k < 3; ++k) {
        direction[k]->setEnabled(!isPositional);
        position[k]->setEnabled(isPositional);
        // A cone's controls need both a positional light and the ticked spot box; attenuation
        // needs only the former.
        spotDirection[k]->setEnabled(isPositional && spot->isChecked());
        attenuation[k]->setEnabled(isPositional);
    }
    spot->setEnabled(isPositional);
    spotCutoff->setEnabled(isPositional && spot->isChecked());
    spotExponent->setEnabled(isPositional && spot->isChecked());
}

void LightDialog::arrange(int columns)
{
    arrangeGroups(grid, groups, columns);
}

// The content's size hint follows the grid, so the answer holds for the columns last arranged.
QSize LightDialog::wantedSize() const
{
    return contentAboveButtonsSize(layout(), content, buttons);
}

void LightDialog::fitToScreen()
{
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    QScreen* screen = over->screen();
    // Without a screen the free area is the wanted size itself, so neither the column nor the
    // scroll bar cases below apply at first.
    const QRect free = screen ? screen->availableGeometry() : QRect(QPoint(), wantedSize());
    // Starts from two columns again, as an earlier call may have left one.
    arrange(2);
    if (wantedSize().width() > free.width())
        arrange(1);
    QSize size = wantedSize();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    // A vertical scroll bar takes its width from the content, which would then need a horizontal
    // one too. With a free area of 1000 by 700, a wanted size of 600 by 800 and a bar of 16, the
    // width becomes 616.
    if (size.height() > free.height())
        size.rwidth() += bar;
    // Tested after the width may have grown by the bar, since that alone can make it too wide.
    if (size.width() > free.width())
        size.rheight() += bar;
    // Over the window's right-hand side, where the sliders are, so the view
    // on its left shows each change as it is made (where the screen allows).
    const QRect window = over == this ? free : over->frameGeometry();
    // QRect's right() is the last column inside, hence the 1: a window from 100 with width 900 has
    // right() 999, and a dialog 616 wide starts at 384 and ends flush with the window.
    PlaceOnScreen(this, QPoint(window.right() + 1 - size.width(), window.center().y() - size.height() / 2), size);
}

void LightDialog::accept()
{
    if (finishedOnce)
        return;
    // Set before the handles are called, so an accept or reject that arrives during the call
    // returns at once.
    finishedOnce = true;
    // The commit comes before QDialog::accept(), whose finished signal tells others that the
    // dialog is over.
    Dispatch([this] {
        if (shown != before)
            handles.commit(before, shown);
    });
    QDialog::accept();
}

// Escape and the window's close button come here too, through QDialog.
void LightDialog::reject()
{
    if (finishedOnce)
        return;
    finishedOnce = true;
    // Previews the saved copy and not the controls' values, so the light returns without rounding,
    // and no step is committed.
    Dispatch([this] { handles.preview(before); });
    QDialog::reject();
}
