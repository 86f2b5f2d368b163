/*
 * Sends synthetic mouse and key events to the panel's own note editor, then reads back the stored
 * notes and the names of the recorded edits. Tests swap the fixture's part and snap to change what
 * the editor sees. A pattern of 3840 ticks over a 256 px grid makes one pixel 15 ticks, and the
 * expected positions follow from that. Presses on notes are aimed with the editor's own geometry,
 * since the rows shift as the pitches in the part change.
 */
#include "app/views/lanes/tests/LowerLanesFixture.h"

#include "app/views/common/ViewColours.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::click;
using corvane::testing::mouseDown;
using corvane::testing::mouseDrag;
using corvane::testing::mouseUp;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;
using corvane::testing::pressKey;

/** The editor alone at 302 x 132: its grid is (45, 6, 256, 120). */
struct MiniMidi : public LowerLanesFixture
{
    AppMiniMidi& editor = lanes.getMidiEditor();

    MiniMidi()
    {
        lanes.selectTab (1);
        editor.setSize (302, 132);
    }

    juce::ValueTree notes() { return part.getChildWithName (ids::NOTES); }
    NoteRecord noteAt (int index) { return readNoteNode (notes().getChild (index)); }

    /** Adds a note outside the undo history. */
    void addNote (juce::int64 t, int d, int n)
    {
        doc().addNote (part, t, d, n, 100);
        doc().getUndoManager().clearUndoHistory();
    }

    // Call this after the last note is added: a new pitch can widen the range and move the rows.
    juce::Point<float> centreOf (int index) { return editor.noteBounds (part, noteAt (index)).getCentre(); }
};

TEST_F (MiniMidi, GeometryFollowsThePartAndItsPattern)
{
    EXPECT_EQ (editor.gridArea(), juce::Rectangle<float> (45.0f, 6.0f, 256.0f, 120.0f));
    EXPECT_EQ (AppMiniMidi::pitchRange (part), std::make_pair (60, 71));
    EXPECT_EQ (AppMiniMidi::patternLength (part), 3840);
    addNote (1920, 240, 64);
    addNote (0, 960, 1);
    // The lower end would be 1 - 2 = -1 and stops at 0; the upper is 64 + 2.
    EXPECT_EQ (AppMiniMidi::pitchRange (part), std::make_pair (0, 66));
    addNote (0, 960, 126);
    EXPECT_EQ (AppMiniMidi::pitchRange (part), std::make_pair (0, 127));

    // 128 rows of 120/128 px: the minimum sizes take over.
    const auto bounds = editor.noteBounds (part, { 1920, 10, 64, 100 });
    EXPECT_FLOAT_EQ (bounds.getX(), 45.0f + 128.0f);
    // 10 of 3840 ticks would be 0.67 px wide, and a row of 0.94 px less the 1 px gap would have a
    // negative height.
    EXPECT_FLOAT_EQ (bounds.getWidth(), 3.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 2.0f);

    part.getParent().setProperty (ids::length, 1, nullptr);
    EXPECT_EQ (AppMiniMidi::patternLength (part), 1);
    part.getParent().setProperty (ids::length, -5, nullptr);
    EXPECT_EQ (AppMiniMidi::patternLength (part), 1);

    editor.setSize (40, 8);
    EXPECT_EQ (editor.gridArea(), juce::Rectangle<float> (45.0f, 6.0f, 0.0f, 0.0f));

    // The grid step follows the document's meter; unbound, it is a sixteenth.
    doc().setTimeSignature (3, 4);
    snap = SnapDivision::Bar;
    // A 3/4 bar is three beats of 960 ticks.
    EXPECT_EQ (editor.snapTicks(), 2880);
    editor.snapProvider = nullptr;
    EXPECT_EQ (editor.snapTicks(), 240);
}

