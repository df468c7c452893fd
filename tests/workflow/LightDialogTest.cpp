/*
 * Opens the real light dialog, drives it with keystrokes, clicks and set values, and checks both
 * what its controls show and what reaches the scene owner. The fixture's owner hands the dialog
 * three callbacks: one reads the light, one takes a preview, one takes a commit. Both writing
 * callbacks record their arguments and also replace the light, so a test can compare the record
 * with the state left behind. Each test sets up the owner's light first and then calls open(),
 * because the expectations rest on the light the dialog started from. Controls are looked up by
 * accessible name, so those names are part of what is tested.
 */
#include "workflow/LightDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <vector>

// The dialog against a scene owner that is only a light: what it previews
// and what it commits, without the main window.

namespace {

// Plays the scene owner: light is the current state, previews holds every previewed light in
// order, and commits holds the from and to of each committed step.
struct Owner {
    LightSettings light;
    std::vector<LightSettings> previews;
    std::vector<std::pair<LightSettings, LightSettings>> commits;

    // The callbacks capture this, so the Owner has to outlive the dialog and stay at its address.
    // Assigning a fresh Owner over it is fine, since the address is unchanged.
    LightDialogHandles handles()
    {
        return {[this] { return light; },
                [this](const LightSettings& l) {
                    previews.push_back(l);
                    light = l;
                },
                [this](const LightSettings& from, const LightSettings& to) {
                    commits.emplace_back(from, to);
                    light = to;
                }};
    }
};

// Returns the first child of type T that matches. A button's text counts only when its accessible
// name is empty, and the mnemonic's ampersand is dropped first. Without a match the test is marked
// failed but carries on with nullptr, so a caller that may miss should check before dereferencing.
template <typename T>
T* named(const QWidget& dialog, const QString& name)
{
    // A button without a name of its own is named by its text.
    for (T* w : dialog.findChildren<T*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text().remove(QLatin1Char('&'));
        if (w->accessibleName() == name || (w->accessibleName().isEmpty() && text == name))
            return w;
    }
    ADD_FAILURE() << "no control named " << name.toStdString();
    return nullptr;
}

QDoubleSpinBox* number(const QWidget& d, const char* name)
{
    return named<QDoubleSpinBox>(d, QString::fromLatin1(name));
}

// Members are destroyed in reverse order, so the dialog goes before the owner its callbacks point
// to. Keep owner declared first.
class LightDialogTest : public ::testing::Test {
protected:
    void open()
    {
        // On a repeated open() the new dialog is built before the assignment destroys the previous
        // one.
        dialog = std::make_unique<LightDialog>(nullptr, owner.handles());
        dialog->fitToScreen();
        dialog->show();
        // Active, not only shown: the tests type into the focused control,
        // and a loaded machine may give the window the focus a moment later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // The user's way: the focus on the control, its text replaced, Return
    // not needed (the value changes as typed).
    void type(QDoubleSpinBox* spin, const QString& text)
    {
        // A fatal assertion leaves only this helper; the calling test continues.
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        spin->selectAll();
        // Keys arrive one at a time, so one call may cause several previews on the way to the
        // final value. That is why the tests look at previews.back() and not at a count.
        QTest::keyClicks(spin, text);
    }

    Owner owner;
    std::unique_ptr<LightDialog> dialog;
};

} // namespace

TEST_F(LightDialogTest, showsTheCurrentLightAndPreviewsEveryChangeAtOnce)
{
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Light and scene"));
    EXPECT_TRUE(named<QRadioButton>(*dialog, "Directional light")->isChecked());
    EXPECT_EQ(number(*dialog, "Light direction x")->value(), 1.0);
    EXPECT_EQ(number(*dialog, "Scene ambient red")->text(), QStringLiteral("0.100"));
    EXPECT_EQ(named<QSpinBox>(*dialog, "Light diffuse green")->value(), 255);
    EXPECT_FALSE(number(*dialog, "Light position x")->isEnabled());
    // Filling the controls from the light must not itself count as a change.
    EXPECT_TRUE(owner.previews.empty());

    type(number(*dialog, "Light direction x"), "-1");
    ASSERT_FALSE(owner.previews.empty());
    // The fourth component tells the kinds apart, as in OpenGL: 0 is a direction, 1 a position.
    EXPECT_EQ(owner.previews.back().position, (std::array<float, 4>{-1.0f, 1.0f, 1.0f, 0.0f}));

    // A positional light: its position boxes start where the direction was.
    named<QRadioButton>(*dialog, "Positional light")->click();
    EXPECT_EQ(owner.previews.back().position, (std::array<float, 4>{-1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(number(*dialog, "Light position x")->isEnabled());
    EXPECT_TRUE(number(*dialog, "Linear attenuation")->isEnabled());
    type(number(*dialog, "Light position z"), "-5");
    EXPECT_EQ(owner.previews.back().position, (std::array<float, 4>{-1.0f, 1.0f, -5.0f, 1.0f}));

    named<QCheckBox>(*dialog, "Spot light")->click();
    // Ticking the box starts the cone at 45 degrees; unticking it below gives 180, OpenGL's value
    // for no spot.
    EXPECT_EQ(owner.previews.back().spotCutoff, 45.0f);
    type(number(*dialog, "Spot cut-off"), "20");
    EXPECT_EQ(owner.previews.back().spotCutoff, 20.0f);
    named<QCheckBox>(*dialog, "Spot light")->click();
    EXPECT_EQ(owner.previews.back().spotCutoff, 180.0f);

    QSpinBox* red = named<QSpinBox>(*dialog, "Light specular red");
    red->setValue(51);
    // Compared exactly: the dialog has to reach the same float as 51 / 255.0f, about 0.2.
    EXPECT_EQ(owner.previews.back().specular[0], 51 / 255.0f);
    named<QCheckBox>(*dialog, "Local viewer")->click();
    EXPECT_TRUE(owner.previews.back().localViewer);
    named<QCheckBox>(*dialog, "Light moves with the bodies")->click();
    EXPECT_TRUE(owner.previews.back().movesWithBodies);
    EXPECT_TRUE(owner.commits.empty());
}

TEST_F(LightDialogTest, escapeCancelAndClosingPutTheLightBackExactly)
{
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // dialog as an argument.
        void (*leave)(LightDialog&);
    } ways[] = {
        {"Escape",
         [](LightDialog& d) {
             // The key goes to the focused control, as a user's would, and has to find its way
             // from there to the dialog.
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
         }},
        {"Cancel", [](LightDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }},
        {"closed", [](LightDialog& d) { d.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A light the controls cannot show exactly: it must come back bit for
        // bit, not as the controls round it.
        owner = Owner{};
        // 0.3 * 255 is 76.5, which no whole-number box can show; the 0.123456 below has more
        // digits than the three decimals displayed.
        owner.light.diffuse = {0.3f, 0.3f, 0.3f, 1.0f};
        owner.light.sceneAmbient = {0.123456f, 0.1f, 0.1f, 1.0f};
        const LightSettings before = owner.light;
        open();
        type(number(*dialog, "Light direction y"), "-0.5");
        named<QCheckBox>(*dialog, "Two-sided lighting")->click();
        // Proves the edits reached the owner; otherwise the equality after leaving would hold even
        // if nothing were restored.
        ASSERT_NE(owner.light, before);
        way.leave(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(owner.light, before);
        // The old light comes back through the preview callback, so the last preview equals it and
        // no commit is made.
        EXPECT_EQ(owner.previews.back(), before);
        EXPECT_TRUE(owner.commits.empty());
    }
}

TEST_F(LightDialogTest, okKeepsTheChangesAsOneStepAndLeavesWhatWasNotTouched)
{
    owner.light.diffuse = {0.3f, 0.3f, 0.3f, 1.0f};
    const LightSettings before = owner.light;
    open();
    type(number(*dialog, "Light direction x"), "-1");
    type(number(*dialog, "Light direction z"), "0.25");
    named<QSpinBox>(*dialog, "Light ambient blue")->setValue(255);
    // Setting the ambient box by code does not move the focus, so Return is pressed in the
    // direction z box typed into last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(owner.commits.size(), 1u);
    LightSettings expected = before;
    expected.position = {-1.0f, 1.0f, 0.25f, 0.0f};
    expected.ambient[2] = 1.0f;
    // The step starts from the light before opening, although the previews have already replaced
    // the owner's light.
    EXPECT_EQ(owner.commits[0].first, before);
    EXPECT_EQ(owner.commits[0].second, expected); // the diffuse 0.3 kept exactly
}

TEST_F(LightDialogTest, okWithoutAChangeKeepsNoStep)
{
    open();
    dialog->accept();
    EXPECT_TRUE(owner.commits.empty());
    EXPECT_TRUE(owner.previews.empty());
}

TEST_F(LightDialogTest, designsLightPutsEveryValueBack)
{
    owner.light.position = {2.0f, -3.0f, 4.0f, 1.0f};
    owner.light.localViewer = owner.light.twoSided = owner.light.movesWithBodies = true;
    owner.light.spotCutoff = 30.0f;
    owner.light.quadraticAttenuation = 0.5f;
    owner.light.specular = {0.0f, 0.0f, 0.0f, 0.0f};
    const LightSettings before = owner.light;
    open();
    EXPECT_TRUE(named<QRadioButton>(*dialog, "Positional light")->isChecked());
    EXPECT_EQ(number(*dialog, "Light position y")->value(), -3.0);
    QPushButton* design = nullptr;
    // Compared with the raw text, so the ampersand of the mnemonic is part of the string.
    for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
        if (b->text() == QStringLiteral("D&esign's light"))
            design = qobject_cast<QPushButton*>(b);
    ASSERT_NE(design, nullptr);
    design->click();
    // Many controls change at once, yet the owner hears of it in a single preview.
    ASSERT_EQ(owner.previews.size(), 1u);
    EXPECT_EQ(owner.previews.back(), LightSettings{});
    EXPECT_TRUE(named<QRadioButton>(*dialog, "Directional light")->isChecked());
    EXPECT_EQ(number(*dialog, "Light direction z")->value(), 1.0);
    EXPECT_FALSE(named<QCheckBox>(*dialog, "Local viewer")->isChecked());
    dialog->accept();
    ASSERT_EQ(owner.commits.size(), 1u);
    EXPECT_EQ(owner.commits[0], std::make_pair(before, LightSettings{}));
}

TEST_F(LightDialogTest, valuesOutsideGLsRangesCannotBeEntered)
{
    open();
    const struct {
        const char* name;
        double low, high;
    } ranges[] = {
        {"Light direction x", -1, 1},     {"Light direction z", -1, 1},      {"Light position y", -100, 100},
        {"Spot direction x", -1, 1},      {"Spot cut-off", 0, 90},           {"Spot exponent", 0, 128},
        {"Constant attenuation", 0, 100}, {"Quadratic attenuation", 0, 100}, {"Scene ambient alpha", 0, 1},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.name);
        QDoubleSpinBox* spin = number(*dialog, r.name);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), r.low);
        EXPECT_EQ(spin->maximum(), r.high);
        // A spin box clamps what it is given: for the cut-off, 91 becomes 90 and -1 becomes 0.
        spin->setValue(r.high + 1);
        EXPECT_EQ(spin->value(), r.high);
        spin->setValue(r.low - 1);
        EXPECT_EQ(spin->value(), r.low);
    }
    for (const char* colour : {"ambient", "diffuse", "specular"})
        for (const char* c : {"red", "alpha"}) {
            QSpinBox* spin = named<QSpinBox>(*dialog, QStringLiteral("Light %1 %2").arg(colour, c));
            ASSERT_NE(spin, nullptr);
            EXPECT_EQ(spin->minimum(), 0);
            EXPECT_EQ(spin->maximum(), 255);
        }
    // Nothing the previews received was out of range.
    for (const LightSettings& l : owner.previews) {
        // 180 is allowed beside 0 to 90 because it stands for a light that is no spot.
        EXPECT_TRUE(l.spotCutoff == 180.0f || (l.spotCutoff >= 0.0f && l.spotCutoff <= 90.0f));
        EXPECT_GE(l.constantAttenuation, 0.0f);
    }
}

// On a small screen (the test runs again on 1024 x 600 at scale 1.5): the
// whole dialog on screen, and every control reached by Tab in view.
TEST_F(LightDialogTest, fitsTheScreenAndTabReachesEveryControlInView)
{
    open();
    const QRect free = dialog->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(dialog->frameGeometry()));
    const QWidget* viewport = dialog->findChild<QScrollArea*>()->viewport();
    // Widgets with different parents are compared in screen coordinates.
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    // Everything enabled that a positional spot light has: all but the
    // direction.
    named<QRadioButton>(*dialog, "Positional light")->click();
    named<QCheckBox>(*dialog, "Spot light")->click();
    named<QRadioButton>(*dialog, "Positional light")->setFocus();
    int reached = 0;
    // The bound ends the walk if Tab never arrives at the button box; 32 stops are expected.
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (qobject_cast<QAbstractButton*>(focus) && focus->parentWidget() == dialog->findChild<QDialogButtonBox*>())
            break;
        // Holds only if the scroll area follows the focus, as controls further down start outside
        // the viewport on a small screen.
        EXPECT_TRUE(global(viewport).contains(global(focus))) << focus->accessibleName().toStdString() << " is hidden";
        ++reached;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // The type (its two radios are one Tab stop), the position, the frame;
    // 16 colours; the model's 2; the spot's 1 + 3 + 2; 3 attenuations.
    EXPECT_EQ(reached, 1 + 3 + 1 + 16 + 2 + 6 + 3);
}
