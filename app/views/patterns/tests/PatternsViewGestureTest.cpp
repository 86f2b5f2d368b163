/*
 * Sends simulated clicks, drags and button presses to the patterns view and checks what they leave
 * in the document, in the view's state and in the undo history. The fixture puts two instruments
 * into one selected pattern, so row 0 is ch-a and row 1 is ch-b. Gestures are aimed at rectangles
 * taken from the view's own layout, which must therefore be current before the press. The name of
 * the last undo transaction shows which edit a gesture ended in.
 */
#include "app/views/patterns/StepNotes.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"
#include "design/tokens/Palette.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
namespace gui = corvane::testing;

struct PatternsViewGesture : public PatternsViewFixture
{
    juce::ValueTree pattern, first, second;

    PatternsViewGesture()
    {
        pattern = addPattern ("p1");
        first = addInstrument (pattern, "ch-a");
        second = addInstrument (pattern, "ch-b");
        view.selectPattern ("p1");
    }

    // Looks the row up anew on each call, so after a reorder the same index gives the instrument
    // now in that place.
    const PatternsView::InstrumentRow& row (int i) { return view.getRows()[(size_t) i]; }
    // A missing cell is recorded as a non-fatal failure and the origin is returned, so the rest of
    // the test still runs, but its gesture lands in the wrong place.
    juce::Point<float> cellCentre (int r, int step)
    {
        for (const auto& c : view.getStepCells())
            if (c.row == r && c.step == step)
                return c.bounds.getCentre().toFloat();
        ADD_FAILURE() << "no cell";
        return {};
    }
    juce::String lastTransaction()
    {
        const auto names = gui::undoTransactionNames (doc().getUndoManager());
        return names.isEmpty() ? juce::String() : names[names.size() - 1];
    }

    /** Press, drag by (dx, dy) and release. */
    void drag (juce::Point<float> from, float dx, float dy,
               juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // A single move event carries the whole distance, and the press point is passed along with
        // the drag and the release.
        const auto to = from.translated (dx, dy);
        gui::mouseDown (view, from, mods);
        gui::mouseDrag (view, from, to, mods);
        gui::mouseUp (view, from, to, mods);
    }
};

TEST_F (PatternsViewGesture, AStepClickTogglesAndSelectsTheInstrument)
{
    gui::click (view, cellCentre (1, 3));
    // Step 3 starts at 3 x 240 = 720 ticks, and 60 is the note the fixture gives the channel.
    EXPECT_EQ (findStepNotes (row (1).part, 720, 60).notes.size(), 1u);
    EXPECT_EQ (view.selectedChannelId, "ch-b");
    EXPECT_EQ (lastTransaction(), "Toggle step");
}

TEST_F (PatternsViewGesture, AStepClickWhileRecordingChangesNothing)
{
    int refusals = 0;
    view.canEdit = [] { return false; };
    view.onEditRefused = [&] { ++refusals; };
    gui::click (view, cellCentre (0, 0));
    drag (cellCentre (0, 1), 0, -40, juce::ModifierKeys::rightButtonModifier);
    drag (row (0).panKnob.getCentre().toFloat(), 0, -60);
    EXPECT_EQ (findStepNotes (row (0).part, 0, 60).notes.size(), 0u);
    EXPECT_EQ (findStepNotes (row (0).part, 240, 60).notes.size(), 0u);
    EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (first), 0.0);
    // This is a lower bound: three gestures were refused, and one that reports its refusal more
    // than once still passes.
    EXPECT_GE (refusals, 3);
}

TEST_F (PatternsViewGesture, RightDragSetsTheStepVelocity)
{
    // Step 4 has no note yet, so the drag must also create one, at 4 x 240 = 960. Dragging up 200
    // px runs past the top of the range, and the velocity stops at 127.
    drag (cellCentre (0, 4), 0, -200, juce::ModifierKeys::rightButtonModifier);
    const auto found = findStepNotes (row (0).part, 960, 60);
    ASSERT_EQ (found.notes.size(), 1u);
    EXPECT_EQ (found.velocity, 127);
    EXPECT_EQ (lastTransaction(), "Set step velocity");
    EXPECT_EQ (view.rememberedVelocity (row (0).part), 127);
}

