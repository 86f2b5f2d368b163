/*
 * Drives the arrange view's menus, toolbar actions and rename editor without showing a popup: a
 * test opens a menu, reads it back from `view.lastMenu`, and answers it by item id with `choose`.
 * The effect is then read from the project tree, the undo history, the view's selection or the
 * status lines. Several tests change the project between opening and answering, because a late
 * answer must not act on something that has moved or gone. Setting `editable` to false stands for
 * a recording in progress. Tests that change the tree call `refreshFromProject` before they use
 * row rectangles again.
 */
#include "app/views/arrange/DisabledMenuTooltipItem.h"
#include "app/views/arrange/tests/ArrangeEditFixture.h"
#include "design/app/AppHeader.h"

namespace mirelo::testing
{
namespace
{
using ArrangeMenus = ArrangeEditFixture;

// Built from the code point because a juce::String made from a plain char literal expects ASCII.
const auto ellipsis = juce::String::charToString (static_cast<juce::juce_wchar> (0x2026));

TEST_F (ArrangeMenus, TheTrackMenuListsItsEntriesAndActsOnlyOnTheTrackItWasOpenedFor)
{
    bool exported = false;
    view.onExportSongMidi = [&exported] { exported = true; };
    view.showTrackMenu (second, row (1).nameBox);
    // `texts` gives the top level alone. Add Automation Lane opens a submenu and takes no id in
    // this sequence, so Delete Track is 3 and Export is 4 although they are listed fourth and
    // fifth.
    EXPECT_EQ (texts (view.lastMenu->menu).joinIntoString ("|"),
               "Rename" + ellipsis + "|Open Piano Roll|Add Automation Lane|Delete Track|Export song as MIDI" +
                   ellipsis);
    // Keyed by item id, not by position, and entries inside submenus are included.
    auto found = entries (view.lastMenu->menu);
    EXPECT_FALSE (found[2].enabled) << "no pattern clip on the track";
    EXPECT_FALSE (found[2].custom);

    // The answer comes after the track moved: nothing happens; Export still works.
    doc().moveArrangeTrack (second, 0);
    // The menu was opened with the track at index 1 and it now sits at index 0, so Delete Track is
    // dropped and both tracks stay. Export does not concern a track, so it still runs.
    choose (3);
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).getNumChildren(), 2);
    choose (4);
    EXPECT_TRUE (exported);

    // Another project opened meanwhile.
    view.refreshFromProject();
    view.showTrackMenu (second, row (0).nameBox);
    // The pending answer refers to a track of the project that was just replaced. The new
    // project's single track must survive it, even though it has the same index.
    openNewProject();
    addTrack ("Other");
    choose (3);
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).getNumChildren(), 1);

    view.refreshFromProject();
    // A menu opened afresh on the current track does delete, which shows that the refusals above
    // come from the stale reference and not from the id.
    view.showTrackMenu (row (0).track, row (0).nameBox);
    choose (3);
    EXPECT_EQ (project().getChildWithName (ids::ARRANGEMENT).getNumChildren(), 0);
    EXPECT_EQ (history()[history().size() - 1], "Delete Arrange track");
}

