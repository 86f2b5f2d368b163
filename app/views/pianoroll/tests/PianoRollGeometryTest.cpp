/*
 * Checks how the piano roll lays out its areas, converts between pixels and ticks or notes, and
 * zooms and scrolls. It also checks what the view keeps or drops when its target changes. The
 * tests write the view's fields directly, call resized where the layout has to catch up, and
 * compare with numbers worked out from the fixture's scale of 0.1 px per tick and 16 px per row.
 */
#include "app/views/pianoroll/tests/PianoRollFixture.h"

namespace mirelo::testing
{
using corvane::testing::wheel;

// The height of 340 is 32 for the ruler, 256 for the grid, 40 for the lane and 12 for the scroll
// bar. Hiding the lane hands its 40 px to the grid, which becomes 296.
TEST_F (PianoRollFixture, LayoutPlacesAreasAroundTheGrid)
{
    EXPECT_EQ (view.ruler, juce::Rectangle<int> (52, 0, 400, 32));
    EXPECT_EQ (view.keyStrip, juce::Rectangle<int> (0, 32, 52, 256));
    EXPECT_EQ (view.grid, juce::Rectangle<int> (52, 32, 400, 256));
    EXPECT_EQ (view.velocityLane, juce::Rectangle<int> (52, 288, 400, 40));
    EXPECT_EQ (view.getScrollBar().getBounds(), juce::Rectangle<int> (52, 328, 400, 12));

    bool shown = true;
    view.onVelocityLaneToggled = [&] (bool on) { shown = on; };
    view.toggleVelocityLane();
    EXPECT_FALSE (shown);
    EXPECT_TRUE (view.velocityLane.isEmpty());
    EXPECT_EQ (view.grid.getHeight(), 296);
}

TEST_F (PianoRollFixture, RowGeometryFollowsGridHeight)
{
    struct Case
    {
        int gridHeight, rowHeight, visibleRows;
        double pitch;
    };
    // The expected count is the grid height over the pitch, rounded down, plus one: 160 / 10 gives
    // 17, and 300 / 11.84 = 25.3 gives 26.
    const Case cases[] = { { 160, 10, 17, 10.0 },
                           { 256, 16, 17, 16.0 },
                           { 300, 12, 26, 12.0 * 18.75 / 19.0 } };
    for (const auto& c : cases)
    {
        view.setSize (464, c.gridHeight + 84);
        view.rowHeight = c.rowHeight;
        // setSize has already laid the view out with the previous row height, so the new one needs
        // another pass.
        view.resized();
        EXPECT_NEAR (view.rowPitch(), c.pitch, 1e-9) << c.gridHeight;
        EXPECT_EQ (view.visibleRowCount(), c.visibleRows) << c.gridHeight;
    }
}

// 1120 px hold 140 rows of 8 px, more than the 128 notes. The top note therefore rises past 127,
// while yToNote still answers with a real note.
TEST_F (PianoRollFixture, TallGridRaisesTopNoteSoNoteZeroIsTheBottomRow)
{
    view.setSize (464, 84 + 8 * 140);
    view.rowHeight = 8;
    view.topNote = 60;
    view.resized();
    EXPECT_EQ (view.topNote, view.visibleRowCount() - 1);
    EXPECT_GT (view.topNote, 127);
    EXPECT_EQ (view.yToNote (view.grid.getY() + 1), 127);
}

// Tick 960 lies at 52 + 96 = 148, and note 72 at 32 + 16 * 12 = 224. Row 72 runs to pixel 239. A
// one-tick note would be 0.1 px wide but is given 3, and tick 130 snaps to 240, the nearer step.
TEST_F (PianoRollFixture, TickAndNoteConversionsRoundTrip)
{
    EXPECT_EQ (view.tickToX (960), 148);
    EXPECT_EQ (view.xToTick (148), 960);
    EXPECT_EQ (view.noteToY (72), 224);
    EXPECT_EQ (view.yToNote (224), 72);
    EXPECT_EQ (view.yToNote (239), 72);
    EXPECT_EQ (view.noteBounds (0, 1, 72), juce::Rectangle<int> (52, 224, 3, 15));
    EXPECT_EQ (view.snapTick (130, false), 240);
    EXPECT_EQ (view.snapTick (-50, true), 0);
}

TEST_F (PianoRollFixture, PanelFitUsesTwelvePixelRowsAndFourBars)
{
    view.setSize (464, 300 + 84);
    add (0, 240, 60);
    add (240, 240, 64);
    view.setPanelMode (true);
    view.fitToNotes();
    EXPECT_EQ (view.rowHeight, 12);
    // The notes' middle is 62 and 300 / 12 = 25 rows fit, so the top note is 62 + 12 = 74.
    EXPECT_EQ (view.topNote, 62 + 25 / 2);
    // Four times 3840 ticks across 400 px comes to a zoom of 25; outside panel mode the single
    // pattern gives 100.
    EXPECT_DOUBLE_EQ (view.zoom, 960.0 * 400 / (4 * 3840.0));

    view.setPanelMode (false);
    view.fitToNotes();
    EXPECT_EQ (view.rowHeight, 19);
    EXPECT_EQ (view.topNote, 72);
    EXPECT_DOUBLE_EQ (view.zoom, 960.0 * 400 / 3840.0);
}

TEST_F (PianoRollFixture, WheelZoomStaysInRangeAndKeepsLeftEdge)
{
    view.scrollTick = 480;
    // Forty steps are more than enough to reach the limit. The pointer at x = 40 is over the key
    // strip, left of the grid, and the left edge must stay at tick 480.
    for (int i = 0; i < 40; ++i)
        wheel (view, { 40.0f, 100.0f }, 1.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (view.zoom, 384.0);
    EXPECT_EQ (view.scrollTick, 480);
    for (int i = 0; i < 40; ++i)
        wheel (view, { 200.0f, 100.0f }, -1.0f, 0.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (view.zoom, 24.0);
}

TEST_F (PianoRollFixture, WheelScrollsRowsTicksAndRowHeight)
{
    struct Case
    {
        float dy, dx;
        int mods, topNote, rowHeight;
        juce::int64 scrollTick;
    };
    // One wheel unit moves three rows, and a sideways wheel without modifiers moves rows too.
    // Shift turns half a unit into 960 ticks, and Ctrl with Shift changes the row height by one
    // pixel.
    const Case cases[] = {
        { 1.0f, 0.0f, 0, 87, 16, 0 },
        { 0.0f, -1.0f, 0, 81, 16, 0 },
        { -0.5f, 0.0f, juce::ModifierKeys::shiftModifier, 84, 16, 960 },
        { 1.0f, 0.0f, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 84, 17, 0 },
    };
    for (const auto& c : cases)
    {
        view.topNote = 84;
        view.rowHeight = 16;
        view.scrollTick = 0;
        wheel (view, { 200.0f, 100.0f }, c.dy, c.dx, juce::ModifierKeys (c.mods));
        EXPECT_EQ (view.topNote, c.topNote) << c.dy << " " << c.dx;
        EXPECT_EQ (view.rowHeight, c.rowHeight) << c.mods;
        EXPECT_EQ (view.scrollTick, c.scrollTick) << c.mods;
    }
}

TEST_F (PianoRollFixture, ViewStateReturnsPerTarget)
{
    view.scrollTick = 960;
    view.topNote = 70;
    view.setTarget ("p1", "c2");
    // A target shown for the first time starts from the defaults, not from the scroll position of
    // the one before.
    EXPECT_EQ (view.scrollTick, 0);
    EXPECT_EQ (view.topNote, 84);
    view.topNote = 100;
    view.setTarget ("p1", "c1");
    EXPECT_EQ (view.scrollTick, 960);
    EXPECT_EQ (view.topNote, 70);
    view.setTarget ("p1", "c2");
    EXPECT_EQ (view.topNote, 100);
}

TEST_F (PianoRollFixture, SameTargetKeepsSelectionOtherTargetClearsIt)
{
    add (0, 240);
    view.setSelection ({ 0 });
    view.setTarget ("p1", "c1");
    EXPECT_EQ (view.getSelection(), std::vector<int> { 0 });
    view.setTarget ("p1", "c2");
    EXPECT_TRUE (view.getSelection().empty());
}

// The length keeps its musical value: 240 ticks at 960 per quarter are 120 at 480. Setting the
// same target again is enough to apply the new timebase.
TEST_F (PianoRollFixture, LowerPpqRescalesLastDrawLength)
{
    doc().getTree().getOrCreateChildWithName (ids::TIMEBASE, nullptr).setProperty (ids::ppq, 480, nullptr);
    view.setTarget ("p1", "c1");
    EXPECT_EQ (view.lastDrawLength, 120);
    EXPECT_EQ (view.lastDrawLengthPpq, 480);
}

TEST_F (PianoRollFixture, DeletedPartOrNewDocumentClearsTarget)
{
    pattern.removeChild (part, nullptr);
    view.refreshFromProject();
    EXPECT_FALSE (view.hasValidTarget());
    EXPECT_FALSE (view.getScrollBar().isEnabled());

    view.setTarget ("p1", "c2");
    controller.newProject (nullptr);
    // Starting a new project may first ask a question, which must be answered before the document
    // is replaced.
    if (!dialogs->boxes.empty())
        dialogs->answer (1);
    view.refreshFromProject();
    EXPECT_FALSE (view.hasValidTarget());
}

TEST_F (PianoRollFixture, FollowingPlayheadPagesToItsPage)
{
    view.zoom = 384.0; // 0.4 px per tick: a page of 1000 ticks
    view.resized();
    view.setPlayheadTick (2500, true);
    // Tick 2500 is on the page from 2000 to 3000, so the view jumps to the page start. Tick 2600
    // is on the same page and causes no scroll; without following, just the playhead moves.
    EXPECT_EQ (view.scrollTick, 2000);
    view.setPlayheadTick (2600, true);
    EXPECT_EQ (view.scrollTick, 2000);
    view.setPlayheadTick (100, false);
    EXPECT_EQ (view.scrollTick, 2000);
    EXPECT_EQ (view.playheadTick, 100);
}

TEST_F (PianoRollFixture, SelectionStartIsEarliestSelectedNote)
{
    EXPECT_FALSE (view.selectionStartTick().has_value());
    add (960, 240);
    add (480, 240);
    // Index 7 has no note and must be ignored.
    view.setSelection ({ 0, 1, 7 });
    EXPECT_EQ (view.selectionStartTick(), std::optional<juce::int64> (480));
}

TEST_F (PianoRollFixture, KeyStripAuditionsUntilRelease)
{
    std::vector<std::pair<int, int>> ons;
    std::vector<int> offs;
    view.onNoteOn = [&] (int n, int v) { ons.push_back ({ n, v }); };
    view.onNoteOff = [&] (int n) { offs.push_back (n); };
    // The point is inside the 52 px key strip, on the top pixel of row 72.
    corvane::testing::mouseDown (view, { 20.0f, 224.0f });
    ASSERT_EQ (ons.size(), 1u);
    EXPECT_EQ (ons[0], std::make_pair (72, 8));
    corvane::testing::mouseUp (view, { 20.0f, 224.0f }, { 20.0f, 224.0f });
    EXPECT_EQ (offs, std::vector<int> { 72 });

    view.canPreview = [] { return false; };
    corvane::testing::click (view, { 20.0f, 100.0f });
    EXPECT_EQ (ons.size(), 1u);
}
} // namespace mirelo::testing
