/*
 * Sends synthetic mouse and key input to the arrange view and checks the document, the undo
 * history, the callbacks and the cursor. Positions are in view pixels: lanes start at x 172 and y
 * 96, and at the default zoom one beat is 96 px or 960 ticks, so a pixel is 10 ticks and the 1/16
 * grid of 240 ticks is 24 px. Layout rectangles are fetched again after an edit that moves things,
 * since earlier copies keep the old places. Each drag is a press, movement and release, and the
 * expected history shows what was committed.
 */
#include "app/views/arrange/ArrangeGeometry.h"
#include "app/views/arrange/tests/ArrangeEditFixture.h"
#include "platform/UserDataFolder.h"

namespace mirelo::testing
{
namespace
{
using ArrangeGestures = ArrangeEditFixture;

/** The stored "arrangeLaneHeights" text as the settings file holds it, read with xmllint. */
juce::String storedLaneHeights()
{
    // Reading the file with an outside tool shows what is really on disk and not a value the
    // application still has in memory. If the tool cannot start, the returned sentence fails the
    // caller's comparison and names the cause.
    const auto file = corvane::platform::settingsFilePath (appearanceSettingsOptions());
    juce::ChildProcess xmllint;
    if (!xmllint.start (juce::StringArray { "xmllint", "--xpath",
                                            "string(//VALUE[@name='arrangeLaneHeights']/@val)",
                                            file.getFullPathName() }))
        return "xmllint did not run";
    return xmllint.readAllProcessOutput().trim();
}

TEST_F (ArrangeGestures, RowDividerResizesWithinItsBoundsAndStoresOnlyCurrentStrips)
{
    // Seeds the settings with a height for a strip that this project does not have. The later
    // store must drop that entry.
    writeKeyValueMap ("arrangeLaneHeights", { { "gone-strip", 90 } }, { "gone-strip" });
    view.laneHeights = readArrangeLaneHeights();
    const auto bottom = row (0).header.getBottom();
    // The other track is selected first, so that the click on the first header has a visible
    // effect.
    view.selectedTrack = second;
    corvane::testing::click (view, at (100, bottom - 5));
    EXPECT_EQ (view.selectedTrack, first) << "5 px above the edge is the header";
    EXPECT_EQ (row (0).header.getHeight(), 72);

    // 4 px above the edge is already the divider, one pixel from the click that selected the
    // header. The drag asks for about 500 px more height and is held at the maximum of 220.
    drag (at (100, bottom - 4), at (100, bottom + 500));
    EXPECT_EQ (row (0).header.getHeight(), 220);
    EXPECT_EQ (row (1).header.getY(), 96 + 220);
    const auto stored = storedLaneHeights();
    EXPECT_EQ (stored, row (0).stripId + "=220") << "only the strips shown are kept";

    const auto newBottom = row (0).header.getBottom();
    // Dragging to the top of the view asks for a height below zero and is held at the minimum of
    // 46. Row heights are a setting, so the undo history stays empty.
    drag (at (100, newBottom - 2), at (100, 0));
    EXPECT_EQ (row (0).header.getHeight(), 46);
    EXPECT_TRUE (history().isEmpty());
}

TEST_F (ArrangeGestures, ClipEdgesResizeWithinFivePixelsAndMoveFromSix)
{
    const auto bounds = rowOf (clip).bounds;
    const int y = bounds.getCentreY();
    // 5 px inside the left edge: a resize, committed once at the release.
    drag (at (bounds.getX() + 5, y), at (bounds.getX() + 5 - 48, y));
    EXPECT_EQ (startOf (clip), 960) << "the pattern has nothing before its start";
    // 72 px to the left are 720 ticks, which shortens the clip from 1920 to 1200.
    drag (at (bounds.getRight() - 5, y), at (bounds.getRight() - 5 - 72, y));
    EXPECT_EQ (static_cast<juce::int64> (clip[ids::length]), 1200);
    EXPECT_EQ (history().joinIntoString ("|"), "Resize clip");

    // 6 px inside: a move, snapped down to the grid.
    const auto moved = rowOf (clip).bounds;
    // 25 px are 250 ticks, so the clip would start at 1210 and snaps down to 1200. The single
    // pixel between this press and the one above decides between moving and resizing.
    drag (at (moved.getX() + 6, y), at (moved.getX() + 6 + 25, y));
    EXPECT_EQ (startOf (clip), 1200);
    EXPECT_EQ (history().joinIntoString ("|"), "Resize clip|move clip");
    EXPECT_EQ (clip.getParent(), first) << "a move keeps the clip on its track";
}

TEST_F (ArrangeGestures, AMoveSnapsDownToTheGridAndCtrlCopies)
{
    // Setting the zoom directly does not update the layout, so relayout has to run before any
    // bounds are read.
    view.pixelsPerBeat = 960.0; // one pixel per tick
    view.relayout();
    const auto bounds = rowOf (clip).bounds;
    const int y = bounds.getCentreY();
    const int grab = bounds.getX() + 8; // 8 ticks into the clip
    // The 8 px grab offset is added to the target as well, because a move keeps the pointer's
    // place inside the clip. The proposed start is therefore 479, not 487.
    drag (at (grab, y), at (172 + 479 + 8, y));
    EXPECT_EQ (startOf (clip), 240) << "tick 479 at 1/16 lands on 240";

    const auto moved = rowOf (clip).bounds;
    // The copy is proposed at tick 800 and snaps down to 720, the third grid line.
    drag (at (moved.getX() + 8, y), at (172 + 800 + 8, y),
          juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (startOf (clip), 240) << "the source stays";
    ASSERT_EQ (first.getNumChildren(), 2);
    EXPECT_EQ (startOf (first.getChild (1)), 720);
    EXPECT_EQ (view.selectedClip, first.getChild (1));
    EXPECT_EQ (history().joinIntoString ("|"), "move clip|Copy clip");

    // Alt held from the press slices a pattern clip; held during the drag it only stops snapping.
    const auto copy = at (rowOf (clip).bounds.getX() + 8, y);
    const auto alt = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier;
    // The press goes without Alt and only the drag and release carry it, which is why the three
    // events are sent one by one and not through drag.
    corvane::testing::mouseDown (view, copy);
    corvane::testing::mouseDrag (view, copy, at (172 + 333 + 8, y), alt);
    corvane::testing::mouseUp (view, copy, at (172 + 333 + 8, y), alt);
    EXPECT_EQ (startOf (clip), 333) << "Alt moves without snapping";
}

TEST_F (ArrangeGestures, TracksReorderOnlyPastSixPixels)
{
    const auto header = row (0).header;
    const auto from = at (header.getX() + 120, header.getY() + 8);
    // 5 px is below the threshold, so the press remains a click and the track order stays as it
    // was.
    drag (from, from.translated (0, 5));
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).indexOf (first), 0);
    // Released under the last row, the first track goes to the end, index 1 of two tracks.
    drag (from, at (120, row (1).header.getBottom() + 2));
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).indexOf (first), 1);
    EXPECT_EQ (history().joinIntoString ("|"), "Reorder tracks");
    // Dropped on its own place: no change.
    const auto own = at (120, row (1).header.getY() + 8);
    // 20 px is past the threshold, so a reorder does start, but the pointer never leaves the
    // track's own row. The history must not gain an entry that changes nothing.
    drag (own, own.translated (0, 20));
    EXPECT_EQ (history().size(), 1);
}

