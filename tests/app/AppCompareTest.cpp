#include "tests/app/AppFixture.h"

#include <QAction>
#include <QImage>
#include <QUndoStack>

#include "controls/TPanel.h"
#include "controls/TTrackBar.h"
#include "material/MaterialNumbers.h"
#include "material/SliderState.h"
#include "view/Frame.h"
#include "workflow/BackdropActions.h"
#include "workflow/CompareActions.h"
#include "workflow/MaterialActions.h"
#include "workflow/SceneOwner.h"
#include "workflow/ViewImage.h"

// Two materials side by side through the real window: an emission-only
// green A and red B on a black backdrop.

namespace {

struct AppCompare : AppFixture {
    CompareActions& compare() { return *form->Actions->Compare; }
    SceneOwner& owner() { return *form->CurrentScene; }
    QImage Picture()
    {
        return readBackViewFrame([this] { form->renderViewFrame(); });
    }

    // The window's own frame of the scene with Material and no comparison.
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

    // Which of pure red and pure green each half shows, the divider's
    // columns left out.
    struct Halves {
        bool leftRed = false, leftGreen = false, rightRed = false, rightGreen = false;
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

    // The halves of Split against the full pictures of each material, the
    // divider's columns left out: how many pixels differ.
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
};

} // namespace

TEST_F(AppCompare, SplitViewShowsAOnTheLeftAndBOnTheRightSwapAndEndFollow)
{
    Start();
    form->Actions->Backdrops->choose(BackdropKind::None);
    const SliderState red = EmissionOnly(255, 0), green = EmissionOnly(0, 255);
    SetA(red);
    EXPECT_FALSE(compare().swapAction->isEnabled());
    compare().keepAction->trigger();
    SetA(green);
    EXPECT_TRUE(compare().swapAction->isEnabled());
    // Keeping B alone changes nothing in the view but the sliders' words.
    EXPECT_TRUE(Picture() == FullPicture(form->Material));
    EXPECT_EQ(form->stateSliders()[0]->accessibleDescription(), QStringLiteral("Edits material A"));

    compare().splitAction->trigger();
    EXPECT_TRUE(compare().splitAction->isChecked());
    EXPECT_EQ(form->Panel3D->accessibleName(), QStringLiteral("Comparing A (left) with B (right)"));
    const QImage split = Picture();
    const Halves h = Colours(split);
    EXPECT_TRUE(h.leftGreen && !h.leftRed);
    EXPECT_TRUE(h.rightRed && !h.rightGreen);
    // Each half is that half of a full picture of its material.
    EXPECT_EQ(Differing(split, FullPicture(stateMaterial(green)), FullPicture(stateMaterial(red))), 0);
    // Between them, the divider.
    EXPECT_EQ(split.pixel(split.width() / 2, split.height() / 2) & 0xffffff, 0xffffffu);

    // Swap: the other way round, and the sliders show red.
    compare().swapAction->trigger();
    const Halves swapped = Colours(Picture());
    EXPECT_TRUE(swapped.leftRed && !swapped.leftGreen);
    EXPECT_TRUE(swapped.rightGreen && !swapped.rightRed);
    EXPECT_TRUE(form->sliderState() == red);
    EXPECT_EQ(owner().scene().compare.materialB, green);

    // End: the current material alone, and the view's own name again.
    compare().endAction->trigger();
    EXPECT_TRUE(Picture() == FullPicture(form->Material));
    EXPECT_EQ(form->Panel3D->accessibleName(), QStringLiteral("Material preview"));
    EXPECT_EQ(form->stateSliders()[0]->accessibleDescription(), QString());
    EXPECT_TRUE(form->sliderState() == red);

    // Keep, split, swap and end are steps: undo walks them back.
    form->Actions->UndoAction->trigger(); // end
    EXPECT_TRUE(owner().scene().compare.split);
    form->Actions->UndoAction->trigger(); // swap
    EXPECT_TRUE(form->sliderState() == green);
    EXPECT_TRUE(Picture() == split);
}