TEST_F (MiniMidi, DrawingSnapsInsideThePattern)
{
    struct Case
    {
        SnapDivision snap;
        juce::Point<float> at;
        juce::int64 start, length;
        int pitch;
    };
    // At 15 ticks a pixel, x 300 is tick 3825: kept as it is with snap off, but rounded up to 3840
    // and held back to 3600 for a sixteenth. For a bar, x 200 is tick 2325, which rounds to one
    // whole bar and is held back to 0.
    const Case cases[] = {
        { SnapDivision::Sixteenth, { 300.0f, 6.0f }, 3600, 240, 71 }, // far right, top row
        { SnapDivision::Off, { 300.0f, 125.0f }, 3825, 1, 60 },       // one tick, bottom row
        { SnapDivision::Quarter, { 45.0f, 66.0f }, 0, 960, 65 },
        { SnapDivision::Bar, { 200.0f, 66.0f }, 0, 3840, 65 }, // a one-bar grid never leaves the bar
    };
    for (const auto& c : cases)
    {
        snap = c.snap;
        // Emptying the part also brings the pitch range back to 60 to 71, on which the expected
        // pitches rest.
        while (notes().getNumChildren() > 0)
            notes().removeChild (0, nullptr);
        doc().getUndoManager().clearUndoHistory();
        click (editor, c.at);
        ASSERT_EQ (notes().getNumChildren(), 1) << c.at.toString();
        const auto drawn = noteAt (0);
        EXPECT_EQ (drawn.t, c.start) << c.at.toString();
        EXPECT_EQ (drawn.d, c.length) << c.at.toString();
        EXPECT_EQ (drawn.n, c.pitch) << c.at.toString();
        EXPECT_EQ (drawn.v, 100);
        EXPECT_EQ (undoNames(), juce::StringArray ("Draw notes"));
    }
}

TEST_F (MiniMidi, PressesOutsideTheGridOrWhileRecordingDoNothing)
{
    bool allowed = false;
    lanes.canEdit = [&] { return allowed; };
    click (editor, { 100.0f, 60.0f });
    allowed = true;
    // The grid spans x 45 to 301 and y 6 to 126. The first and third points are 1 px outside; the
    // other two lie on the right and bottom edges, which don't belong to it.
    for (const auto at : { juce::Point<float> (44.0f, 60.0f), juce::Point<float> (301.0f, 60.0f),
                           juce::Point<float> (100.0f, 5.0f), juce::Point<float> (100.0f, 126.0f) })
        click (editor, at);
    EXPECT_EQ (notes().getNumChildren(), 0);

    // A part on its own is its own root, so currentPart rejects it even though the provider
    // returns it.
    part = juce::ValueTree (ids::PART); // not in the document
    EXPECT_FALSE (editor.currentPart().isValid());
    click (editor, { 100.0f, 60.0f });
    EXPECT_TRUE (undoNames().isEmpty());
}

TEST_F (MiniMidi, DragsStopAtThePatternAndPitchLimits)
{
    // Pitch range 58..62: five rows of 24 px.
    struct Case
    {
        const char* label;
        juce::int64 t;
        juce::Point<float> to;
        juce::int64 expectedT;
        int expectedN;
    };
    // Each target is measured from (50, 60), so the last case moves 15 px right and 24 px up: 225
    // ticks round to one step of 240, and 24 px is one row. The far right stops at 3840 - 240 =
    // 3600, which keeps the note's end inside the pattern.
    const Case cases[] = {
        { "far right", 0, { 2000.0f, 60.0f }, 3600, 60 },
        { "far left", 1920, { -2000.0f, 60.0f }, 0, 60 },
        { "far up", 0, { 50.0f, -5000.0f }, 0, 127 },
        { "far down", 0, { 50.0f, 5000.0f }, 0, 0 },
        { "one step right, one row up", 0, { 65.0f, 36.0f }, 240, 61 },
    };
    for (const auto& c : cases)
    {
        while (notes().getNumChildren() > 0)
            notes().removeChild (0, nullptr);
        addNote (c.t, 240, 60);
        const auto from = centreOf (0);
        mouseDown (editor, from);
        mouseDrag (editor, from, { from.x + (c.to.x - 50.0f), from.y + (c.to.y - 60.0f) });
        mouseUp (editor, from, { from.x + (c.to.x - 50.0f), from.y + (c.to.y - 60.0f) });
        const auto moved = noteAt (0);
        EXPECT_EQ (moved.t, c.expectedT) << c.label;
        EXPECT_EQ (moved.n, c.expectedN) << c.label;
        EXPECT_EQ (moved.d, 240) << c.label;
        EXPECT_EQ (undoNames(), juce::StringArray ("Edit notes")) << c.label;
    }
}

