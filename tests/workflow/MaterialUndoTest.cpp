#include "workflow/MaterialUndo.h"
#include "workflow/SceneOwner.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

// The history against a window that is only its state: no display, no
// widgets. What the window is told to apply is recorded.
namespace {

SliderState stateWith(int position)
{
    SliderState state;
    state.positions.fill(position);
    return state;
}

struct FakeWindow {
    SliderState shown = stateWith(0);
    std::vector<SliderState> applied;
};

struct UndoHistory : ::testing::Test {
    UndoHistory()
    {
        // The window follows the owner as the real one does: its sliders
        // are set only where they differ from the scene's.
        QObject::connect(&owner, &SceneOwner::changed, [this] {
            if (owner.scene().sliders != window.shown) {
                window.shown = owner.scene().sliders;
                window.applied.push_back(window.shown);
            }
        });
    }
    FakeWindow window;
    SceneOwner owner;
    MaterialUndo undo{nullptr, owner, {}, [this] { return window.shown; }};

    Scene shownScene() const { return owner.scene(); }
};

} // namespace

TEST_F(UndoHistory, AStepIsAppliedOnceAndTakenBackAndPutAgain)
{
    undo.begin();
    undo.change(stateWith(10), QStringLiteral("preset Gold"));
    ASSERT_EQ(window.applied, std::vector<SliderState>{stateWith(10)}); // one road, one application
    EXPECT_EQ(undo.stack()->count(), 1);
    EXPECT_EQ(undo.stack()->text(0), QStringLiteral("preset Gold"));

    // The same state again is no step.
    undo.change(stateWith(10), QStringLiteral("preset Gold"));
    EXPECT_EQ(undo.stack()->count(), 1);

    undo.undo();
    EXPECT_EQ(window.shown, stateWith(0));
    undo.redo();
    EXPECT_EQ(window.shown, stateWith(10));
    EXPECT_EQ(window.applied.size(), 3u);
}

TEST_F(UndoHistory, AUserMoveIsAStepOfItsOwnBeforeTheNextChangeOrUndo)
{
    undo.begin();
    undo.change(stateWith(10), QStringLiteral("load"));
    // The user moves sliders: the window shows it; nothing is applied.
    window.shown.positions[SliderState::masterIndex(ColourGroup::Diffuse)] = 200;
    const SliderState moved = window.shown;
    const std::size_t appliedBefore = window.applied.size();

    // An undo first records the move, then takes back that move, not the load.
    undo.undo();
    EXPECT_EQ(undo.stack()->count(), 2);
    EXPECT_EQ(undo.stack()->text(1), QStringLiteral("slider move"));
    EXPECT_EQ(window.shown, stateWith(10));
    EXPECT_EQ(window.applied.size(), appliedBefore + 1);
    undo.redo();
    EXPECT_EQ(window.shown, moved);

    // The history starts where the show left the window.
    window.shown = stateWith(77);
    undo.begin();
    undo.commitPending();
    EXPECT_EQ(undo.stack()->count(), 2);
}

// Shape and material steps are one history: each undo takes back the last
// step of either kind, the shape staying with the steps that set it.
TEST_F(UndoHistory, ShapeAndMaterialStepsUndoAndRedoInOrder)
{
    undo.begin();
    const auto shapeStep = [this](PreviewShape shape) {
        Scene next = owner.scene();
        next.shape = shape;
        owner.change(next, QStringLiteral("shape"));
    };
    shapeStep(PreviewShape::Sphere);
    undo.change(stateWith(10), QStringLiteral("preset"));
    // A user's move not yet recorded when the next shape comes is a step of
    // its own before it. The window shows it in the scene at once, as its
    // sliders' change handlers do.
    window.shown = stateWith(20);
    Scene moved = owner.scene();
    moved.sliders = window.shown;
    owner.preview(moved);
    shapeStep(PreviewShape::Torus);
    ASSERT_EQ(undo.stack()->count(), 4);
    EXPECT_EQ(undo.stack()->text(2), QStringLiteral("slider move"));

    struct Seen {
        PreviewShape shape;
        SliderState sliders;
        bool operator==(const Seen&) const = default;
    };
    const std::vector<Seen> expected = {{PreviewShape::Drops, stateWith(0)},
                                        {PreviewShape::Sphere, stateWith(0)},
                                        {PreviewShape::Sphere, stateWith(10)},
                                        {PreviewShape::Sphere, stateWith(20)},
                                        {PreviewShape::Torus, stateWith(20)}};
    const auto seen = [this] { return Seen{owner.scene().shape, window.shown}; };
    for (int i = 3; i >= 0; --i) {
        undo.undo();
        EXPECT_EQ(seen(), expected[i]) << "after undoing step " << i + 1;
        EXPECT_EQ(owner.scene().sliders, window.shown);
    }
    for (int i = 1; i <= 4; ++i) {
        undo.redo();
        EXPECT_EQ(seen(), expected[i]) << "after redoing step " << i;
    }
}

// A preview shows at once and records nothing; the step after it starts
// where the history was, so a Cancel (a preview back) leaves no trace and an
// OK is one step from before the dialog.
TEST_F(UndoHistory, PreviewsAreNoStepsAndTheNextStepStartsBeforeThem)
{
    undo.begin();
    const Scene start = owner.scene();
    int changes = 0;
    QObject::connect(&owner, &SceneOwner::changed, [&] { ++changes; });
    Scene look = owner.scene();
    look.shape = PreviewShape::Cube;
    look.light.diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    owner.preview(look);
    owner.preview(look); // the same again is no change
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(owner.scene(), look);
    EXPECT_EQ(undo.stack()->count(), 0);

    look.light.diffuse = {0.0f, 1.0f, 0.0f, 1.0f};
    owner.change(look, QStringLiteral("light"));
    ASSERT_EQ(undo.stack()->count(), 1);
    undo.undo();
    EXPECT_EQ(owner.scene(), start);
    undo.redo();
    EXPECT_EQ(owner.scene(), look);
}