TEST_F (ArrangeMenus, OpenPianoRollTakesOneOfFourForms)
{
    juce::StringArray opened;
    // Each request is logged as clip reference, pattern id and channel id, so "p1:p1:kick" means
    // that the clip's own reference and the pattern argument agree.
    view.onOpenPianoRoll = [&opened] (juce::ValueTree c, const juce::String& p, const juce::String& ch)
    { opened.add (c[ids::ref].toString() + ":" + p + ":" + ch); };
    // The tick in the menu follows this callback. It keeps answering "kick", so Kick stays ticked
    // later even after Snare has been opened.
    view.selectedChannelId = [] { return juce::String ("kick"); };

    view.showTrackMenu (first, row (0).nameBox);
    auto found = entries (view.lastMenu->menu);
    EXPECT_TRUE (found[2].enabled && found[2].ticked) << "one instrument, the current one";
    choose (2);
    EXPECT_EQ (opened.joinIntoString ("|"), "p1:p1:kick");

    doc().addChannel ("snare", "Snare", {}, 38, {});
    // A second part turns the plain entry into a choice of instruments, with ids counted up from
    // `pianoRollInstrumentBase` in part order: Kick at +0, Snare at +1.
    doc().findOrAddPart (pattern, "snare");
    view.showTrackMenu (first, row (0).nameBox);
    found = entries (view.lastMenu->menu);
    EXPECT_EQ (found[ArrangeView::pianoRollInstrumentBase].text, "Kick");
    EXPECT_TRUE (found[ArrangeView::pianoRollInstrumentBase].ticked);
    EXPECT_EQ (found[ArrangeView::pianoRollInstrumentBase + 1].text, "Snare");
    EXPECT_FALSE (found[ArrangeView::pianoRollInstrumentBase + 1].ticked);
    choose (ArrangeView::pianoRollInstrumentBase + 1);
    EXPECT_EQ (opened[1], "p1:p1:snare");

    // A pattern with no parts gives a disabled entry that still explains itself, unlike the track
    // without any pattern clip in the first test, whose entry has no custom component.
    doc().addPattern ("empty", "Empty", 3840, {});
    addPatternClip (second, "empty", 0, 960);
    view.refreshFromProject();
    view.showTrackMenu (second, row (1).nameBox);
    const auto none = entries (view.lastMenu->menu);
    ASSERT_TRUE (none.at (2).custom);
    juce::PopupMenu::MenuItemIterator it (view.lastMenu->menu);
    // The empty body is intended: the loop stops with the iterator resting on id 2, which the
    // assertion above has already found. The menu owns the component, so the raw pointer taken
    // next lasts as long as `lastMenu` keeps this menu.
    while (it.next() && it.getItem().itemID != 2)
    {
    }
    auto* item = dynamic_cast<DisabledMenuTooltipItem*> (it.getItem().customComponent.get());
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getText(), "Open Piano Roll");
    EXPECT_EQ (item->getTooltip(), "Pattern has no instruments");
    int width = 0, height = 0;
    item->getIdealSize (width, height);
    EXPECT_EQ (width, 190);
    EXPECT_EQ (height, 24);

    editable = false;
    view.showTrackMenu (first, row (0).nameBox);
    EXPECT_FALSE (entries (view.lastMenu->menu)[ArrangeView::pianoRollInstrumentBase].enabled);
    // The entry is disabled, yet its id is answered anyway, as when recording starts while the
    // menu is open. The action checks again, writes a status line and leaves `opened` at the two
    // earlier requests.
    choose (ArrangeView::pianoRollInstrumentBase);
    EXPECT_EQ (statusLines.joinIntoString ("|"), "Stop recording to change the piano-roll target.");
    EXPECT_EQ (opened.size(), 2);
}

TEST_F (ArrangeMenus, AddAutomationTicksExistingLanesAndAddsNewOnes)
{
    view.showAddAutomationMenu (first);
    auto found = entries (view.lastMenu->menu);
    EXPECT_EQ (found[ArrangeView::automationChoiceBase].text, "Volume");
    EXPECT_EQ (found[ArrangeView::automationChoiceBase + 1].text, "Pan");
    choose (ArrangeView::automationChoiceBase);
    // Choosing a parameter does more than add the lane: it selects the lane and its first point
    // and expands the track, all under one undo entry.
    const auto lane = view.selectedLane;
    ASSERT_TRUE (lane.hasType (ids::LANE));
    EXPECT_EQ (lane[ids::target].toString(), arrangeStripGainTarget (row (0).stripId));
    EXPECT_EQ (view.selectedPoint, 0);
    EXPECT_TRUE (view.expandedTracks.contains (row (0).stripId));
    EXPECT_EQ (view.getAutomationLanes().size(), 1u);
    EXPECT_EQ (history().joinIntoString ("|"), "Add automation lane");

    // The track menu offers the same choices under the same ids. A parameter that already has a
    // lane is ticked and disabled, so it can't be given a second one from here.
    view.showTrackMenu (first, row (0).nameBox);
    found = entries (view.lastMenu->menu);
    EXPECT_TRUE (found[ArrangeView::automationChoiceBase].ticked);
    EXPECT_FALSE (found[ArrangeView::automationChoiceBase].enabled);
    EXPECT_TRUE (found[ArrangeView::automationChoiceBase + 1].enabled);
    EXPECT_FALSE (found[ArrangeView::automationChoiceBase + 1].ticked);

    // Points the track at a mixer strip that does not exist. With no parameters to list, the menu
    // holds one disabled line instead of being empty.
    first.setProperty (ids::mixer, "missing", nullptr);
    view.showAddAutomationMenu (first);
    EXPECT_EQ (texts (view.lastMenu->menu).joinIntoString ("|"), "No automatable parameters");
    EXPECT_FALSE (entries (view.lastMenu->menu).begin()->second.enabled);
}

