#include "tests/app/AppFixture.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSpinBox>
#include <QUndoStack>

#include "controls/TLabel.h"
#include "controls/TPanel.h"
#include "controls/TTrackBar.h"
#include "material/MaterialNumbers.h"
#include "material/SliderState.h"
#include "view/Frame.h"
#include "workflow/BackdropActions.h"
#include "workflow/CompareActions.h"
#include "workflow/MaterialActions.h"
#include "workflow/MaterialValuesDialog.h"
#include "workflow/SceneOwner.h"
#include "workflow/ViewImage.h"

// Two materials side by side through the real window.

namespace {

struct AppCompare : AppFixture {
    CompareActions& compare() { return *form->Actions->Compare; }
    SceneOwner& owner() { return *form->CurrentScene; }
    QImage Picture()
    {
        return readBackViewFrame([this] { form->renderViewFrame(); });
    }

    // The window's own frame of the scene as shown, with Material and no
    // comparison: a full picture of that material alone.
    QImage FullPicture(const TMaterial& material)
    {
        Scene alone = owner().scene();
        alone.compare = Comparison{};
        const FrameInput frame = form->viewFrame();
        return readBackViewFrame([&] {
            renderFrame(FrameInput{.scene = alone,
                                   .material = material,
                                   .rotationX = frame.rotationX,
                                   .rotationZ = frame.rotationZ,
                                   .backgroundTexture = frame.backgroundTexture,
                                   .drop = frame.drop,
                                   .mesh = frame.mesh});
        });
    }

    SliderState EmissionOnly(int red, int green)
    {
        MaterialNumbers numbers;
        numbers.colours = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, red, green, 0, 255};
        return stateWithNumbers(owner().scene().sliders, numbers);
    }

    void SetA(const SliderState& sliders)
    {
        Scene next = owner().scene();
        next.sliders = sliders;
        owner().change(next, QStringLiteral("material"));
    }

    // Which entries of the menu can be chosen: keep, split, swap, end.
    std::array<bool, 4> Enabled()
    {
        return {compare().keepAction->isEnabled(), compare().splitAction->isEnabled(),
                compare().swapAction->isEnabled(), compare().endAction->isEnabled()};
    }

    // Whether the left and right halves hold any red or green, the divider's
    // columns left out.
    struct Halves {
        bool leftRed = false, leftGreen = false, rightRed = false, rightGreen = false;
        bool operator==(const Halves&) const = default;
    };
    static Halves Colours(const QImage& picture)
    {
        Halves h;
        const int middle = picture.width() / 2;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (x >= middle - 2 && x < middle + 2)
                    continue;
                const QRgb p = picture.pixel(x, y);
                const bool red = qRed(p) > 0, green = qGreen(p) > 0;
                (x < middle ? h.leftRed : h.rightRed) |= red;
                (x < middle ? h.leftGreen : h.rightGreen) |= green;
            }
        return h;
    }
    static constexpr Halves GreenRed{.leftRed = false, .leftGreen = true, .rightRed = true, .rightGreen = false};
    static constexpr Halves RedGreen{.leftRed = true, .leftGreen = false, .rightRed = false, .rightGreen = true};

    // How many pixels of Split differ from Left in its left half and from
    // Right in its right half, the divider's columns left out.
    static int Differing(const QImage& split, const QImage& left, const QImage& right)
    {
        int differing = 0;
        const int middle = split.width() / 2;
        for (int y = 0; y < split.height(); ++y)
            for (int x = 0; x < split.width(); ++x) {
                if (x >= middle - 2 && x < middle + 2)
                    continue;
                differing += split.pixel(x, y) != (x < middle ? left : right).pixel(x, y);
            }
        return differing;
    }

    // The divider: white from top to bottom at the middle.
    static bool HasDivider(const QImage& picture)
    {
        for (int y = 0; y < picture.height(); ++y)
            if ((picture.pixel(picture.width() / 2, y) & 0xffffffu) != 0xffffffu)
                return false;
        return true;
    }

    // What a screen reader is told of the first slider and of the view.
    QString Description() const
    {
        return QAccessible::queryAccessibleInterface(form->stateSliders()[0])->text(QAccessible::Description);
    }
    QString ViewName() const { return QAccessible::queryAccessibleInterface(form->Panel3D)->text(QAccessible::Name); }

    // The emission's red value as the label under its slider and as the
    // values dialog shows it.
    QString EmissionRedLabel() const { return form->Label25->Caption(); }
    int EmissionRedInValuesDialog(QString* Description)
    {
        form->Actions->openValues(12);
        MaterialValuesDialog* dialog = form->Actions->valuesDialog;
        if (!dialog) {
            ADD_FAILURE() << "no values dialog";
            return -1;
        }
        *Description = QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Description);
        const int value = dialog->spinBox(12)->value();
        dialog->reject();
        QCoreApplication::processEvents();
        return value;
    }

    // The first line of the material's code copied now.
    QString CopiedHeader()
    {
        QGuiApplication::clipboard()->clear();
        form->Actions->CopyAction->trigger();
        return QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 0, 0);
    }
};

} // namespace