TEST_F (MiniMidi, OnlyAMovedNoteIsWritten)
{
    addNote (960, 240, 60);
    const auto from = centreOf (0);
    click (editor, from);
    EXPECT_EQ (editor.getSelectedIndex(), 0);
    EXPECT_TRUE (undoNames().isEmpty()) << "a click selects";

    // Back where it started before the release.
    mouseDown (editor, from);
    mouseDrag (editor, from, from + juce::Point<float> (40.0f, 0.0f));
    // What counts at the release is whether the values differ, not whether the pointer has moved.
    mouseDrag (editor, from, from);
    mouseUp (editor, from, from);
    EXPECT_TRUE (undoNames().isEmpty());
    EXPECT_EQ (noteAt (0).t, 960);
}

TEST_F (MiniMidi, ReleaseWritesNothingWhenTheNoteChangedUnderTheDrag)
{
    struct Case
    {
        const char* label;
        std::function<void (MiniMidi&)> before, during;
        bool undone;
    };
    // Each case breaks another tie to the pressed note. After the first undo its node is no longer
    // in the part; after the second its t is 0 again and not 480; in the new project an equal note
    // exists, so comparing values would not be enough.
    const Case cases[] = {
        { "undo removes the drawn note",
          [] (MiniMidi& t) {
              click (t.editor, { 100.0f, 60.0f });
          },
          [] (MiniMidi& t) { t.doc().getUndoManager().undo(); }, true },
        { "undo moves the note back",
          [] (MiniMidi& t)
          {
              t.addNote (0, 240, 60);
              t.doc().updateNotes (t.part, { NoteEdit { 0, 480, 240, 60, 100 } }, "Edit notes");
          },
          [] (MiniMidi& t) { t.doc().getUndoManager().undo(); }, true },
        { "another project", [] (MiniMidi& t) { t.addNote (0, 240, 60); },
          [] (MiniMidi& t)
          {
              t.openNewProject();
              auto pattern = t.doc().addPattern ("p1", "P", 3840, {});
              t.part = t.doc().findOrAddPart (pattern, "ch-a");
              t.doc().addNote (t.part, 0, 240, 60, 100);
          },
          false },
    };
    for (const auto& c : cases)
    {
        while (notes().getNumChildren() > 0)
            notes().removeChild (0, nullptr);
        doc().getUndoManager().clearUndoHistory();
        c.before (*this);
        // The second case already has an "Edit notes" entry before the drag, so only a name that
        // was not there before counts against the release.
        const auto names = undoNames();
        const auto from = centreOf (0);
        mouseDown (editor, from);
        mouseDrag (editor, from, from + juce::Point<float> (60.0f, -30.0f));
        c.during (*this);
        mouseDrag (editor, from, from + juce::Point<float> (80.0f, -30.0f));
        mouseUp (editor, from, from + juce::Point<float> (80.0f, -30.0f));
        EXPECT_FALSE (undoNames().contains ("Edit notes") && !names.contains ("Edit notes")) << c.label;
        if (c.undone)
        {
            // A new edit would clear the redo list, which also covers the second case, where the
            // name check above can't tell.
            EXPECT_TRUE (doc().getUndoManager().canRedo()) << c.label << ": nothing recorded after the undo";
        }
    }
}