TEST_F (ArrangeMenus, LanesKeepOnePointAndTheirMenuTogglesAndDeletes)
{
    const auto lane = doc().addAutomationLane (arrangeStripGainTarget (row (0).stripId), "Volume", 0.0, {});
    // The lane now has two points, so index 1 may be deleted and the one left after that may not.
    doc().replaceLanePoints (lane, { { 960, -6.0 } }, "Add automation point");
    view.expandedTracks.add (row (0).stripId);
    view.refreshFromProject();
    view.selectedLane = lane;
    view.selectedPoint = 1;
    EXPECT_TRUE (view.canDeleteSelection());
    EXPECT_TRUE (view.deleteSelection());
    EXPECT_EQ (lane.getNumChildren(), 1);
    view.selectedPoint = 0;
    EXPECT_FALSE (view.canDeleteSelection());
    EXPECT_FALSE (view.deleteSelection());
    // A single message shows that asking `canDeleteSelection` is silent and that the successful
    // deletion reported nothing.
    EXPECT_EQ (statusLines.joinIntoString ("|"),
               "An automation lane must retain one point; delete the lane from its menu.");

    view.showAutomationLaneMenu (lane);
    EXPECT_EQ (texts (view.lastMenu->menu).joinIntoString ("|"), "Disable Automation|Delete Automation Lane");
    choose (1);
    EXPECT_FALSE (static_cast<bool> (lane[ids::enabled]));
    view.showAutomationLaneMenu (lane);
    EXPECT_EQ (texts (view.lastMenu->menu)[0], "Enable Automation");
    // The selected lane is the one being deleted, so the view must also let go of it; the tree
    // handle kept here is merely detached from its parent.
    choose (2);
    EXPECT_FALSE (lane.getParent().isValid());
    EXPECT_FALSE (view.selectedLane.isValid());
}

TEST_F (ArrangeMenus, TheClipMenuSlicesWhereItOpenedAndExplainsRefusals)
{
    // Tick 1500 is 60 past the grid line at 1440, so the cut falls at 1440. The right-hand piece
    // starts there and becomes the selection.
    view.showClipMenu (clip, 1500);
    EXPECT_EQ (texts (view.lastMenu->menu).joinIntoString ("|"),
               "Slice at Pointer|Duplicate as New Pattern|Bounce to playlist" + ellipsis +
                   "|Delete Clip|Export song as MIDI" + ellipsis);
    // Bounce is listed third but has id 4, so answers must go by id and not by place in the list.
    EXPECT_FALSE (entries (view.lastMenu->menu)[4].enabled) << "no bounce hook";
    choose (1);
    ASSERT_EQ (first.getNumChildren(), 2);
    EXPECT_EQ (static_cast<juce::int64> (first.getChild (1)[ids::start]), 1440)
        << "the grid line nearest the opening";
    EXPECT_EQ (view.selectedClip, first.getChild (1));

    // A clip repeating its pattern, and a cut at its very edge.
    const auto looped = addPatternClip (second, "p1", 0, 7680, true);
    view.refreshFromProject();
    EXPECT_FALSE (view.sliceClipAt (looped, 960));
    // After the first cut this clip runs from 960 to 1440, so 960 is its start and a cut there
    // would leave an empty piece.
    EXPECT_FALSE (view.sliceClipAt (clip, 960));
    EXPECT_EQ (
        statusLines.joinIntoString ("|"),
        "Slice needs a non-looping clip - resize it first.|Choose an interior snap point to slice the clip.");

    // The answer after the clip changed does nothing.
    view.showClipMenu (clip, 1200);
    // Moving the start is enough to make the open menu stale, so the delete it is answered with
    // leaves the clip in place.
    clip.setProperty (ids::start, 0, nullptr);
    choose (3);
    EXPECT_TRUE (clip.getParent().isValid());
}

