/*
 * Checks the geometry and row data the patterns view derives from the document, and how its
 * selection survives undo, a new project and refused edits. Tests change the document or the
 * view's fields directly, then have the view catch up through refreshFromProject or layoutRack,
 * because cells, rows and tabs are read from the last layout. Positions are in pixels and times in
 * ticks, with 240 ticks to a step and 960 to a quarter note.
 */
#include "app/views/patterns/tests/PatternsViewFixture.h"

namespace mirelo::testing
{
namespace
{
using PatternsViewLayout = PatternsViewFixture;

TEST_F (PatternsViewLayout, BarTabsFollowTheBarCount)
{
    struct Case
    {
        int numerator;
        juce::int64 length;
        int bars, tabs, stripHeight;
    };
    // Bars are the length divided by the bar length, rounded up and kept within 1 to 64. A 4/4 bar
    // has 3840 ticks and a 3/4 bar 2880, so 5760 in 3/4 makes 2 bars; a length of 1 still makes
    // one bar, and 70 bars are cut to 64.
    const Case cases[] = {
        { 4, 3840, 1, 0, 26 }, { 4, 7680, 2, 2, 30 },       { 3, 5760, 2, 2, 30 },
        { 4, 1, 1, 0, 26 },    { 4, 3840 * 70, 64, 0, 30 },
    };
    for (const auto& c : cases)
    {
        doc().setTimeSignature (c.numerator, 4);
        // The id joins length and numerator, for example p5760-3, so that no two cases add the
        // same pattern.
        auto pattern =
            addPattern ("p" + juce::String (c.length) + "-" + juce::String (c.numerator), c.length);
        view.selectPattern (pattern[ids::id].toString());
        EXPECT_EQ (view.barCount(), c.bars) << c.length;
        EXPECT_EQ (view.barStripHeight, c.stripHeight) << c.length;
        const int L = view.mainArea.getX();
        if (c.bars == 2)
        {
            ASSERT_EQ (view.getBarTabs().size(), 2u);
            // Tabs are 30 px wide with a 4 px gap, so the second starts at 14 + 34 = 48 from the
            // left of the main area.
            EXPECT_EQ (view.getBarTabs()[0], juce::Rectangle<int> (L + 14, 49, 30, 24));
            EXPECT_EQ (view.getBarTabs()[1].getX(), L + 48);
        }
        else if (c.bars == 1)
        {
            // A single bar needs no tabs, and the strip shrinks from 30 to 26 px.
            EXPECT_TRUE (view.getBarTabs().empty());
        }
        else
        {
            // 64 bars need 2176 px; the rack is 762 px wide, so only whole 34 px slots get a tab.
            EXPECT_EQ (view.getBarTabs().size(), 22u);
        }
    }
}

TEST_F (PatternsViewLayout, PagesPastThePatternEndAreInert)
{
    // In 3/4 a two-bar pattern ends at 5760, but page 1 shows sixteenths from 3840 to 7440.
    doc().setTimeSignature (3, 4);
    auto pattern = addPattern ("p1", 5760);
    addInstrument (pattern, "ch-a");
    auto part = view.getRows().front().part;
    doc().addNote (part, 3840, 240, 60, 90);
    doc().addNote (part, 6000, 240, 60, 90);
    // Setting the page directly does not rebuild the cells; layoutRack does, and it also picks up
    // the two notes added above.
    view.barPage = 1;
    view.layoutRack();
    EXPECT_EQ (view.stepTick (0), 3840);
    const auto& cells = view.getStepCells();
    // A page keeps its sixteen cells even where the pattern ends halfway through; those past the
    // end are marked, not left out.
    ASSERT_EQ (cells.size(), 16u);
    EXPECT_TRUE (cells[0].on);
    EXPECT_EQ (cells[0].velocity, 90);
    EXPECT_FALSE (cells[7].beyondEnd); // 3840 + 7 x 240 = 5520
    EXPECT_TRUE (cells[8].beyondEnd);  // 5760
    EXPECT_FALSE (cells[9].on);        // 6000 has a note, but lies past the end
}

TEST_F (PatternsViewLayout, RowHeightsDependOnLayoutAndRackView)
{
    auto pattern = addPattern ("p1");
    auto step = addInstrument (pattern, "ch-a");
    auto melodic = addInstrument (pattern, "ch-b");
    melodic.setProperty (ids::corvaneRackView, "melodic", nullptr);
    struct Case
    {
        bool shell;
        const char* channel;
        int height;
    };
    // The classic layout gives both rows 66 px whatever their rack view. In the drawing shell the
    // step row takes 56 px and the melodic one 68.
    const Case cases[] = {
        { false, "ch-a", 66 }, { false, "ch-b", 66 }, { true, "ch-a", 56 }, { true, "ch-b", 68 }
    };
    for (const auto& c : cases)
    {
        view.drawingShell = c.shell;
        view.layoutRack();
        EXPECT_EQ (view.rowHeight (c.channel), c.height) << c.channel << c.shell;
    }
    // A remembered height replaces the default, here 200 instead of the classic 66.
    view.rowHeights["ch-a"] = 200;
    view.drawingShell = false;
    view.layoutRack();
    EXPECT_EQ (view.getRows()[0].header.getHeight(), 200);
    // Classic rows start below the header, the bar strip and a gap; 6 px separate them.
    EXPECT_EQ (view.getRows()[1].header.getY(), view.getRows()[0].header.getBottom() + 6);
    juce::ignoreUnused (step);
}

TEST_F (PatternsViewLayout, LevelAndPanReadTheInstrumentParams)
{
    auto pattern = addPattern ("p1");
    auto channel = addInstrument (pattern, "ch-a");
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    struct Case
    {
        const char* params; // nullptr: no property
        double level, pan;
    };
    // Level is limited to at most 1 and pan to at least -1. A missing key, text that is not JSON,
    // JSON that is not an object and an absent property all fall back to level 1 and pan 0.
    const Case cases[] = { { R"({"level": 2})", 1.0, 0.0 },
                           { R"({"pan": -3})", 1.0, -1.0 },
                           { R"({"level": 0.25, "pan": 0.5})", 0.25, 0.5 },
                           { "not json", 1.0, 0.0 },
                           { "[1, 2]", 1.0, 0.0 },
                           { nullptr, 1.0, 0.0 } };
    for (const auto& c : cases)
    {
        // Absence has to be made by removing the property, since the previous case left its text
        // there.
        if (c.params == nullptr)
            instrument.removeProperty (ids::params, nullptr);
        else
            instrument.setProperty (ids::params, c.params, nullptr);
        EXPECT_DOUBLE_EQ (PatternsView::instrumentLevel (channel), c.level)
            << (c.params ? c.params : "absent");
        EXPECT_DOUBLE_EQ (PatternsView::instrumentPan (channel), c.pan) << (c.params ? c.params : "absent");
    }
}

TEST_F (PatternsViewLayout, RowsDescribeTheirChannel)
{
    auto pattern = addPattern ("p1");
    auto channel = addInstrument (pattern, "ch-a");
    // This part names a channel that was never added. It must still get a row, with the channel id
    // as its name, the step view and note 60.
    doc().findOrAddPart (pattern, "ghost");
    // Mixed-case hex digits must parse, and the colour must come out fully opaque although the
    // text gives no alpha.
    channel.setProperty (ids::color, "#a1B2c3", nullptr);
    view.layoutRack();
    ASSERT_EQ (view.getRows().size(), 2u);
    const auto& first = view.getRows()[0];
    EXPECT_EQ (first.displayName, "CH-A");
    EXPECT_EQ (first.routeLabel, "Inherit (Arrange)");
    EXPECT_EQ (first.colour, juce::Colour (0xffa1b2c3));
    const auto& ghost = view.getRows()[1];
    EXPECT_EQ (ghost.displayName, "ghost");
    EXPECT_EQ (ghost.rackView, "step");
    EXPECT_EQ (ghost.stepNote, 60);
    EXPECT_EQ (view.rowAt (ghost.header.getCentre()), 1);
    EXPECT_EQ (view.rowResizeHandleAt ({ first.header.getCentreX(), first.header.getBottom() - 2 }), 0);
}

TEST_F (PatternsViewLayout, ANarrowClassicViewIsAllPatternColumn)
{
    // The column takes the full 150 px, and the width left for the rack is 0, not negative.
    view.setSize (150, 400);
    EXPECT_EQ (view.patternColumn.getWidth(), 150);
    EXPECT_EQ (view.mainArea.getWidth(), 0);
}

using PatternsViewSelection = PatternsViewFixture;

TEST_F (PatternsViewSelection, AnUndoneSelectedPatternFallsBackToTheFirst)
{
    auto& undo = doc().getUndoManager();
    undo.beginNewTransaction ("add pattern");
    juce::ValueTree added (ids::PATTERN);
    added.setProperty (ids::id, "p2", nullptr);
    // Appending through the undo manager lets the undo below remove the pattern while the view
    // still has it selected.
    doc().getTree().getChildWithName (ids::PATTERNS).appendChild (added, &undo);
    addInstrument (added, "ch-a");
    ASSERT_TRUE (view.selectPatternInstrument ("p2", "ch-a"));
    ASSERT_TRUE (undo.undo());
    view.refreshFromProject();
    // The expected id is read from the document, so the test does not depend on what its first
    // pattern is called.
    EXPECT_EQ (view.selectedPatternId,
               doc().getTree().getChildWithName (ids::PATTERNS).getChild (0)[ids::id].toString());
    EXPECT_TRUE (view.selectedChannelId.isEmpty());
}

TEST_F (PatternsViewSelection, AnotherDocumentSelectsItsFirstPatternAndNoInstrument)
{
    auto pattern = addPattern ("p1");
    addInstrument (pattern, "ch-a");
    ASSERT_TRUE (view.selectPatternInstrument ("p1", "ch-a"));
    openNewProject();
    // The same ids exist in the new document, yet it is another document.
    auto again = doc().addPattern ("p1", "P1", 3840, {});
    doc().addChannel ("ch-a", "A", {}, 60, {});
    doc().findOrAddPart (again, "ch-a");
    view.refreshFromProject();
    EXPECT_EQ (view.selectedPatternId,
               doc().getTree().getChildWithName (ids::PATTERNS).getChild (0)[ids::id].toString());
    // The new document has a pattern of its own ahead of the added one, so keeping p1 would mean
    // the old selection had been carried over by id.
    EXPECT_NE (view.selectedPatternId, "p1");
    EXPECT_TRUE (view.selectedChannelId.isEmpty());
}

TEST_F (PatternsViewSelection, SelectingTheCurrentPairCallsNothing)
{
    auto pattern = addPattern ("p1");
    addInstrument (pattern, "ch-a");
    int calls = 0;
    view.onPatternSelected = [&] { ++calls; };
    view.onTypingTargetChanged = [&] { ++calls; };
    view.selectPatternInstrument ("p1", "ch-a");
    // The first selection may have fired the callbacks, so only calls made by the repeated one are
    // counted.
    calls = 0;
    EXPECT_TRUE (view.selectPatternInstrument ("p1", "ch-a"));
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (view.selectPatternInstrument ("p1", "ch-missing"));
    view.canEdit = [] { return false; };
    bool refused = false;
    view.onEditRefused = [&] { refused = true; };
    // Selection obeys canEdit too: even choosing the pattern that is already selected is refused
    // and reported.
    EXPECT_FALSE (view.selectPattern ("p1"));
    EXPECT_TRUE (refused);
}
} // namespace
} // namespace mirelo::testing
