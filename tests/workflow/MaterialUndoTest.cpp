#include "workflow/MaterialUndo.h"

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
    FakeWindow window;
    MaterialUndo undo{nullptr,
                      {},
                      [this] { return window.shown; },
                      [this](const SliderState& State) {
                          window.shown = State;
                          window.applied.push_back(State);
                      }};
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
