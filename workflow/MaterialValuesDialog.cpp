#include "workflow/MaterialValuesDialog.h"

#include "workflow/GroupedDialogLayout.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/Dispatch.h"
#include "controls/ScreenFit.h"
#include "controls/TLabel.h"
#include "controls/TTrackBar.h"
#include "material/ColourGroups.h"
#include "material/MaterialValues.h"
#include "material/SliderScale.h"
#include "material/SliderState.h"
#include "workflow/MaterialUndo.h"

// --- The window's state before the dialog, and the undo step ---------------
// The only place that speaks to the slider state and the undo history.

struct ValuesBeforeDialog {
    SliderState sliders;
    TMaterial material;
};

namespace {

// A user's move still waiting for the end of its event is recorded first, so
// the history's last positions are the ones the dialog starts from.
std::unique_ptr<ValuesBeforeDialog> takeValuesBeforeDialog(const MaterialWindow& window, MaterialUndo& undo)
{
    undo.commitPending();
    return std::make_unique<ValuesBeforeDialog>(ValuesBeforeDialog{window.readState(), window.material()});
}

// Sliders (masters first), then the material itself, byte for byte: it need
// not be what the sliders give (the constructor's values before the show has
// set the sliders, for one).
void putBack(const MaterialWindow& window, const ValuesBeforeDialog& values)
{
    window.applyState(values.sliders);
    window.setMaterial(values.material);
}

// The sliders moved live, but the history takes a step from the positions it
// last recorded to new ones: they go back for a moment (nothing is drawn in
// between) and the step brings the typed values.
void keepAsOneStep(const MaterialWindow& window, MaterialUndo& undo, const ValuesBeforeDialog& values)
{
    const SliderState typed = window.readState();
    if (typed == values.sliders)
        return;
    window.applyState(values.sliders);
    undo.change(typed, QStringLiteral("typed values"));
}

} // namespace

// --- The dialog -------------------------------------------------------------

namespace {

QString capitalised(const char* word)
{
    QString text = QString::fromLatin1(word);
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

MaterialValuesDialog::MaterialValuesDialog(const MaterialWindow& window, MaterialUndo& undo)
    : QDialog(window.widget), window(window), undo(undo), before(takeValuesBeforeDialog(window, undo))
{
    setObjectName(QStringLiteral("MaterialValuesDialog"));
    setWindowTitle(QStringLiteral("Material values"));
    setModal(true);

    content = new QWidget;
    grid = new QGridLayout(content);
    std::array<QGridLayout*, 4> boxGrids{};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // The panel's caption, with a mnemonic that goes to the group's red.
        auto* box = new QGroupBox(QLatin1Char('&') + window.groupCaptions[g]);
        groups[g] = box;
        boxGrids[g] = new QGridLayout(box);
    }
    // Each value in its group's box; the shininess after the specular's
    // alpha, as in its panel.
    for (const MaterialValue& row : MaterialValues) {
        const std::size_t g = std::size_t(row.isShininess ? ColourGroup::Specular : row.group);
        const int column = row.isShininess ? 4 : row.component;
        auto* spin = new QSpinBox;
        spin->setRange(row.minimum, row.maximum);
        spin->setAlignment(Qt::AlignRight);
        spin->setAccessibleName(QString::fromLatin1(row.name));
        auto* caption = new QLabel(row.isShininess ? QStringLiteral("S&hininess")
                                                   : capitalised(ComponentNames[std::size_t(row.component)]));
        caption->setBuddy(spin);
        auto* value = new QLabel;
        value->setAlignment(Qt::AlignCenter);
        value->setAccessibleDescription(spin->accessibleName() + QStringLiteral(" as the view uses it"));
        boxGrids[g]->addWidget(caption, 0, column, Qt::AlignHCenter);
        boxGrids[g]->addWidget(spin, 1, column);
        boxGrids[g]->addWidget(value, 2, column);
        spinBoxes[row.index] = spin;
        floats[row.index] = value;
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QGridLayout* boxGrid = boxGrids[g];
        const int count = boxGrid->columnCount();
        // The master last, as the group's own sliders come before it in the
        // file; its number is the one it gives red, green and blue.
        auto* masterSpin = new QSpinBox;
        masterSpin->setRange(0, SliderScale::ColourMax);
        masterSpin->setAlignment(Qt::AlignRight);
        masterSpin->setAccessibleName(QString::fromLatin1(colourGroupName(ColourGroup(g))) + QStringLiteral(" master"));
        masterSpin->setAccessibleDescription(QStringLiteral("Sets red, green and blue at once"));
        masterSpin->setToolTip(QStringLiteral("Sets red, green and blue at once"));
        auto* masterCaption = new QLabel(QStringLiteral("Master"));
        masterCaption->setBuddy(masterSpin);
        masterCaption->setToolTip(masterSpin->toolTip());
        boxGrid->addWidget(masterCaption, 0, count, Qt::AlignHCenter);
        boxGrid->addWidget(masterSpin, 1, count);
        masterBoxes[g] = masterSpin;
    }

    scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes from value to value
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    for (int i = 0; i < ValueCount; ++i) {
        TTrackBar* s = slider(i);
        spinBoxes[i]->setValue(s->Max() - s->Position());
        // Live: every value typed, stepped or wheeled moves its slider.
        connect(spinBoxes[i], &QSpinBox::valueChanged, this,
                [this, i](int value) { Dispatch([&] { moveSlider(i, value); }); });
    }
    for (int g = 0; g < int(masterBoxes.size()); ++g) {
        TTrackBar* m = master(g);
        masterBoxes[std::size_t(g)]->setValue(m->Max() - m->Position());
        connect(masterBoxes[std::size_t(g)], &QSpinBox::valueChanged, this,
                [this, g](int value) { Dispatch([&] { moveMaster(g, value); }); });
    }
    arrange(2);
    // The values in the file's order (shininess after specular, as in its
    // panel), then the masters, then the buttons.
    QWidget* previous = spinBoxes[MaterialFileOrder.front()];
    auto chain = [&](QWidget* next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (std::size_t i = 1; i < MaterialFileOrder.size(); ++i)
        chain(spinBoxes[MaterialFileOrder[i]]);
    for (QSpinBox* box : masterBoxes)
        chain(box);
    chain(buttons->button(QDialogButtonBox::Ok));
    setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));
    showFloats();
    select(0);
}