TEST_F (PatternsViewGesture, LevelAndPanDrags)
{
    struct Case
    {
        bool pan;
        float dy;
        bool shift;
        double expected;
        const char* transaction;
    };
    // Level moves by 1.0 per 180 px: 90 px down from 1.0 gives 0.5, and 400 px down stops at 0.
    // For pan, shift makes the drag finer: 180 px up gives 0.4 with it, but reaches the limit of
    // 1.0 without it.
    const Case cases[] = { { true, -180, true, 0.4, "Set instrument pan" },
                           { true, -180, false, 1.0, "Set instrument pan" },
                           { false, 90, false, 0.5, "Set instrument level" },
                           { false, 400, false, 0.0, "Set instrument level" } };
    for (const auto& c : cases)
    {
        auto instrument = first.getChildWithName (ids::INSTRUMENT);
        // Without params the level reads 1.0 and the pan 0.0, so each case starts from the same
        // values. The null undo manager keeps this reset out of the history that lastTransaction
        // reads.
        instrument.removeProperty (ids::params, nullptr);
        const auto& r = row (0);
        auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                        (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        drag ((c.pan ? r.panKnob : r.levelControl).getCentre().toFloat(), 0, c.dy, mods);
        const auto value =
            c.pan ? PatternsView::instrumentPan (first) : PatternsView::instrumentLevel (first);
        EXPECT_NEAR (value, c.expected, 1e-9) << c.dy << c.shift;
        EXPECT_EQ (lastTransaction(), c.transaction);
    }
}

TEST_F (PatternsViewGesture, DraggingARowReordersInstruments)
{
    const auto from = row (0).header.getCentre().toFloat().withX ((float) row (0).header.getX() + 60);
    // The drop point lies 2 px under the last row, so ch-a has to land after ch-b.
    const auto below = (float) (row (1).header.getBottom() + 2) - from.y;
    drag (from, 0, below);
    EXPECT_EQ (row (0).channelId, "ch-b");
    EXPECT_EQ (row (1).channelId, "ch-a");
    EXPECT_EQ (lastTransaction(), "Reorder instruments");
}

TEST_F (PatternsViewGesture, RowResizeIsClampedAndSaved)
{
    const auto& r = row (0);
    // Pressing 2 px above the bottom edge grabs the resize handle instead of the row. The height
    // starts at 66, because the fixture cleared the remembered ones, and 66 + 300 is cut to 200.
    drag ({ (float) r.header.getCentreX(), (float) r.header.getBottom() - 2 }, 0, 300);
    EXPECT_EQ (view.rowHeight ("ch-a"), 200);
    EXPECT_EQ (readKeyValueMap ("patternRowHeights").at ("ch-a"), 200);
}
TEST_F (PatternsViewGesture, TheSwingSliderStepsInOneTransactionAndIsRefusedWhileRecording)
{
    EXPECT_EQ (view.swingSlider.getTextFromValue (62.0), "Swing 62.0 %");
    EXPECT_DOUBLE_EQ (view.swingSlider.getValueFromText ("Swing 61.5 %"), 61.5);
    juce::Button* increase = nullptr;
    // The slider offers no access to its step buttons, so the one wanted is found among the child
    // components by its text.
    for (auto* child : view.swingSlider.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child);
            button != nullptr && button->getButtonText() == "+")
            increase = button;
    ASSERT_NE (increase, nullptr);
    const auto before = gui::undoTransactionNames (doc().getUndoManager()).size();
    // triggerClick only posts a message, so nothing has changed until runMessages has delivered
    // it.
    increase->triggerClick();
    gui::runMessages();
    EXPECT_NEAR ((double) pattern[ids::swing], 50.1, 1e-9);
    EXPECT_EQ (gui::undoTransactionNames (doc().getUndoManager()).size(), before + 1);
    EXPECT_EQ (lastTransaction(), "Set pattern swing");
    EXPECT_FALSE (view.swingDragging);

    view.canEdit = [] { return false; };
    increase->triggerClick();
    gui::runMessages();
    EXPECT_NEAR ((double) pattern[ids::swing], 50.1, 1e-9);
    // After a refusal the slider must also return to the document's value, not stay one step ahead
    // of it.
    EXPECT_NEAR (view.swingSlider.getValue(), 50.1, 1e-9);
}

TEST_F (PatternsViewGesture, PatternTabsReorderVerticallyAndLeaveTheRackSideways)
{
    addPattern ("p2");
    addPattern ("p3");
    const auto& tabs = view.getPatternTabs();
    ASSERT_EQ (tabs.size(), 3u);
    // Without a drag container a sideways drag neither leaves nor reorders.
    drag (tabs[0].bounds.getCentre().toFloat(), 60, 35);
    EXPECT_EQ (view.getPatternTabs()[0].id, "p1");
    EXPECT_FALSE (view.externalDragStarted);
    // Moving 75 px down takes p1 past both other tabs, which gives the order p2, p3, p1.
    drag (view.getPatternTabs()[0].bounds.getCentre().toFloat(), 0, 75);
    EXPECT_EQ (view.getPatternTabs()[0].id, "p2");
    EXPECT_EQ (view.getPatternTabs()[2].id, "p1");
    EXPECT_EQ (lastTransaction(), "Reorder patterns");

    const auto image = PatternsView::patternDragImage ("P1");
    EXPECT_EQ (image.getWidth(), 132);
    EXPECT_EQ (image.getHeight(), 24);
    EXPECT_TRUE (gui::pixelMatches (image, 4, 12, palette::accent.withAlpha (0.92f), 3));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}
} // namespace
} // namespace mirelo::testing
