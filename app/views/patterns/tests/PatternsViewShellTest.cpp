/*
 * Drives a patterns view through synthetic clicks, mouse moves, key presses and menu answers, then
 * checks what changed in the selection, the embedded piano editors, the project tree and the undo
 * names. The tests share one fixture, which fills pattern p1 with three rows, connects counters to
 * the view's callbacks and paints once so that the button rectangles exist. Several tests swap
 * canEdit for a function returning false, to show that a refused action leaves the state alone.
 * Menus are built and answered by direct calls, so none has to open on screen.
 */
#include "app/views/common/InlineNameEditor.h"
#include "app/views/patterns/AppPatternClipPanel.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Palette.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
namespace gui = corvane::testing;

/** The menu's items as "id text", with " *" when ticked. */
juce::StringArray itemLines (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    // The iterator stays on the top level of the menu, so the entries of a submenu would not show
    // up in these lines.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        lines.add (juce::String (it.getItem().itemID) + " " + it.getItem().text +
                   (it.getItem().isTicked ? " *" : ""));
    return lines;
}

/** A drawing-shell rack with three instruments, the last an audio row. */
struct PatternsViewShell : public PatternsViewFixture
{
    juce::ValueTree pattern, a, b, audio;
    int refusals = 0, typingChanges = 0;

    // The order matters: the rows and the audio flag go into the tree first, then the view gets
    // its mode and size, and refreshFromProject reads it all before the paint. The audio flag is
    // set with a null undo manager, so it adds no undo step that lastTransaction could pick up.
    PatternsViewShell()
    {
        pattern = addPattern ("p1", 7680);
        a = addInstrument (pattern, "ch-a");
        b = addInstrument (pattern, "ch-b");
        audio = addInstrument (pattern, "ch-c");
        audio.setProperty (ids::corvaneRackView, "audio", nullptr);
        view.onEditRefused = [this] { ++refusals; };
        view.onTypingTargetChanged = [this] { ++typingChanges; };
        view.drawingShell = true;
        view.setSize (1400, 800);
        view.refreshFromProject();
        // Painting records the target selector's buttons.
        gui::paintInTheme (view, 1);
    }

    // Looks the row up afresh on each call; use it again after an edit instead of holding on to
    // the reference, because an edit can rebuild the rows.
    const PatternsView::InstrumentRow& row (int i) { return view.getRows()[(size_t) i]; }
    // Gives the last name in the list, or an empty string when nothing has been recorded, so a
    // comparison fails cleanly instead of indexing at -1.
    juce::String lastTransaction()
    {
        const auto names = gui::undoTransactionNames (doc().getUndoManager());
        return names.isEmpty() ? juce::String() : names[names.size() - 1];
    }
};

TEST_F (PatternsViewShell, TheEmbeddedEditorsFollowTheSelectedInstrument)
{
    EXPECT_TRUE (view.getPianoRoll().isVisible());
    EXPECT_TRUE (view.getPianoTabs().isVisible());
    EXPECT_FALSE (view.getPianoRoll().hasValidTarget());

    ASSERT_TRUE (view.selectPatternInstrument ("p1", "ch-b"));
    EXPECT_EQ (view.getPianoRoll().getTargetPatternId(), "p1");
    EXPECT_EQ (view.getPianoRoll().getTargetChannelId(), "ch-b");
    // The bands are stacked inside a 1 px border: the tabs take 36 to 72 px below the top, and
    // beneath them the clip panel takes the left 152 px and the roll the rest. With an inner width
    // of 1000 the roll would be 848 wide.
    const auto inner = view.pianoRollArea.reduced (1);
    EXPECT_EQ (view.getPianoTabs().getBounds(),
               juce::Rectangle<int> (inner.getX(), inner.getY() + 36, inner.getWidth(), 36));
    EXPECT_EQ (view.getClipPanel().getBounds(),
               juce::Rectangle<int> (inner.getX(), inner.getY() + 72, 152, inner.getHeight() - 72));
    EXPECT_EQ (view.getPianoRoll().getBounds(),
               juce::Rectangle<int> (inner.getX() + 152, inner.getY() + 72, inner.getWidth() - 152,
                                     inner.getHeight() - 72));

    // An audio row has no notes to edit.
    ASSERT_TRUE (view.selectPatternInstrument ("p1", "ch-c"));
    // Selecting the audio row succeeds, yet it leaves the roll without a target, so a successful
    // selection does not imply that notes can be edited.
    EXPECT_FALSE (view.getPianoRoll().hasValidTarget());

    // The mode is read again on refresh, so the flag has to change before refreshFromProject for
    // the editors to disappear.
    view.drawingShell = false;
    view.refreshFromProject();
    EXPECT_FALSE (view.getPianoRoll().isVisible());
    EXPECT_FALSE (view.getClipPanel().isVisible());
}