// An emission-only green A and red B on a black backdrop: keep, split, swap
// and end, what the halves, the sliders, the labels, the values dialog, the
// menu and a screen reader show at each, and undo back through them all.
TEST_F(AppCompare, KeepSplitSwapAndEndShowEachMaterialWhereTheySayAndUndoInOrder)
{
    Start();
    form->Actions->Backdrops->choose(BackdropKind::None);
    const SliderState red = EmissionOnly(255, 0), green = EmissionOnly(0, 255);
    SetA(red);
    // Nothing to split, swap or end before a B is kept.
    EXPECT_EQ(Enabled(), (std::array{true, false, false, false}));
    EXPECT_EQ(Description(), QString());
    const QImage redAlone = Picture();
    const int before = owner().stack()->index();

    compare().keepAction->trigger();
    EXPECT_EQ(owner().stack()->index(), before + 1);
    SetA(green);
    EXPECT_EQ(Enabled(), (std::array{true, true, true, true}));
    EXPECT_FALSE(compare().splitAction->isChecked());
    // Kept but not split, the view shows A alone; the sliders and the values
    // dialog are described as editing A.
    const QImage greenAlone = Picture();
    EXPECT_TRUE(greenAlone == FullPicture(stateMaterial(green)));
    EXPECT_EQ(ViewName(), QStringLiteral("Material preview"));
    EXPECT_EQ(Description(), QStringLiteral("Edits material A"));
    QString dialogDescription;
    EXPECT_EQ(EmissionRedInValuesDialog(&dialogDescription), 0);
    EXPECT_EQ(dialogDescription, QStringLiteral("Edits material A"));

    compare().splitAction->trigger();
    EXPECT_TRUE(compare().splitAction->isChecked());
    EXPECT_EQ(ViewName(), QStringLiteral("Comparing A (left) with B (right)"));
    const QImage split = Picture();
    EXPECT_EQ(Colours(split), GreenRed);
    // Each half is that half of a full picture of its material.
    EXPECT_EQ(Differing(split, greenAlone, redAlone), 0);
    EXPECT_TRUE(HasDivider(split));
    // Copy takes A, whatever is shown beside it.
    EXPECT_TRUE(CopiedHeader().endsWith(QStringLiteral("/ 0 255 0 255 */"))) << CopiedHeader().toStdString();

    // Swap: the other way round; the sliders, their labels and the values
    // dialog show what was B, and copy takes it.
    compare().swapAction->trigger();
    const QImage swapped = Picture();
    EXPECT_EQ(Colours(swapped), RedGreen);
    EXPECT_EQ(Differing(swapped, redAlone, greenAlone), 0);
    EXPECT_TRUE(form->sliderState() == red);
    EXPECT_EQ(EmissionRedLabel(), QStringLiteral("255"));
    EXPECT_EQ(EmissionRedInValuesDialog(&dialogDescription), 255);
    EXPECT_EQ(owner().scene().compare.materialB, green);
    EXPECT_TRUE(CopiedHeader().endsWith(QStringLiteral("/ 255 0 0 255 */"))) << CopiedHeader().toStdString();

    // End: the current material alone, and the view's own name again.
    compare().endAction->trigger();
    EXPECT_TRUE(Picture() == redAlone);
    EXPECT_EQ(ViewName(), QStringLiteral("Material preview"));
    EXPECT_EQ(Description(), QString());
    EXPECT_EQ(Enabled(), (std::array{true, false, false, false}));
    EXPECT_FALSE(compare().splitAction->isChecked());
    EXPECT_TRUE(form->sliderState() == red);

    // Keep, split, swap and end are steps: undo walks them back in order.
    form->Actions->UndoAction->trigger(); // end
    EXPECT_TRUE(compare().splitAction->isChecked());
    EXPECT_EQ(Enabled(), (std::array{true, true, true, true}));
    EXPECT_EQ(ViewName(), QStringLiteral("Comparing A (left) with B (right)"));
    EXPECT_TRUE(Picture() == swapped);
    form->Actions->UndoAction->trigger(); // swap
    EXPECT_TRUE(form->sliderState() == green);
    EXPECT_EQ(EmissionRedLabel(), QStringLiteral("0"));
    EXPECT_TRUE(Picture() == split);
    form->Actions->UndoAction->trigger(); // split
    EXPECT_FALSE(compare().splitAction->isChecked());
    EXPECT_TRUE(Picture() == greenAlone);
    EXPECT_EQ(Description(), QStringLiteral("Edits material A"));
    form->Actions->UndoAction->trigger(); // green on the sliders
    EXPECT_TRUE(form->sliderState() == red);
    form->Actions->UndoAction->trigger(); // keep
    EXPECT_EQ(owner().stack()->index(), before);
    EXPECT_FALSE(owner().scene().compare.active);
    EXPECT_EQ(Enabled(), (std::array{true, false, false, false}));
    EXPECT_EQ(Description(), QString());
    EXPECT_TRUE(Picture() == redAlone);

    // And redo walks forward again to the split view.
    for (int i = 0; i < 3; ++i)
        form->Actions->RedoAction->trigger();
    EXPECT_TRUE(Picture() == split);
}