TEST_F (ArrangeGestures, TheLevelSliderEditsTheStripOrFeedsTheRecordedGesture)
{
    const auto box = row (0).levelBox;
    const auto strip =
        project().getChildWithName (ids::MIXER).getChildWithProperty (ids::id, row (0).stripId);
    const int y = box.getCentreY();
    // The two ends of the box stand for -60 and 6 dB. The first case moves by a single pixel and
    // must still arrive at the end value, so the slider has no drag threshold like the one for
    // reordering.
    const struct
    {
        int x;
        double db;
    } cases[] = { { box.getX(), -60.0 }, { box.getRight(), 6.0 }, { box.getX() + 30, -29.5 } };
    for (const auto& c : cases)
    {
        drag (at (box.getX() + 1, y), at (c.x, y));
        EXPECT_DOUBLE_EQ (static_cast<double> (strip[ids::gain]), c.db) << c.x;
    }
    EXPECT_EQ (history()[0], "Set track volume");

    // The double click lands near the left end, where a plain press would mean a very low level.
    // It must reset to 0 dB regardless of the position.
    doubleClick (at (box.getX() + 3, y));
    EXPECT_DOUBLE_EQ (static_cast<double> (strip[ids::gain]), 0.0);
    EXPECT_EQ (history()[history().size() - 1], "Reset track volume");

    juce::StringArray calls;
    // With these callbacks set, a slider drag is reported as begin, value and end. The lambdas log
    // each call in order, so the test checks the sequence as well as the numbers.
    view.beginAutomationGesture =
        [&calls] (const juce::String& target, const juce::String& label, double value)
    {
        calls.add ("begin " + target + " " + label + " " + juce::String (value, 1));
        return 1;
    };
    view.automationGestureValue = [&calls] (const juce::String&, double v)
    { calls.add ("value " + juce::String (v, 1)); };
    view.endAutomationGesture = [&calls] (const juce::String&, double v)
    { calls.add ("end " + juce::String (v, 1)); };
    const auto before = tree();
    // The begin call carries 0.0, the gain stored by the reset above, and not the level under the
    // press. The release repeats the last value, so 6.0 appears twice.
    drag (at (box.getX() + 1, y), at (box.getRight(), y));
    EXPECT_EQ (calls.joinIntoString ("|"),
               "begin " + arrangeStripGainTarget (row (0).stripId) + " Volume 0.0|value 6.0|end 6.0");
    EXPECT_EQ (tree(), before) << "touch automation writes the values";
}

