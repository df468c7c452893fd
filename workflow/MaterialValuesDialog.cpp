#include "workflow/MaterialValuesDialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ScreenFit.h"
#include "app/Unit1.h"
#include "app/Unit1Layout.h"
#include "controls/Dispatch.h"
#include "controls/TLabel.h"
#include "controls/TTrackBar.h"
#include "material/ColourGroups.h"
#include "workflow/MaterialUndo.h"
#include "workflow/SliderState.h"

// --- The window's state before the dialog, and the undo step ---------------
// The only place that speaks to the slider state and the undo history.

struct ValuesBeforeDialog {
    TSliderState sliders;
    TMaterial material;
};

namespace {

// A user's move still waiting for the end of its event is recorded first, so
// the history's last positions are the ones the dialog starts from.
std::unique_ptr<ValuesBeforeDialog> takeValuesBeforeDialog(TForm1& form, TMaterialUndo& undo)
{
    undo.CommitPending();
    return std::make_unique<ValuesBeforeDialog>(ValuesBeforeDialog{ReadSliderState(form), form.Material});
}

// Sliders (masters first), then the material itself, byte for byte: it need
// not be what the sliders give (the constructor's values before the show has
// set the sliders, for one).
void putBack(TForm1& form, const ValuesBeforeDialog& values)
{
    ApplySliderState(form, values.sliders);
    form.Material = values.material;
}

// The sliders moved live, but the history takes a step from the positions it
// last recorded to new ones: they go back for a moment (nothing is drawn in
// between) and the step brings the typed values.
void keepAsOneStep(TForm1& form, TMaterialUndo& undo, const ValuesBeforeDialog& values)
{
    const TSliderState typed = ReadSliderState(form);
    if (typed == values.sliders)
        return;
    ApplySliderState(form, values.sliders);
    undo.Change(typed, QStringLiteral("typed values"));
}

} // namespace

// --- The dialog -------------------------------------------------------------

namespace {

// The order Tab takes: the file's, shininess after specular as in its panel.
constexpr std::array<int, MaterialValuesDialog::ValueCount> TabOrder = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                                        9, 10, 11, 16, 12, 13, 14, 15};

QString capitalised(const char* word)
{
    QString text = QString::fromLatin1(word);
    text[0] = text[0].toUpper();
    return text;
}

} // namespace

MaterialValuesDialog::MaterialValuesDialog(TForm1& form, TMaterialUndo& undo)
    : QDialog(&form), form(form), undo(undo), before(takeValuesBeforeDialog(form, undo))
{
    setObjectName(QStringLiteral("MaterialValuesDialog"));
    setWindowTitle(QStringLiteral("Material values"));
    setModal(true);

    content = new QWidget;
    grid = new QGridLayout(content);
    for (std::size_t g = 0; g < ColourGroupRows.size(); ++g) {
        const TColourGroupRow& row = ColourGroupRows[g];
        // The panel's caption, with a mnemonic that goes to the group's red.
        auto* box = new QGroupBox(QLatin1Char('&') + QString::fromLatin1(row.Caption));
        groups[g] = box;
        auto* boxGrid = new QGridLayout(box);
        const int count = row.Group == ColourGroup::Specular ? 5 : 4;
        for (int c = 0; c < count; ++c) {
            const bool shininess = c == 4;
            const int index = shininess ? ShininessIndex : int(g) * 4 + c;
            auto* spin = new QSpinBox;
            spin->setRange(0, shininess ? 128 : 255);
            spin->setAlignment(Qt::AlignRight);
            spin->setAccessibleName(shininess ? QStringLiteral("Shininess")
                                              : QString::fromLatin1(row.Name) + QLatin1Char(' ') +
                                                    QString::fromLatin1(ComponentNames[c]));
            auto* caption = new QLabel(shininess ? QStringLiteral("S&hininess") : capitalised(ComponentNames[c]));
            caption->setBuddy(spin);
            auto* value = new QLabel;
            value->setAlignment(Qt::AlignCenter);
            value->setAccessibleDescription(spin->accessibleName() + QStringLiteral(" as the view uses it"));
            boxGrid->addWidget(caption, 0, c, Qt::AlignHCenter);
            boxGrid->addWidget(spin, 1, c);
            boxGrid->addWidget(value, 2, c);
            spinBoxes[index] = spin;
            floats[index] = value;
        }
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
    arrange(2);
    for (std::size_t i = 1; i < TabOrder.size(); ++i)
        setTabOrder(spinBoxes[TabOrder[i - 1]], spinBoxes[TabOrder[i]]);
    setTabOrder(spinBoxes[TabOrder.back()], buttons->button(QDialogButtonBox::Ok));
    setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));
    showFloats();
    select(0);
}

MaterialValuesDialog::~MaterialValuesDialog() = default;

TTrackBar* MaterialValuesDialog::slider(int index) const
{
    if (index == ShininessIndex)
        return form.TrackBar17;
    return form.*ColourGroupRows[index / 4].Sliders[index % 4];
}

void MaterialValuesDialog::moveSlider(int index, int value)
{
    TTrackBar* s = slider(index);
    s->SetPosition(s->Max() - value);
    showFloats();
}

void MaterialValuesDialog::showFloats()
{
    // What the view is lit with: k/255 as a float, and the shininess GL gets.
    for (std::size_t g = 0; g < ColourGroupRows.size(); ++g) {
        const auto colour = groupColour(form.Material, ColourGroupRows[g].Group);
        for (int c = 0; c < 4; ++c)
            floats[g * 4 + c]->setText(QString::number(double(colour[c]), 'f', 4));
    }
    floats[ShininessIndex]->setText(QString::number(form.Material.Shininess));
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
    for (QGroupBox* box : groups)
        grid->removeWidget(box);
    for (int i = 0; i < int(groups.size()); ++i)
        grid->addWidget(groups[i], i / columns, i % columns, Qt::AlignTop);
}

QSize MaterialValuesDialog::wantedSize() const
{
    const QMargins margins = layout()->contentsMargins();
    const QSize values = content->sizeHint();
    const QSize row = buttons->sizeHint();
    return QSize(std::max(values.width(), row.width()), values.height() + layout()->spacing() + row.height()) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void MaterialValuesDialog::fitToScreen()
{
    QScreen* screen = form.screen();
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
    const QPoint centre = form.frameGeometry().center();
    PlaceOnScreen(this, centre - QPoint(size.width() / 2, size.height() / 2), size);
}

void MaterialValuesDialog::accept()
{
    if (finishedOnce)
        return;
    finishedOnce = true;
    Dispatch([this] { keepAsOneStep(form, undo, *before); });
    QDialog::accept();
}

void MaterialValuesDialog::reject()
{
    if (finishedOnce)
        return;
    finishedOnce = true;
    Dispatch([this] { putBack(form, *before); });
    QDialog::reject();
}

// --- Double-click on a value label ------------------------------------------

namespace {

class ValueLabelWatcher : public QObject {
public:
    ValueLabelWatcher(TForm1& form, std::function<void(int)> open) : QObject(&form), open(std::move(open))
    {
        for (std::size_t g = 0; g < ColourGroupRows.size(); ++g)
            for (int c = 0; c < 4; ++c)
                labels[g * 4 + c] = form.*ColourGroupRows[g].ValueLabels[c];
        labels[MaterialValuesDialog::ShininessIndex] = form.Label26;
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

void openValuesOnLabelDoubleClick(TForm1& form, std::function<void(int index)> open)
{
    new ValueLabelWatcher(form, std::move(open));
}
