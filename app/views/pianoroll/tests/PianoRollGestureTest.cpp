/*
 * Drives the piano roll with simulated mouse presses, drags and releases, then checks the notes,
 * the selection and the undo transactions that result. Set-up notes are added outside the undo
 * history, so transactions() lists just what the gestures did. Distances are in pixels at 10 ticks
 * each, which makes 24 px one snap step of 240 ticks. Tests that loop over cases reset notes or
 * properties first, because each gesture changes the document.
 */
#include "app/views/pianoroll/tests/PianoRollFixture.h"

namespace mirelo::testing
{
using Gesture = PianoRollView::Gesture;
using juce::ModifierKeys;

// Near the pattern end, Alt keeps tick 3800 and the note is cut to the 40 ticks left before 3840.
// Without Alt, 3800 snaps to 3840, which is the end itself, so no note is drawn.
TEST_F (PianoRollFixture, DrawingAndPaintingFollowSnapAndLastLength)
{
    struct Case
    {
        const char* name;
        float fromX, toX;
        int mods;
        std::vector<std::pair<juce::int64, juce::int64>> notes; // t, d
        const char* transaction;
        juce::int64 lastLength;
    };
    // A drag as long as the last length or longer paints a row of notes: 500 ticks from 960 start
    // a third note at 1440. A shorter drag draws one note, and with Alt its 100 ticks become both
    // its length and the new last length.
    const Case cases[] = {
        { "alt click near end",
          xAt (3800),
          xAt (3800),
          ModifierKeys::altModifier,
          { { 3800, 40 } },
          "Draw note",
          40 },
        { "plain click near end", xAt (3800), xAt (3800), 0, {}, nullptr, 240 },
        { "drag 480", xAt (960), xAt (1440), 0, { { 960, 240 }, { 1200, 240 } }, "Paint notes", 240 },
        { "alt drag 500",
          xAt (960),
          xAt (1460),
          ModifierKeys::altModifier,
          { { 960, 240 }, { 1200, 240 }, { 1440, 240 } },
          "Paint notes",
          240 },
        { "alt drag 100",
          xAt (960),
          xAt (1060),
          ModifierKeys::altModifier,
          { { 960, 100 } },
          "Draw note",
          100 },
        { "plain drag 100", xAt (960), xAt (1060), 0, { { 960, 240 } }, "Draw note", 240 },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        doc().getUndoManager().clearUndoHistory();
        // Earlier cases change the last length, the first one to 40, so it is set back before each
        // drag.
        view.lastDrawLength = 240;
        view.cancelGesture();
        view.setSelection ({});
        drag ({ c.fromX, yAt (72) }, { c.toX, yAt (72) }, with (c.mods));
        ASSERT_EQ ((size_t) notes().getNumChildren(), c.notes.size()) << c.name;
        for (size_t i = 0; i < c.notes.size(); ++i)
        {
            EXPECT_EQ ((juce::int64) note ((int) i)[ids::t], c.notes[i].first) << c.name;
            EXPECT_EQ ((juce::int64) note ((int) i)[ids::d], c.notes[i].second) << c.name;
            EXPECT_EQ ((int) note ((int) i)[ids::n], 72) << c.name;
        }
        EXPECT_EQ (transactions(), c.transaction ? juce::StringArray (c.transaction) : juce::StringArray())
            << c.name;
        EXPECT_EQ (view.lastDrawLength, c.lastLength) << c.name;
        EXPECT_EQ (view.getSelection().size(), c.notes.size()) << c.name;
    }
}

TEST_F (PianoRollFixture, EdgeZonesDependOnNoteWidth)
{
    struct Case
    {
        int d, offset;
        Gesture expected;
    };
    // 90 ticks are 9 px: offsets 0 to 3 take the start, 4 and 5 the body, 6 to 8 the end. 40 ticks
    // are 4 px, where offset 2 still takes the start and 3 the end.
    const Case cases[] = {
        { 90, 0, Gesture::ResizeStart }, { 90, 3, Gesture::ResizeStart }, { 90, 4, Gesture::PressNote },
        { 90, 5, Gesture::PressNote },   { 90, 6, Gesture::ResizeEnd },   { 90, 8, Gesture::ResizeEnd },
        { 40, 2, Gesture::ResizeStart }, { 40, 3, Gesture::ResizeEnd },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        add (960, c.d);
        corvane::testing::mouseDown (view, { xAt (960) + (float) c.offset, yAt (72) });
        EXPECT_EQ (view.getGesture(), c.expected) << c.d << " +" << c.offset;
        EXPECT_TRUE (view.isDragging());
        corvane::testing::mouseUp (view, { xAt (960), yAt (72) }, { xAt (960), yAt (72) });
        EXPECT_FALSE (view.isDragging());
    }
}

TEST_F (PianoRollFixture, MovesStopAtPatternBoundsAndPitchRange)
{
    // Puts note 120 on the eighth row. The fixture's yAt assumes a top note of 84, so the press
    // position is worked out by hand below.
    view.topNote = 127;
    struct Case
    {
        juce::int64 t;
        float dx, dy;
        juce::int64 expectedT;
        int expectedN;
    };
    // The first move asks for tick -720 and stops at 0. Ten rows up from 120 stop at 127, and 3960
    // stops at 3600, where the 240-tick note still ends inside the pattern. The last move meets no
    // limit.
    const Case cases[] = {
        { 240, -96.0f, 0.0f, 0, 120 },
        { 960, 0.0f, -160.0f, 960, 127 },
        { 3000, 96.0f, 0.0f, 3600, 120 },
        { 960, 24.0f, 16.0f, 1200, 119 },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        doc().getUndoManager().clearUndoHistory();
        add (c.t, 240, 120);
        const juce::Point<float> from { xAt (c.t + 120), 32.0f + 16.0f * 7 + 8.0f };
        drag (from, from + juce::Point<float> (c.dx, c.dy));
        EXPECT_EQ ((juce::int64) note (0)[ids::t], c.expectedT) << c.t;
        EXPECT_EQ ((int) note (0)[ids::n], c.expectedN) << c.t;
        EXPECT_EQ (transactions(), juce::StringArray ("Move notes")) << c.t;
    }
}

TEST_F (PianoRollFixture, CopyDragAddsCopiesUnlessDroppedInPlace)
{
    add (960, 240);
    const juce::Point<float> from { xAt (1080), yAt (72) };
    const auto ctrl = with (ModifierKeys::ctrlModifier);
    // 48 px are 480 ticks, so the copy of the note at 960 lands on 1440. The original stays, and
    // the copy becomes the selection.
    drag (from, from + juce::Point<float> (48.0f, 0.0f), ctrl);
    ASSERT_EQ (notes().getNumChildren(), 2);
    EXPECT_EQ ((juce::int64) note (1)[ids::t], 1440);
    EXPECT_EQ (view.getSelection(), std::vector<int> { 1 });
    EXPECT_EQ (transactions(), juce::StringArray ("Copy notes"));

    corvane::testing::mouseDown (view, from, ctrl);
    corvane::testing::mouseDrag (view, from, from + juce::Point<float> (48.0f, 0.0f), ctrl);
    // Dragging back to the start before release means there is nothing to copy, so the count stays
    // at 2 and no transaction is added.
    corvane::testing::mouseDrag (view, from, from, ctrl);
    corvane::testing::mouseUp (view, from, from, ctrl);
    EXPECT_EQ (notes().getNumChildren(), 2);
    EXPECT_EQ (transactions().size(), 1);
}

// Ctrl with a click toggles the note under the pointer, while Ctrl with a drag copies. The first
// click takes note 0 out and the second puts it back, leaving the other selected note alone.
TEST_F (PianoRollFixture, CtrlClickTogglesSelection)
{
    add (960, 240);
    add (1920, 240);
    view.setSelection ({ 0, 1 });
    corvane::testing::click (view, { xAt (1080), yAt (72) }, with (ModifierKeys::ctrlModifier));
    EXPECT_EQ (view.getSelection(), std::vector<int> { 1 });
    corvane::testing::click (view, { xAt (1080), yAt (72) }, with (ModifierKeys::ctrlModifier));
    EXPECT_EQ (view.getSelection(), (std::vector<int> { 0, 1 }));
}

TEST_F (PianoRollFixture, ResizingKeepsStepMinimumWithoutForcingGrowth)
{
    add (0, 100);
    add (960, 480);
    view.setSelection ({ 0, 1 });
    const juce::Point<float> endEdge { xAt (1440) - 2.0f, yAt (72) };

    // Both selected notes change by one shared amount. The 100-tick note is already below the 240
    // step, so it cannot shrink, and it is not stretched to 240 either. The amount becomes 0, the
    // long note stays at 480 and no transaction is made.
    drag (endEdge, endEdge - juce::Point<float> (24.0f, 0.0f));
    EXPECT_EQ ((juce::int64) note (0)[ids::d], 100);
    EXPECT_EQ ((juce::int64) note (1)[ids::d], 480);
    EXPECT_TRUE (transactions().isEmpty());

    // Growing has no such limit: both notes gain 240 ticks.
    drag (endEdge, endEdge + juce::Point<float> (24.0f, 0.0f));
    EXPECT_EQ ((juce::int64) note (0)[ids::d], 340);
    EXPECT_EQ ((juce::int64) note (1)[ids::d], 720);

    const juce::Point<float> startEdge { xAt (960) + 1.0f, yAt (72) };
    // The drag asks for 960 ticks, but the first note, now 340 long, reaches the 240 minimum after
    // 100. Both starts therefore move by 100.
    drag (startEdge, startEdge + juce::Point<float> (96.0f, 0.0f));
    EXPECT_EQ ((juce::int64) note (1)[ids::t], 1060) << "the 340-tick note may shrink only by 100";
    EXPECT_EQ ((juce::int64) note (0)[ids::d], 240);
    EXPECT_EQ (transactions(), juce::StringArray ("Resize notes", "Resize notes"));
}

TEST_F (PianoRollFixture, VelocityDragScalesAndNeverReachesZero)
{
    add (960, 240, 72, 100);
    add (1920, 240, 72, 50);
    view.setSelection ({ 0, 1 });
    const juce::Point<float> bar { xAt (960) + 1.0f, 310.0f };
    struct Case
    {
        float y;
        int mods, first, second;
    };
    // 283 is above the lane, which starts at 288, so the grabbed note reaches 127 and the other is
    // scaled to 50 * 1.27 = 63.5, rounded to 64. Far below the lane both stop at 1. With Ctrl the
    // grabbed note keeps its 100 and the other one falls.
    const Case cases[] = {
        { 283.0f, 0, 127, 64 },
        { 400.0f, 0, 1, 1 },
        { 400.0f, ModifierKeys::ctrlModifier, 100, 1 },
    };
    for (const auto& c : cases)
    {
        // The values are reset without the undo manager, so the history holds nothing but the
        // drags.
        note (0).setProperty (ids::v, 100, nullptr);
        note (1).setProperty (ids::v, 50, nullptr);
        drag (bar, { bar.x, c.y }, with (c.mods));
        EXPECT_EQ ((int) note (0)[ids::v], c.first) << c.y;
        EXPECT_EQ ((int) note (1)[ids::v], c.second) << c.y;
    }
    EXPECT_EQ (transactions()[0], "Edit note velocity");
}

TEST_F (PianoRollFixture, RightDragErasesSweptNotesInOneEdit)
{
    add (960, 240);
    add (1920, 240);
    add (2880, 240);
    const auto right = ModifierKeys (ModifierKeys::rightButtonModifier);
    // The sweep runs from the middle of the first note to the middle of the second in one drag
    // step. Both go in a single transaction, and the note at 2880 is not reached.
    const juce::Point<float> a { xAt (1080), yAt (72) }, b { xAt (2040), yAt (72) };
    corvane::testing::mouseDown (view, a, right);
    corvane::testing::mouseDrag (view, a, b, right);
    corvane::testing::mouseUp (view, a, b, right);
    ASSERT_EQ (notes().getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) note (0)[ids::t], 2880);
    EXPECT_EQ (transactions(), juce::StringArray ("Erase notes"));