TEST_F (ArrangeGestures, AutomationPointsAreAddedByDoubleClickAndMovedByDragging)
{
    const auto target = arrangeStripGainTarget (row (0).stripId);
    const auto lane = doc().addAutomationLane (target, "Volume", 0.0, "Add automation lane");
    // Creating the lane is itself an undoable edit. Clearing it leaves only the gestures under
    // test in the final history check.
    doc().getUndoManager().clearUndoHistory();
    // Clicking the number box expands the track, and only then does the view list its automation
    // lanes.
    corvane::testing::click (view, row (0).numberBox.getCentre().toFloat());
    ASSERT_EQ (view.getAutomationLanes().size(), 1u);
    const auto laneRow = view.getAutomationLanes().front();

    // On the existing point at tick 0 nothing is added.
    const auto firstPoint = view.automationPointBounds (laneRow, 0).getCentre();
    doubleClick (firstPoint.toFloat());
    EXPECT_EQ (lane.getNumChildren(), 1);

    // 103 px are tick 1030, 70 ticks from 960 and 170 from 1200, so the point goes to 960. The top
    // of the lane is the maximum, 6 dB.
    doubleClick (at (172 + 100 + 3, laneRow.laneBounds.getY()));
    ASSERT_EQ (lane.getNumChildren(), 2);
    EXPECT_EQ (static_cast<juce::int64> (lane.getChild (1)[ids::tick]), 960)
        << "snapped to the nearest grid line";
    EXPECT_DOUBLE_EQ (static_cast<double> (lane.getChild (1)[ids::value]), 6.0);
    EXPECT_EQ (view.selectedPoint, 1);

    const auto handle = view.automationPointBounds (view.getAutomationLanes().front(), 1).getCentre();
    // 250 px are tick 2500, and the nearest grid line is 2400. The bottom of the lane is the
    // minimum, -60 dB.
    drag (handle.toFloat(), at (172 + 250, laneRow.laneBounds.getBottom()));
    EXPECT_EQ (static_cast<juce::int64> (lane.getChild (1)[ids::tick]), 2400);
    EXPECT_DOUBLE_EQ (static_cast<double> (lane.getChild (1)[ids::value]), -60.0);
    EXPECT_EQ (view.selectedPoint, 1);
    EXPECT_EQ (history().joinIntoString ("|"), "Add automation point|Move automation point");
}

