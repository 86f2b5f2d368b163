/*
 * Checks the piano roll's note edits, called on the view or sent as key presses. The tests put
 * notes in a pattern, select some, run an operation and compare the note starts, the undo
 * transaction names and the status lines. Tests with a case table reuse one fixture, so each pass
 * first empties the notes. A refused edit must leave the notes as they were.
 */
#include "app/views/pianoroll/tests/PianoRollFixture.h"

namespace mirelo::testing
{
namespace
{
// Keeps child order unsorted, so the lists compared below also pin where new notes go.
std::vector<juce::int64> starts (juce::ValueTree notes)
{
    std::vector<juce::int64> out;
    for (const auto& n : notes)
        out.push_back ((juce::int64) n[ids::t]);
    return out;
}
} // namespace

// Copies start where the selection ends: 480-tick notes at 0 and 480 end at 960, so the copies
// land at 960 and 1440. A copy of the note at 3600 would start at 3840, where there is no room
// left, so nothing is added.
TEST_F (PianoRollFixture, DuplicatePlacesCopiesAfterSelectionOrRefuses)
{
    struct Case
    {
        std::vector<std::pair<juce::int64, int>> notes; // t, d
        bool ok;
        std::vector<juce::int64> startsAfter;
    };
    const Case cases[] = {
        { { { 0, 480 }, { 480, 480 } }, true, { 0, 480, 960, 1440 } },
        { { { 3600, 240 } }, false, { 3600 } },
        { { { 0, 2400 } }, false, { 0 } },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        for (const auto& [t, d] : c.notes)
            add (t, d);
        view.selectAll();
        EXPECT_EQ (view.duplicateSelection(), c.ok);
        EXPECT_EQ (starts (notes()), c.startsAfter);
        EXPECT_EQ (transactions(), c.ok ? juce::StringArray ("Duplicate notes") : juce::StringArray());
    }
}

TEST_F (PianoRollFixture, PasteAnchorsAtPlayheadOrSelection)
{
    add (480, 240);
    add (960, 240);
    view.selectAll();
    ASSERT_TRUE (view.copySelection());
    EXPECT_EQ (view.getClipboard()[0].t, 0);
    EXPECT_EQ (view.getClipboard()[1].t, 480);

    // Tick 1000 is off the grid, so the paste starts at 960 and its second note at 960 + 480 =
    // 1440. Pasted notes are appended and become the selection, hence children 2 and 3.
    view.setPlayheadTick (1000, false);
    ASSERT_TRUE (view.pasteClipboard());
    EXPECT_EQ (starts (notes()), (std::vector<juce::int64> { 480, 960, 960, 1440 }));
    EXPECT_EQ (view.getSelection(), (std::vector<int> { 2, 3 }));

    // Without a playhead the paste starts at the selection, so note 3 is moved to 1920 to give an
    // anchor the earlier paste didn't use.
    view.setPlayheadTick (-1, false);
    note (3).setProperty (ids::t, 1920, nullptr);
    view.setSelection ({ 3 });
    ASSERT_TRUE (view.pasteClipboard());
    EXPECT_EQ ((juce::int64) note (4)[ids::t], 1920);
    EXPECT_EQ (transactions(), juce::StringArray ("Paste notes", "Paste notes"));
}

TEST_F (PianoRollFixture, ClipboardLongerThanPatternIsRefused)
{
    auto longPattern = doc().addPattern ("p2", "Long", 8000, {});
    doc().addNote (doc().findOrAddPart (longPattern, "c1"), 0, 4000, 60, 100);
    view.setTarget ("p2", "c1");
    view.selectAll();
    ASSERT_TRUE (view.copySelection());
    view.setTarget ("p1", "c1");
    EXPECT_FALSE (view.pasteClipboard());
    EXPECT_EQ (statusLines, juce::StringArray ("Clipboard exceeds pattern length."));
    EXPECT_EQ (notes().getNumChildren(), 0);
}

TEST_F (PianoRollFixture, QuantizeMovesStartsToTheSnapGrid)
{
    struct Case
    {
        juce::int64 t;
        int d;
        SnapDivision snap;
        juce::int64 expected;
    };
    // A sixteenth is 240 ticks: 130 is past the midpoint of 120 and goes up, 119 goes down. With a
    // 960-tick quarter 3800 would round to 3840, but the 200-tick note has to end by then, so it
    // is held at 3640.
    const Case cases[] = {
        { 130, 240, SnapDivision::Sixteenth, 240 },
        { 119, 240, SnapDivision::Sixteenth, 0 },
        { 3800, 200, SnapDivision::Quarter, 3640 },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        add (c.t, c.d);
        view.snapDivision = [&c] { return (int) c.snap; };
        EXPECT_TRUE (view.quantizeNotes());
        EXPECT_EQ ((juce::int64) note (0)[ids::t], c.expected) << c.t;
        EXPECT_EQ ((juce::int64) note (0)[ids::d], c.d);
    }
    view.snapDivision = [] { return (int) SnapDivision::Off; };
    EXPECT_FALSE (view.quantizeNotes());
    EXPECT_EQ (statusLines, juce::StringArray ("Set a snap grid to quantize."));
}

TEST_F (PianoRollFixture, QuantizeTouchesOnlySelectionWhenThereIsOne)
{
    add (130, 240);
    add (1000, 240);
    view.setSelection ({ 1 });
    EXPECT_TRUE (view.quantizeNotes());
    EXPECT_EQ (starts (notes()), (std::vector<juce::int64> { 130, 960 }));
    EXPECT_EQ (transactions(), juce::StringArray ("Quantize notes"));
}

TEST_F (PianoRollFixture, ShiftsThatDoNotFitChangeNothing)
{
    struct Case
    {
        juce::int64 t;
        int n, steps, semitones;
        bool ok;
        juce::int64 expectedT;
        int expectedN;
        const char* transaction;
    };
    // A shift that doesn't fit is refused, not shortened. One step is 240 ticks, so the 240-tick
    // note at 3500 would end at 3980, past 3840, and the one at 0 would start at -240. Pitch 120 +
    // 12 = 132 is above MIDI's 127.
    const Case cases[] = {
        { 960, 60, 1, 0, true, 1200, 60, "Nudge notes" },
        { 960, 60, 0, 12, true, 960, 72, "Transpose notes" },
        { 960, 120, 0, 12, false, 960, 120, nullptr },
        { 3500, 60, 1, 0, false, 3500, 60, nullptr },
        { 0, 60, -1, 0, false, 0, 60, nullptr },
    };
    for (const auto& c : cases)
    {
        notes().removeAllChildren (nullptr);
        // Names and status lines pile up, so both are cleared for the checks below to describe one
        // case.
        doc().getUndoManager().clearUndoHistory();
        statusLines.clear();
        add (c.t, 240, c.n);
        view.setSelection ({ 0 });
        EXPECT_TRUE (view.canNudgeSelection());
        EXPECT_EQ (view.nudgeOrTranspose (c.steps, c.semitones), c.ok) << c.t << " " << c.n;
        EXPECT_EQ ((juce::int64) note (0)[ids::t], c.expectedT);
        EXPECT_EQ ((int) note (0)[ids::n], c.expectedN);
        EXPECT_EQ (transactions(), c.transaction ? juce::StringArray (c.transaction) : juce::StringArray());
        EXPECT_EQ (statusLines.size(), c.ok ? 0 : 1);
    }
}

TEST_F (PianoRollFixture, KeysSelectCopyCutPasteAndDelete)
{
    using corvane::testing::pressKey;
    add (0, 240);
    add (960, 240);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    EXPECT_TRUE (pressKey (view, juce::KeyPress ('a', ctrl, 0)));
    EXPECT_EQ (view.getSelection(), (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (pressKey (view, juce::KeyPress ('x', ctrl, 0)));
    EXPECT_EQ (notes().getNumChildren(), 0);
    EXPECT_TRUE (pressKey (view, juce::KeyPress ('v', ctrl, 0)));
    EXPECT_EQ (notes().getNumChildren(), 2);
    EXPECT_TRUE (pressKey (view, juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (view.getSelection().empty());
    view.setSelection ({ 1 });
    EXPECT_TRUE (pressKey (view, juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (notes().getNumChildren(), 1);
    EXPECT_FALSE (view.keyPressed (juce::KeyPress ('q')));
    // A cut is recorded under the same name as a delete; selecting and clearing the selection
    // leave no transaction.
    EXPECT_EQ (transactions(), juce::StringArray ("Delete notes", "Paste notes", "Delete notes"));
}

TEST_F (PianoRollFixture, RecordingRefusesOperationsAndDisablesCommands)
{
    add (0, 240);
    view.selectAll();
    // Copied while editing is still allowed, so the paste below fails because of the flag and not
    // for an empty clipboard.
    view.copySelection();
    editable = false;
    EXPECT_FALSE (view.hasEditableSelection());
    EXPECT_FALSE (view.canQuantizeAll());
    EXPECT_FALSE (view.deleteSelection());
    EXPECT_FALSE (view.duplicateSelection());
    EXPECT_FALSE (view.pasteClipboard());
    EXPECT_FALSE (view.quantizeNotes());
    EXPECT_FALSE (view.nudgeOrTranspose (1, 0));
    EXPECT_EQ (statusLines.size(), 4);
    EXPECT_EQ (notes().getNumChildren(), 1);
    EXPECT_TRUE (transactions().isEmpty());
}
} // namespace mirelo::testing