TEST_F (ArrangeMenus, WhileRecordingMenuActionsAreRefused)
{
    // With the history emptied, any undo step found afterwards can come only from the actions
    // below.
    doc().getUndoManager().clearUndoHistory();
    editable = false;
    view.selectedClip = clip;
    // Each case calls the view's method directly instead of going through a menu, so the refusal
    // has to come from the action itself. The clip selected above serves both the delete and the
    // duplicate case.
    const Refusal cases[] = {
        { "delete clip", [&] { view.deleteSelection(); }, "Stop recording before deleting project items." },
        { "delete track", [&] { view.deleteTrack (second); },
          "Stop recording before deleting project items." },
        { "duplicate", [&] { view.duplicateSelectionAsPattern(); }, "Stop recording before editing clips." },
        { "slice", [&] { view.sliceClipAt (clip, 1440); }, "Stop recording before editing clips." },
        { "add lane",
          [&]
          {
              view.addAutomationLaneFor (
                  *ArrangeTrackRef::make (project(), controller.getGeneration(), first),
                  view.automationChoicesFor (first).front());
          },
          "Stop recording before editing automation." },
    };
    for (const auto& c : cases)
        expectRefused (c);
    EXPECT_FALSE (view.canDeleteSelection());
}

TEST_F (ArrangeMenus, DeletingATrackSelectsItsNeighbourAndDuplicateMakesANewPattern)
{
    const auto third = addTrack ("Keys");
    view.refreshFromProject();
    // `second` moves up into the deleted track's place and takes the selection. Once `third` is
    // gone as well, it is the one track left and stays selected.
    EXPECT_TRUE (view.deleteTrack (first));
    EXPECT_EQ (view.selectedTrack, second);
    EXPECT_TRUE (view.deleteTrack (third));
    EXPECT_EQ (view.selectedTrack, second);

    const auto kept = addPatternClip (second, "p1", 0, 960);
    view.refreshFromProject();
    view.selectItem (kept);
    EXPECT_TRUE (view.selectedClipIsPattern());
    // Duplicating adds a pattern as well as a clip: the new clip refers to the copy, so editing it
    // leaves "p1" alone.
    EXPECT_TRUE (view.duplicateSelectionAsPattern());
    EXPECT_NE (view.selectedClip, kept);
    EXPECT_NE (view.selectedClip[ids::ref].toString(), "p1");
    EXPECT_EQ (project().getChildWithName (ids::PATTERNS).getNumChildren(), 2);
}

TEST_F (ArrangeMenus, ATrackWithoutANameCanBeRenamed)
{
    first.removeProperty (ids::name, nullptr);
    view.refreshFromProject();
    view.startRename (first, row (0).nameBox);
    ASSERT_TRUE (nameEditor.isEditing());
    // The editor opens with the fallback label, while the name property stays absent until the
    // commit writes it.
    EXPECT_EQ (nameEditor.getText(), "Track");
    nameEditor.setText ("Percussion");
    nameEditor.commitIfEditing();
    EXPECT_EQ (first[ids::name].toString(), "Percussion");

    // A name changed elsewhere while the editor was open is not overwritten.
    view.startRename (second, row (1).nameBox);
    doc().rename (second, "Sub");
    nameEditor.setText ("Low");
    nameEditor.commitIfEditing();
    EXPECT_EQ (second[ids::name].toString(), "Sub");
}

TEST_F (ArrangeMenus, ToolbarActionsAndTheSnapMenu)
{
    std::vector<SnapDivision> chosen;
    view.onSnapDivisionChosen = [&chosen] (SnapDivision d) { chosen.push_back (d); };
    // Cleared first so that an empty `lastMenu` proves that no menu was opened by the next action.
    view.lastMenu.reset();
    view.handleToolbarAction ("Audio tools");
    EXPECT_FALSE (view.lastMenu.has_value()) << "no clip selected";
    view.handleToolbarAction ("Arrangement options");
    EXPECT_EQ (texts (view.lastMenu->menu).joinIntoString ("|"), "Bar|1/2|1/4|1/8|1/16|1/32|Off");
    // Ids follow the list from 1, Bar, to 7, Off. Both answers go to the same menu.
    choose (7);
    choose (1);
    ASSERT_EQ (chosen.size(), 2u);
    EXPECT_EQ (chosen[0], SnapDivision::Off);
    EXPECT_EQ (chosen[1], SnapDivision::Bar);

    view.selectedTrack = first;
    view.handleToolbarAction ("Automation");
    EXPECT_EQ (view.getAutomationPlaceholders().size(), 1u);
    view.selectItem (clip);
    view.handleToolbarAction ("Audio tools");
    EXPECT_EQ (texts (view.lastMenu->menu)[0], "Slice at Pointer");
    // Goes through the toolbar's own callback instead of `handleToolbarAction`, so it fails if the
    // view never connected the two.
    view.getToolbar().onAction ("Duplicate");
    EXPECT_EQ (project().getChildWithName (ids::PATTERNS).getNumChildren(), 2) << "the toolbar is wired";
}
} // namespace
} // namespace mirelo::testing
