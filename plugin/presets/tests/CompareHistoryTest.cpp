/*
 * Tests two ways back from a parameter edit: CompareSlots, which swaps the product's managed
 * parameters between slots 0 (A) and 1 (B), and History, which turns edits into undo steps. A
 * history test sets values on the product, passes a hand-moved time to tick, and then reads the
 * product again after undo or redo. The histories are built with a depth of 100 and a settle time
 * of 300, so a change becomes a step once it has been still that long, or earlier when undo is
 * called.
 */
#include "plugin/presets/CompareSlots.h"
#include "plugin/presets/History.h"
#include "plugin/presets/tests/PresetFixture.h"
#include "testing/ParameterGestures.h"

namespace corvane::presets::testing
{
namespace
{
class CompareHistoryTest : public ::testing::Test
{
protected:
    /** Sets gain and lets it settle into one step. */
    void settle (History& history, float gain)
    {
        product.set ("gain", gain);
        // The first tick notices the new value and the second comes a full settle time later. With
        // the first alone the change would still be pending.
        history.tick (now += 20.0);
        history.tick (now += 300.0);
    }

    PresetProduct product;
    // Moved on by hand in the unit of the 300.0 settle time, so limits such as 299 against 300 can
    // be hit exactly.
    double now = 1000.0;
};
} // namespace

TEST_F (CompareHistoryTest, BAppliesTheConstructionValuesAndABringsBackTheEdits)
{
    // Moved off its default of 0, so B can be seen to hold the values at construction (2) and not
    // the parameter defaults.
    product.set ("gain", 2.0f);
    CompareSlots compare (product.managed());
    product.set ("gain", 7.0f);
    product.set ("mix", 90.0f);

    compare.choose (1);
    EXPECT_EQ (compare.activeSlot(), 1);
    EXPECT_FLOAT_EQ (product.get ("gain"), 2.0f);
    EXPECT_FLOAT_EQ (product.get ("mix"), 50.0f);
    product.set ("gain", -4.0f);

    compare.choose (0);
    EXPECT_FLOAT_EQ (product.get ("gain"), 7.0f);
    EXPECT_FLOAT_EQ (product.get ("mix"), 90.0f);
    compare.choose (1);
    EXPECT_FLOAT_EQ (product.get ("gain"), -4.0f);

    // There is no slot 2, so the call is ignored and B stays active.
    compare.choose (2);
    EXPECT_EQ (compare.activeSlot(), 1);
}

TEST_F (CompareHistoryTest, CopyingToTheOtherSlotMakesBTheSame)
{
    CompareSlots compare (product.managed());
    product.set ("gain", 9.0f);
    compare.copyToOther();
    EXPECT_FLOAT_EQ (product.get ("gain"), 9.0f);
    product.set ("gain", 9.0f);
    compare.choose (1);
    EXPECT_FLOAT_EQ (product.get ("gain"), 9.0f);
}

TEST_F (CompareHistoryTest, AStillChangeIsOneStepThatUndoesAndRedoes)
{
    History history (product.managed(), 100, 300.0);
    product.set ("gain", 1.0f);
    history.tick (now += 20.0);
    product.set ("gain", 2.0f); // still moving: the same step
    history.tick (now += 20.0);
    // Stillness counts from the last tick that saw a movement, at 1040. This tick comes at 1339,
    // 299 later, and makes no step; the next, at 1340, reaches 300 exactly and does.
    history.tick (now += 299.0);
    EXPECT_FALSE (history.canUndo());
    history.tick (now += 1.0);
    EXPECT_TRUE (history.canUndo());

    // One undo goes from 2 straight to 0. The 1 seen on the way is no step of its own, so a second
    // undo finds nothing.
    EXPECT_TRUE (history.undo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
    EXPECT_FALSE (history.undo (now));
    EXPECT_TRUE (history.redo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 2.0f);
    EXPECT_FALSE (history.redo (now));

    // A new change after an undo clears what could be redone.
    EXPECT_TRUE (history.undo (now));
    settle (history, 5.0f);
    EXPECT_FALSE (history.redo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 5.0f);
    EXPECT_TRUE (history.undo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
}

TEST_F (CompareHistoryTest, TheOldestStepGoesPastTheDepthLimit)
{
    History history (product.managed(), 100, 300.0);
    // The step from 0 to 0.2 is the one pushed out by the 101st, so 100 undos end at 0.2 and not
    // at 0. The last value, 101 × 0.2 = 20.2, stays inside the gain range of 24.
    for (int i = 1; i <= 101; ++i)
        settle (history, (float) i * 0.2f);
    int undone = 0;
    while (history.undo (now))
        ++undone;
    EXPECT_EQ (undone, 100);
    EXPECT_NEAR (product.get ("gain"), 0.2f, 1e-4f);
}

TEST_F (CompareHistoryTest, UndoCommitsAChangeOneTickHasSeenAndUndoesIt)
{
    History history (product.managed(), 100, 300.0);
    settle (history, 3.0f);
    product.set ("mix", 70.0f);
    history.tick (now += 20.0);
    // Only 10 has passed since the tick that saw the mix move, so it is still pending. Undo has to
    // close it as a step first; otherwise it would take back the gain step and leave mix at 70.
    EXPECT_TRUE (history.undo (now + 10.0));
    EXPECT_FLOAT_EQ (product.get ("mix"), 50.0f);
    EXPECT_FLOAT_EQ (product.get ("gain"), 3.0f);
    EXPECT_TRUE (history.redo (now + 20.0));
    EXPECT_FLOAT_EQ (product.get ("mix"), 70.0f);
}

TEST_F (CompareHistoryTest, AMoveNoTickHasSeenIsUndoneAloneAndRedoneIntact)
{
    History history (product.managed(), 100, 300.0);
    settle (history, 3.0f);
    product.set ("gain", 8.0f);
    // No tick came between the set and this call, so undo itself must compare the product with the
    // last known values. Without that, the 8 would be lost and redo could not bring it back.
    EXPECT_TRUE (history.undo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 3.0f);
    EXPECT_TRUE (history.redo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 8.0f);
    EXPECT_FALSE (history.canRedo());

    // The settled step before it is still there.
    EXPECT_TRUE (history.undo (now));
    EXPECT_TRUE (history.undo (now));
    EXPECT_FLOAT_EQ (product.get ("gain"), 0.0f);
    EXPECT_FALSE (history.undo (now));

    // A fresh history starts clean, and its first unseen move is a step too.
    History fresh (product.managed(), 100, 300.0);
    EXPECT_FALSE (fresh.canUndo() || fresh.canRedo());
    product.set ("mode", 2.0f);
    EXPECT_TRUE (fresh.undo (now));
    EXPECT_FLOAT_EQ (product.get ("mode"), 0.0f);
    EXPECT_TRUE (fresh.redo (now));
    EXPECT_FLOAT_EQ (product.get ("mode"), 2.0f);
}

TEST_F (CompareHistoryTest, ApplyingAStepIsOneGesturePerParameterAndNoUndoTransaction)
{
    History history (product.managed(), 100, 300.0);
    settle (history, 3.0f);
    product.set ("mix", 80.0f);
    history.tick (now += 400.0);
    std::vector<int> begun, ended;
    {
        // The recorder is alive only around the undo, and its lists are copied out before its
        // scope ends.
        const corvane::testing::ParameterGestures gestures (product);
        ASSERT_TRUE (history.undo (now));
        begun = gestures.begun;
        ended = gestures.ended;
    }

    // Every followed parameter, changed or not, in list order, and nothing else.
    std::vector<int> once;
    // Only mix differs, yet gain and mode get a gesture too. The parameter "other" gets none, as
    // managed() leaves it out.
    for (const auto* id : { "gain", "mix", "mode" })
        once.push_back (product.parameterState().getParameter (id)->getParameterIndex());
    EXPECT_EQ (begun, once);
    EXPECT_EQ (ended, once);
    EXPECT_FLOAT_EQ (product.get ("mix"), 50.0f);
    // Steps go to the host as gestures only: the parameters keep no undo history of their own.
    EXPECT_EQ (product.parameterState().undoManager, nullptr);
}

TEST_F (CompareHistoryTest, TinyMovesBelowTheToleranceAreNoChange)
{
    History history (product.managed(), 100, 300.0);
    // A gain of 0.00001 still counts as 0 while 0.01 counts as a change, so near zero the
    // tolerance lies between the two.
    settle (history, 0.00001f);
    EXPECT_FALSE (history.canUndo());
    settle (history, 0.01f);
    EXPECT_TRUE (history.canUndo());
}
} // namespace corvane::presets::testing