    // A right click where no note lies must not add an empty transaction.
    corvane::testing::click (view, { xAt (100), yAt (60) }, right);
    EXPECT_EQ (transactions().size(), 1);
}

TEST_F (PianoRollFixture, LassoSelectsOverlappedNotes)
{
    add (960, 240, 72);
    add (1920, 240, 70);
    add (2880, 240, 60);
    view.setTool (PianoRollView::Tool::Select);
    corvane::testing::mouseDown (view, { xAt (900), yAt (73) });
    // The lasso ends at tick 2000, inside the second note, so partial overlap is enough. The
    // selection is already up to date before the release, and selecting leaves no undo entry.
    corvane::testing::mouseDrag (view, { xAt (900), yAt (73) }, { xAt (2000), yAt (70) });
    EXPECT_EQ (view.getSelection(), (std::vector<int> { 0, 1 }));
    corvane::testing::mouseUp (view, { xAt (900), yAt (73) }, { xAt (2000), yAt (70) });
    EXPECT_EQ (view.getSelection(), (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (transactions().isEmpty());
}

// Tries a draw, a move and an erase while canEdit answers false. The document must stay as it was.
TEST_F (PianoRollFixture, RecordingRefusesEveryEdit)
{
    add (960, 240);
    editable = false;
    corvane::testing::click (view, { xAt (2000), yAt (72) });
    drag ({ xAt (1080), yAt (72) }, { xAt (1800), yAt (72) });
    corvane::testing::click (view, { xAt (1080), yAt (72) },
                             ModifierKeys (ModifierKeys::rightButtonModifier));
    EXPECT_EQ (notes().getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) note (0)[ids::t], 960);
    EXPECT_TRUE (transactions().isEmpty());
    // At least one message per attempt; a gesture may report more than once, so the exact number
    // is left open.
    ASSERT_GE (statusLines.size(), 3);
    for (const auto& line : statusLines)
        EXPECT_EQ (line, "Stop recording before editing piano-roll notes.");
}
} // namespace mirelo::testing