MaterialValuesDialog::~MaterialValuesDialog() = default;

TTrackBar* MaterialValuesDialog::slider(int index) const
{
    // The window's sliders are in SliderState's order: the colours, then the
    // shininess, as the values are numbered.
    return static_cast<TTrackBar*>(window.sliders[std::size_t(index)]);
}

TTrackBar* MaterialValuesDialog::master(int group) const
{
    return static_cast<TTrackBar*>(window.sliders[SliderState::masterIndex(ColourGroup(group))]);
}

void MaterialValuesDialog::moveSlider(int index, int value)
{
    TTrackBar* s = slider(index);
    s->SetPosition(s->Max() - value);
    showFloats();
}

void MaterialValuesDialog::moveMaster(int group, int value)
{
    TTrackBar* m = master(group);
    m->SetPosition(m->Max() - value);
    // The master's handler moved red, green and blue; their boxes follow
    // without moving the sliders again, and only where the number changed.
    for (int c = 0; c < 3; ++c) {
        QSpinBox* box = spinBoxes[std::size_t(group * 4 + c)];
        TTrackBar* s = slider(group * 4 + c);
        if (box->value() != s->Max() - s->Position()) {
            const QSignalBlocker quiet(box);
            box->setValue(s->Max() - s->Position());
        }
    }
    showFloats();
}

void MaterialValuesDialog::showFloats()
{
    // What the view is lit with: k/255 as a float, and the shininess GL gets.
    const TMaterial material = window.material();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto colour = groupColour(material, ColourGroup(g));
        for (int c = 0; c < 4; ++c)
            floats[g * 4 + c]->setText(QString::number(double(colour[c]), 'f', 4));
    }
    floats[ShininessIndex]->setText(QString::number(material.Shininess));
}

void MaterialValuesDialog::select(int index)
{
    QSpinBox* spin = spinBoxes[std::clamp(index, 0, ValueCount - 1)];
    spin->setFocus(Qt::OtherFocusReason);
    spin->selectAll();
    scroll->ensureWidgetVisible(spin);
}

void MaterialValuesDialog::arrange(int columns)
{
    arrangeGroups(grid, groups, columns);
}

QSize MaterialValuesDialog::wantedSize() const
{
    return contentAboveButtonsSize(layout(), content, buttons);
}

void MaterialValuesDialog::fitToScreen()
{
    QScreen* screen = window.widget->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect(QPoint(), wantedSize());
    // The groups side by side as in the window; one above the other where
    // the screen is too narrow for that.
    arrange(2);
    if (wantedSize().width() > free.width())
        arrange(1);
    QSize size = wantedSize();
    // What does not fit scrolls; the scroll bar takes room of its own.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    if (size.height() > free.height())
        size.rwidth() += bar;
    if (size.width() > free.width())
        size.rheight() += bar;
    // Over the window's centre, moved and shrunk into the free area; the
    // frame is counted once it is known.
    const QPoint centre = window.widget->frameGeometry().center();
    PlaceOnScreen(this, centre - QPoint(size.width() / 2, size.height() / 2), size);
}

void MaterialValuesDialog::accept()
{
    if (finishedOnce)
        return;
    finishedOnce = true;
    Dispatch([this] { keepAsOneStep(window, undo, *before); });
    QDialog::accept();
}

void MaterialValuesDialog::reject()
{
    if (finishedOnce)
        return;
    finishedOnce = true;
    Dispatch([this] { putBack(window, *before); });
    QDialog::reject();
}

// --- Double-click on a value label ------------------------------------------

namespace {

class ValueLabelWatcher : public QObject {
public:
    ValueLabelWatcher(const MaterialWindow& window, std::function<void(int)> open)
        : QObject(window.widget), labels(window.valueLabels), open(std::move(open))
    {
        for (QWidget* label : labels)
            label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto found = std::find(labels.begin(), labels.end(), watched);
        if (found == labels.end())
            return false;
        const int index = int(found - labels.begin());
        Dispatch([&] { open(index); });
        return true;
    }

private:
    std::array<QWidget*, MaterialValuesDialog::ValueCount> labels{};
    std::function<void(int)> open;
};

} // namespace

void openValuesOnLabelDoubleClick(const MaterialWindow& window, std::function<void(int index)> open)
{
    new ValueLabelWatcher(window, std::move(open));
}