TEST_F (PatternsViewShell, TheTargetSelectorStepsThroughThePatternsInstruments)
{
    // The rectangle is filled in by painting; if it were empty, the clicks below would land on a
    // meaningless point.
    ASSERT_FALSE (view.previousButton.isEmpty());
    struct Case
    {
        bool next;
        const char* expected;
    };
    // Nothing selected counts as the first; the arrows wrap.
    const Case cases[] = {
        { false, "ch-c" }, { true, "ch-a" }, { true, "ch-b" }, { false, "ch-a" }, { false, "ch-c" }
    };
    for (const auto& c : cases)
    {
        gui::click (view, (c.next ? view.nextButton : view.previousButton).getCentre().toFloat());
        EXPECT_EQ (view.selectedChannelId, c.expected);
    }
    // A step from ch-c would wrap to ch-a, so finding ch-c still selected shows that the click was
    // turned down, and it is reported once.
    view.canEdit = [] { return false; };
    gui::click (view, view.nextButton.getCentre().toFloat());
    EXPECT_EQ (view.selectedChannelId, "ch-c");
    EXPECT_EQ (refusals, 1);
}

TEST_F (PatternsViewShell, TheClipTabListSelectsAnInstrumentUnlessRecording)
{
    a.setProperty (ids::name, "Kick", nullptr);
    view.selectPatternInstrument ("p1", "ch-b");
    // Item ids are the row position plus one, since JUCE reports 0 for a menu closed without a
    // choice. The tick marks the selected ch-b.
    EXPECT_EQ (itemLines (view.buildClipTabList()), juce::StringArray ({ "1 Kick", "2 CH-B *", "3 CH-C" }));
    view.handleClipTabList (1, {});
    EXPECT_EQ (view.selectedChannelId, "ch-a");
    EXPECT_TRUE (view.getPianoRoll().hasValidTarget());
    view.canEdit = [] { return false; };
    // Id 3 stands for ch-c, so the selection staying on ch-a comes from the refusal and not from
    // choosing the same row.
    view.handleClipTabList (3, {});
    EXPECT_EQ (view.selectedChannelId, "ch-a");
    EXPECT_EQ (refusals, 1);
}

TEST_F (PatternsViewShell, TheRouteMenuSetsTheMixerStripWhileItsContextHolds)
{
    juce::ValueTree bus (ids::MIXTRACK);
    bus.setProperty (ids::id, "bus-1", nullptr);
    bus.setProperty (ids::name, "Drum Bus", nullptr);
    // The strip is added straight to the mixer node without undo, so the route change below is the
    // newest named transaction.
    doc().getTree().getChildWithName (ids::MIXER).appendChild (bus, nullptr);
    view.refreshFromProject();

    juce::StringArray stripIds;
    const auto lines = itemLines (view.buildRouteMenu (a, stripIds));
    // stripIds runs parallel to the menu lines: the item with id k stands for stripIds[k - 1].
    // Equal sizes are a precondition for the lookups that follow.
    ASSERT_EQ (stripIds.size(), lines.size());
    const auto k = stripIds.indexOf ("bus-1") + 1;
    ASSERT_GT (k, 0);
    EXPECT_EQ (lines[k - 1], juce::String (k) + " Drum Bus");

    auto context = view.menuContextFor (a);
    // The answer is resolved through the ids stored in the context, so they must be the ones
    // filled in while this menu was built.
    context.ids = stripIds;
    view.handleRouteMenu (k, context);
    EXPECT_EQ (a[ids::mixer].toString(), "bus-1");
    EXPECT_EQ (lastTransaction(), "Set instrument route");
    EXPECT_EQ (view.getRows()[0].routeLabel, "Drum Bus");
    EXPECT_TRUE (itemLines (view.buildRouteMenu (a, stripIds)).contains (juce::String (k) + " Drum Bus *"));

    // Refused or stale answers change nothing and say nothing.
    view.canEdit = [] { return false; };
    view.handleRouteMenu (1, context);
    view.canEdit = nullptr;
    // An id far past the end of the list must be ignored and not used as an index.
    view.handleRouteMenu (k + 50, context);
    // The context still names bus-1 for item k, but the strip itself has gone from the mixer.
    bus.getParent().removeChild (bus, nullptr);
    view.handleRouteMenu (k, context);
    EXPECT_EQ (a[ids::mixer].toString(), "bus-1");
    EXPECT_EQ (refusals, 0);
}

TEST_F (PatternsViewShell, RowButtonsOpenThePianoRollAndDeleteAtOnce)
{
    juce::StringArray opened;
    view.onOpenPianoRoll = [&] (juce::String p, juce::String ch) { opened.add (p + "/" + ch); };
    gui::click (view, row (1).pianoRollButton.getCentre().toFloat());
    EXPECT_EQ (opened, juce::StringArray ("p1/ch-b"));
    // No confirmation comes between the click and the edit: three rows become two straight away,
    // and ch-b moves up to index 0.
    gui::click (view, row (0).deleteButton.getCentre().toFloat());
    EXPECT_EQ (view.getRows().size(), 2u);
    EXPECT_EQ (row (0).channelId, "ch-b");
    EXPECT_EQ (lastTransaction(), "Delete instrument");
}