TEST_F (MiniMidi, DeleteKeysRemoveTheSelectedNoteOnlyWhenItIsStillTheirs)
{
    addNote (0, 240, 60);
    addNote (960, 240, 62);
    EXPECT_FALSE (pressKey (editor, juce::KeyPress (juce::KeyPress::deleteKey))) << "nothing selected";

    click (editor, centreOf (1));
    EXPECT_FALSE (pressKey (editor, juce::KeyPress ('a'))) << "other keys pass";
    bool allowed = false;
    lanes.canEdit = [&] { return allowed; };
    // A refused key must leave the selection in place, as the same key deletes the note once
    // editing is allowed.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    allowed = true;
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_EQ (notes().getNumChildren(), 1);
    EXPECT_EQ (noteAt (0).t, 0);
    EXPECT_EQ (undoNames(), juce::StringArray ("Delete notes"));
    EXPECT_EQ (editor.getSelectedIndex(), -1);

    // A selection made in a project that was since replaced deletes nothing.
    click (editor, centreOf (0));
    openNewProject();
    auto pattern = doc().addPattern ("p1", "P", 3840, {});
    part = doc().findOrAddPart (pattern, "ch-a");
    // The new part has an equal note at the same index, so the deletion can be refused only
    // because the part or the generation is different.
    addNote (0, 240, 60);
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (notes().getNumChildren(), 1);
}

TEST_F (MiniMidi, DoubleClickOpensThePianoRoll)
{
    int opened = 0;
    lanes.openPianoRoll = [&] { ++opened; };
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand with a click count of 2 and sent straight to the editor, so no
    // press comes before it that could draw a note.
    editor.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                               { 60.0f, 60.0f }, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor,
                                               &editor, now, { 60.0f, 60.0f }, now, 2, false));
    EXPECT_EQ (opened, 1);
}

TEST_F (MiniMidi, PaintsKeysNotesAndSelectionInEveryTheme)
{
    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("lanes");
    folder.createDirectory();
    lanes.resized(); // the editor back in its place in the panel
    // Without a part the editor paints its message, which is centred, so the pixel near its top
    // left corner shows plain surface.
    part = {};
    for (const auto theme : allThemes)
    {
        const auto image = paintInTheme (lanes, theme);
        corvane::testing::ScopedTheme scoped (theme);
        EXPECT_TRUE (pixelMatches (image, 115, 10, tokenColour ("--surface"))) << theme;
        corvane::testing::writePng (
            image,
            folder.getChildFile ("midi-empty-" + juce::String (corvane::tokens::themeId (theme)) + ".png"));
    }

    part = doc().findOrAddPart (doc().getTree().getChildWithName (ids::PATTERNS).getChild (0), "ch-a");
    for (const auto& [t, n] :
         { std::pair<int, int> { 0, 60 }, { 960, 64 }, { 1920, 67 }, { 2880, 72 }, { 3360, 71 } })
        addNote (t, 480, n);
    // Selecting comes after all notes are added, because the later ones widen the range to 58 to
    // 74 and move the rows.
    click (editor, centreOf (2));
    for (const auto theme : allThemes)
    {
        // The panel is painted whole and cut to the editor, so that centreOf, which counts from
        // the editor's corner, fits the image.
        const auto image = paintInTheme (lanes, theme).getClippedImage (editor.getBounds());
        corvane::testing::ScopedTheme scoped (theme);
        const auto plain = centreOf (0).roundToInt(), selected = centreOf (2).roundToInt();
        EXPECT_TRUE (pixelMatches (image, plain.x, plain.y, tokenColour ("--teal-light"))) << theme;
        EXPECT_TRUE (pixelMatches (image, selected.x, selected.y, tokenColour ("--text"))) << theme;
        // Pitch 61 is a black key: its row, left of the grid, in "--bg".
        const auto row61 = (int) editor.noteBounds (part, { 0, 1, 61, 100 }).getCentreY();
        EXPECT_TRUE (pixelMatches (image, 30, row61, tokenColour ("--bg"))) << theme;
        EXPECT_TRUE (corvane::testing::writePng (
            paintInTheme (lanes, theme),
            folder.getChildFile ("midi-" + juce::String (corvane::tokens::themeId (theme)) + ".png")));
    }
}
} // namespace
} // namespace mirelo::testing