TEST_F (ArrangeGestures, ALoopClickMakesOneGridStepAndPatModeRefuses)
{
    // The callback only collects ranges and feeds nothing back to the view, so each committed
    // range can be checked by itself.
    std::vector<LoopRangeTicks> committed;
    view.onSetLoopRange = [&committed] (LoopRangeTicks r) { committed.push_back (r); };
    const int band = view.getRuler().getBottom() - 5;
    // The click is at tick 1070. Without Alt it gives the grid step around it, 960 to 1200; with
    // Alt there is no grid and the range is the smallest possible, 1070 to 1071.
    corvane::testing::click (view, at (172 + 100 + 7, band));
    corvane::testing::click (view, at (172 + 100 + 7, band),
                             juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    ASSERT_EQ (committed.size(), 2u);
    EXPECT_EQ (committed[0].start, 960);
    EXPECT_EQ (committed[0].end, 1200);
    EXPECT_EQ (committed[1].start, 1070);
    EXPECT_EQ (committed[1].end, 1071);

    // Dragging an edge past the other stops one step before it.
    view.loopRange = [] { return std::optional<LoopRangeTicks> (LoopRangeTicks { 960, 1920 }); };
    // The press is on the start edge, 96 px or tick 960. The pointer goes to tick 4000, far past
    // the end at 1920, so the start stops one 240 tick step before it, at 1680. The range never
    // becomes empty or reversed.
    drag (at (172 + 96, band), at (172 + 400, band));
    EXPECT_EQ (committed.back().start, 1680);
    EXPECT_EQ (committed.back().end, 1920);

    view.isSongMode = [] { return false; };
    corvane::testing::click (view, at (500, band));
    EXPECT_EQ (statusLines.joinIntoString ("|"), "PAT loops by definition.");
    // Two clicks and one edge drag make three commits. The click in PAT mode adds a status line
    // but no range.
    EXPECT_EQ (committed.size(), 3u);
}

TEST_F (ArrangeGestures, TheFooterAddsTracksAndAnEmptyLaneAddsAClip)
{
    corvane::testing::click (view, view.getAddTrackButton().getCentre().toFloat());
    const auto arrangement = project().getChildWithName (ids::ARRANGEMENT);
    ASSERT_EQ (arrangement.getNumChildren(), 3);
    EXPECT_EQ (arrangement.getChild (2)[ids::name].toString(), "Track 3");
    EXPECT_EQ (view.selectedTrack, arrangement.getChild (2));

    // 307 px are tick 3070, which snaps down to 2880. The row is empty, so the click creates a
    // clip and does not select one.
    corvane::testing::click (view, at (172 + 300 + 7, row (1).lane.getCentreY()));
    ASSERT_EQ (second.getNumChildren(), 1);
    EXPECT_EQ (startOf (second.getChild (0)), 2880) << "snapped down";
    EXPECT_EQ (static_cast<juce::int64> (second.getChild (0)[ids::length]), 3840);
    EXPECT_EQ (view.selectedClip, second.getChild (0));
    EXPECT_EQ (history().joinIntoString ("|"), "add track|add clip");
}

TEST_F (ArrangeGestures, WhileRecordingEveryGestureIsRefusedWithItsSentence)
{
    const auto target = arrangeStripGainTarget (row (0).stripId);
    doc().addAutomationLane (target, "Volume", 0.0, "Add automation lane");
    // Expands the track by strip id without a click. The refresh is needed before the lane list is
    // read, because it lays out the expanded lane.
    view.expandedTracks.add (row (0).stripId);
    view.refreshFromProject();
    doc().getUndoManager().clearUndoHistory();
    // Set only after the lane exists and the history is clear, so the refusals start from a known
    // state. The rectangles taken next stay valid for the whole table, since a refused gesture
    // must not move anything.
    editable = false;
    const auto laneRow = view.getAutomationLanes().front();
    const auto clipBounds = rowOf (clip).bounds;

    // Each case pairs a gesture with the exact sentence it must produce. The wording differs by
    // what is edited: the arrangement, clips, track order or automation.
    const Refusal cases[] = {
        { "add track",
          [&] { corvane::testing::click (view, view.getAddTrackButton().getCentre().toFloat()); },
          "Stop recording before editing the arrangement." },
        { "mute", [&] { corvane::testing::click (view, row (0).muteBox.getCentre().toFloat()); },
          "Stop recording before editing the arrangement." },
        { "level",
          [&] { drag (row (0).levelBox.getCentre().toFloat(), row (0).levelBox.getTopLeft().toFloat()); },
          "Stop recording before editing the arrangement." },
        { "clip move",
          [&]
          { drag (clipBounds.getCentre().toFloat(), clipBounds.getCentre().translated (90, 0).toFloat()); },
          "Stop recording before editing clips." },
        { "clip resize",
          [&] {
              drag (at (clipBounds.getRight() - 2, clipBounds.getCentreY()),
                    at (700, clipBounds.getCentreY()));
          },
          "Stop recording before editing clips." },
        { "add clip", [&] { corvane::testing::click (view, at (900, row (1).lane.getCentreY())); },
          "Stop recording before editing clips." },
        { "reorder", [&] { drag (at (120, row (0).header.getY() + 8), at (120, 400)); },
          "Stop recording before reordering tracks." },
        { "point move",
          [&]
          {
              drag (view.automationPointBounds (laneRow, 0).getCentre().toFloat(),
                    at (600, laneRow.laneBounds.getY()));
          },
          "Stop recording before editing automation." },
        { "point add", [&] { doubleClick (at (700, laneRow.laneBounds.getCentreY())); },
          "Stop recording before editing automation." },
        { "pattern slice",
          [&]
          {
              // Alt held at the press asks for a slice, unlike Alt added during a drag. The
              // refusal is the same sentence as for the other clip edits.
              corvane::testing::click (view, clipBounds.getCentre().toFloat(),
                                       juce::ModifierKeys::leftButtonModifier |
                                           juce::ModifierKeys::altModifier);
          },
          "Stop recording before editing clips." },
    };
    for (const auto& c : cases)
        expectRefused (c);
}

TEST_F (ArrangeGestures, TheCursorAnnouncesWhatAPressWouldDo)
{
    // The loop covers 960 to 1920, so on screen it runs from 96 to 192 px into the lanes. Offsets
    // 96 + 4, 140 and 400 are thus on its edge, inside it and outside it.
    view.loopRange = [] { return std::optional<LoopRangeTicks> (LoopRangeTicks { 960, 1920 }); };
    const auto target = arrangeStripGainTarget (row (0).stripId);
    doc().addAutomationLane (target, "Volume", 0.0, "Add automation lane");
    view.expandedTracks.add (row (0).stripId);
    view.refreshFromProject();
    const int band = view.getRuler().getBottom() - 5;
    const auto clipBounds = rowOf (clip).bounds;
    const auto laneRow = view.getAutomationLanes().front();
    using C = juce::MouseCursor;
    // The points are chosen so that one target decides the cursor in each case. The clip ends 288
    // px into the lanes, at x 460, so x 700 and 900 are clear of it.
    const struct
    {
        const char* place;
        juce::Point<int> at;
        C::StandardCursorType cursor;
    } cases[] = {
        { "row divider", { 100, row (0).header.getBottom() - 2 }, C::UpDownResizeCursor },
        { "loop edge", { 172 + 96 + 4, band }, C::LeftRightResizeCursor },
        { "inside the loop", { 172 + 140, band }, C::DraggingHandCursor },
        { "loop band outside", { 172 + 400, band }, C::CrosshairCursor },
        { "level slider", row (1).levelBox.getCentre(), C::UpDownResizeCursor },
        { "automation point", view.automationPointBounds (laneRow, 0).getCentre(), C::PointingHandCursor },
        { "automation lane", { 700, laneRow.laneBounds.getCentreY() }, C::CrosshairCursor },
        { "clip edge", { clipBounds.getRight() - 3, clipBounds.getCentreY() }, C::LeftRightResizeCursor },
        { "clip body", clipBounds.getCentre(), C::NormalCursor },
        { "empty lane", { 900, row (1).lane.getCentreY() }, C::NormalCursor },
    };
    for (const auto& c : cases)
    {
        corvane::testing::mouseMove (view, c.at.toFloat());
        EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.place;
    }
    // Same point as the hand cursor case above. In PAT mode the loop band takes no gesture, so the
    // cursor must not offer one.
    view.isSongMode = [] { return false; };
    corvane::testing::mouseMove (view, at (172 + 140, band));
    EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor (C::NormalCursor)) << "PAT mode";
}

TEST_F (ArrangeGestures, EscapeClearsTheSelectionAndF2RenamesTheTrack)
{
    corvane::testing::click (view, rowOf (clip).bounds.getCentre().toFloat());
    EXPECT_EQ (view.selectedClip, clip);
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (view.selectedClip.isValid());
    // The second Escape finds nothing to clear and returns false, which leaves the key free for
    // other handlers.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_TRUE (nameEditor.isEditing());
    EXPECT_EQ (nameEditor.getText(), "Drums");
    // The editor covers the track's name box, less 7 px at the top and bottom.
    EXPECT_EQ (nameEditor.getBounds(), row (0).nameBox.withTrimmedTop (7).withTrimmedBottom (7));
    nameEditor.setText ("Kit");
    // Setting the text alone does not rename the track. The commit is what writes the new name to
    // the document.
    nameEditor.commitIfEditing();
    EXPECT_EQ (first[ids::name].toString(), "Kit");
}
} // namespace
} // namespace mirelo::testing