TEST_F (PatternsViewShell, RowsRunningOnUnderThePianoSectionTakeNoClicks)
{
    // Eight more rows make eleven, enough to push some of them beneath the piano area.
    for (int i = 0; i < 8; ++i)
        addInstrument (pattern, "ch-x" + juce::String (i));
    juce::Point<int> hidden;
    int hiddenRow = -1;
    for (const auto& cell : view.getStepCells())
        if (cell.step == 0 && view.pianoRollArea.contains (cell.bounds.getCentre()))
        {
            hidden = cell.bounds.getCentre();
            hiddenRow = cell.row;
            break;
        }
    // Without a covered row the clicks below would prove nothing, so the test stops here if the
    // layout has none.
    ASSERT_GE (hiddenRow, 0);
    // Comparing the whole tree as XML catches an edit anywhere in the project, not just in the
    // clicked step.
    const auto before = doc().getTree().toXmlString();
    gui::click (view, hidden.toFloat());
    // A header point is tried as well as a step cell, because a click on a header could change the
    // selection without touching the tree.
    gui::click (view, row (hiddenRow).header.getTopLeft().translated (120, 8).toFloat());
    EXPECT_EQ (doc().getTree().toXmlString(), before);
    EXPECT_TRUE (view.selectedChannelId.isEmpty());
    // The same cell on a shown row toggles.
    gui::click (view, view.getStepCells().front().bounds.getCentre().toFloat());
    EXPECT_NE (doc().getTree().toXmlString(), before);
}

TEST_F (PatternsViewShell, CursorsTellWhatAPointWouldDo)
{
    struct Case
    {
        juce::Point<int> at;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // Turning ch-a into a plugin is what separates the two icon cases below: row 0's icon shows
    // the hand, while row 1's keeps the normal cursor.
    auto plugin = a.getChildWithName (ids::INSTRUMENT);
    plugin.setProperty (ids::kind, "plugin", nullptr);
    const Case cases[] = {
        { row (0).muteButton.getCentre(), juce::MouseCursor::PointingHandCursor },
        { row (1).deleteButton.getCentre(), juce::MouseCursor::PointingHandCursor },
        { row (0).levelControl.getCentre(), juce::MouseCursor::UpDownResizeCursor },
        { view.getStepCells().front().bounds.getCentre(), juce::MouseCursor::UpDownResizeCursor },
        { { row (0).header.getCentreX(), row (0).header.getBottom() - 1 },
          juce::MouseCursor::UpDownResizeCursor },
        { row (0).icon.getCentre(), juce::MouseCursor::PointingHandCursor },
        { row (1).icon.getCentre(), juce::MouseCursor::NormalCursor },
        { view.addInstrumentButton.getCentre(), juce::MouseCursor::PointingHandCursor },
        { { 5, 5 }, juce::MouseCursor::NormalCursor },
    };
    for (const auto& c : cases)
    {
        gui::mouseMove (view, c.at.toFloat());
        // The point is added to the failure message, since the loop would otherwise not tell which
        // case broke.
        EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor (c.cursor)) << c.at.toString();
    }
}

TEST_F (PatternsViewShell, EscapeDeselectsAndF2RenamesTheFocusedItem)
{
    view.selectPatternInstrument ("p1", "ch-a");
    // Making the selection may already have raised the counter, so it restarts here and the check
    // below counts Escape alone.
    typingChanges = 0;
    view.canEdit = [] { return false; };
    // A refused Escape still returns true: the key is used up although the selection stays.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (view.selectedChannelId, "ch-a");
    EXPECT_EQ (refusals, 1);
    view.canEdit = nullptr;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (view.selectedChannelId.isEmpty());
    EXPECT_FALSE (view.getPianoRoll().hasValidTarget());
    EXPECT_EQ (typingChanges, 1);
    // With nothing left to deselect the key is not consumed, so JUCE can offer it to a parent
    // component.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    InlineNameEditor editor;
    view.nameEditor = &editor;
    // F2 works from the focused item and not from the selection, which the Escape above has just
    // cleared.
    view.focusedItem = a;
    view.focusedSurface = 2;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::F2Key)));
    ASSERT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getText(), "CH-A");
    // The editor sits over the name label, 3 px down and 12 px high, so it covers the text it
    // replaces.
    EXPECT_EQ (editor.getBounds(), row (0).nameLabel.withTrimmedTop (3).withHeight (12));
    editor.finishEditing (true, "Kick");
    EXPECT_EQ (a[ids::name].toString(), "Kick");
    EXPECT_FALSE (view.keyPressed (juce::KeyPress ('x')));
}
} // namespace
} // namespace mirelo::testing