// The halves are parts of whole pictures with everything the frame draws:
// the picture backdrop, lit bodies, turned off their axes, on a shape that
// is not symmetric. Keeping again replaces B.
TEST_F(AppCompare, EachHalfIsThatHalfOfAWholeLitTurnedPictureOfItsMaterial)
{
    Start();
    form->turnBy(25.0f, 40.0f);
    Scene teapot = owner().scene();
    teapot.shape = PreviewShape::Teapot;
    owner().change(teapot, QStringLiteral("shape"));
    Preset("Ruby")->trigger();
    compare().keepAction->trigger();
    Preset("Jade")->trigger();
    const SliderState jadeSliders = form->sliderState();
    compare().keepAction->trigger();
    EXPECT_EQ(owner().scene().compare.materialB, jadeSliders);
    Preset("Brass")->trigger();
    compare().splitAction->trigger();
    const TMaterial brass = form->Material, jade = stateMaterial(owner().scene().compare.materialB);
    // Whatever lights the bodies: each renderer draws both halves (the
    // per-pixel picture is not the fixed-function one, so it is drawn).
    QImage fixedFunction;
    for (const Shading shading : {Shading::FixedFunction, Shading::GlslPerVertex, Shading::GlslPerPixel}) {
        SCOPED_TRACE(int(shading));
        Scene shaded = owner().scene();
        shaded.shading = shading;
        owner().change(shaded, QStringLiteral("shading"));
        const QImage split = Picture();
        const QImage brassAlone = FullPicture(brass), jadeAlone = FullPicture(jade);
        ASSERT_FALSE(brassAlone == jadeAlone);
        EXPECT_EQ(Differing(split, brassAlone, jadeAlone), 0);
        EXPECT_TRUE(HasDivider(split));
        EXPECT_EQ(split.size(), brassAlone.size());
        if (shading == Shading::FixedFunction)
            fixedFunction = split;
        else if (shading == Shading::GlslPerPixel)
            EXPECT_FALSE(split == fixedFunction);
    }
}
