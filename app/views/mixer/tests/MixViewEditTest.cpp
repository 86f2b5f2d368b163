/*
 * Drives a MixView the way a user would, through clicks, drops and menu results, and checks what
 * reaches the project tree, the undo history, the status lines and the selection. Each test starts
 * from a fresh fixture with a track "t1" holding one built-in gain and a bus "b1". Nodes added
 * straight to the tree are followed by a refresh before the view's slots are used. Refused edits
 * are proved by an unchanged tree or an undo history that stays empty after being cleared.
 */
#include "app/views/mixer/tests/MixViewFixture.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::click;

struct MixViewEdits : public MixViewFixture
{
    juce::ValueTree track, bus;

    MixViewEdits()
    {
        track = addStrip ("t1", "track");
        bus = addStrip ("b1", "bus");
        addInsertNode (track, "builtin:gain", "Gain");
        view.refresh();
    }

    // Matches on the strip alone and returns the first hit. A miss is recorded as a failure but
    // does not stop the test, so the front slot is returned to have something to refer to; that
    // needs at least one slot in the view.
    const MixView::InsertSlot& firstSlot (const juce::ValueTree& of)
    {
        for (const auto& slot : view.getInsertSlots())
            if (slot.strip == of)
                return slot;
        ADD_FAILURE();
        return view.getInsertSlots().front();
    }

    // Counts by type because a strip's children need not all be inserts.
    int insertCount (const juce::ValueTree& of)
    {
        int count = 0;
        for (const auto& child : of)
            count += child.hasType (ids::INSERT) ? 1 : 0;
        return count;
    }
};

// Runs each editing path with canEdit returning false. The whole document is compared as XML, so a
// change anywhere in it fails the case, including one made by the select call inside an action.
TEST_F (MixViewEdits, NothingEditsTheMixerWhileRecording)
{
    const auto sentence = "Stop recording before changing the mixer.";
    struct Case
    {
        const char* what;
        std::function<void (MixViewEdits&)> act;
    };
    const Case cases[] = {
        { "mute",
          [] (MixViewEdits& f)
          {
              f.select ("t1");
              click (f.view, f.record ("t1").muteButton.getCentre().toFloat());
          } },
        { "bypass", [] (MixViewEdits& f)
          { click (f.view, f.firstSlot (f.track).bypassBounds.getCentre().toFloat()); } },
        { "+ Bus", [] (MixViewEdits& f) { click (f.view, f.view.getAddBusButton().getCentre().toFloat()); } },
        { "add insert", [] (MixViewEdits& f) { f.view.applyAddInsertResult (f.track, {}, 1); } },
        { "insert menu",
          [] (MixViewEdits& f) { f.view.applyInsertResult (f.firstSlot (f.track).insert, 3); } },
        { "routing",
          [] (MixViewEdits& f) { f.view.applyOutputResult (f.track, juce::StringArray ("b1"), 1); } },
        { "sends menu",
          [] (MixViewEdits& f) { f.view.applySendsResult (f.track, {}, juce::StringArray ("b1"), 300); } },
        { "send knob",
          [] (MixViewEdits& f)
          {
              f.select ("t1");
              click (f.view, f.record ("t1").sendKnobA.getCentre().toFloat());
          } },
    };
    for (const auto& c : cases)
    {
        view.canEdit = [] { return false; };
        const auto before = doc().getTree().toXmlString();
        // Cleared for each case, so the sentence found afterwards must come from that case and not
        // from an earlier one.
        statusLines.clear();
        c.act (*this);
        EXPECT_EQ (doc().getTree().toXmlString(), before) << c.what;
        EXPECT_TRUE (statusLines.contains (sentence)) << c.what;
    }
    // The same edits go through once recording stops.
    view.canEdit = [] { return true; };
    // Repeats the mute click with editing allowed. This shows that the click does hit a working
    // button, so the refusal above was not merely a miss.
    select ("t1");
    click (view, record ("t1").muteButton.getCentre().toFloat());
    EXPECT_TRUE ((bool) track[ids::mute]);
}

// Drops a listed effect twice: once with room, once with the rack full. The use callback must fire
// for the first alone, so its count stays at 1.
TEST_F (MixViewEdits, AFullRackRefusesADroppedEffectAndDoesNotCountItUsed)
{
    PluginHost host;
    juce::PluginDescription effect;
    effect.pluginFormatName = "VST3";
    effect.name = "Plate";
    effect.fileOrIdentifier = "/plugins/Plate.vst3";
    effect.uniqueId = 0x1234;
    host.getKnownPlugins().addType (effect);
    view.pluginHost = &host;
    juce::StringArray used;
    view.onLibraryItemUsed = [&used] (juce::String id) { used.add (id); };

    juce::Component source;
    const auto drop = [&] (const juce::String& stripId)
    {
        // The strip is chosen by the drop position, here the centre of its bounds; the description
        // carries the plug-in's identifier after the "library:effect:" prefix.
        view.itemDropped ({ "library:effect:" + effect.createIdentifierString(), &source,
                            record (stripId).bounds.getCentre() });
    };

    drop ("t1");
    EXPECT_EQ (insertCount (track), 2);
    EXPECT_EQ (used.size(), 1);

    // Fills the rack directly in the tree rather than by drops, which leaves the use count alone.
    while (insertCount (track) < MixView::maxInserts)
        addInsertNode (track, "builtin:gain");
    view.refresh();
    statusLines.clear();
    drop ("t1");
    EXPECT_EQ (insertCount (track), MixView::maxInserts);
    EXPECT_EQ (used.size(), 1);
    EXPECT_EQ (statusLines, juce::StringArray ("That track already has the most effects it can hold."));

    // The bus still has room, so the refusal can only concern the unknown plug-in. The status
    // lines were not cleared, which is why this message is at index 1, after the full-rack one.
    view.itemDropped ({ "library:effect:VST3-Missing-0-0", &source, record ("b1").bounds.getCentre() });
    EXPECT_EQ (statusLines[1], "That effect is not in the plugin list. Rescan plugins and try again.");
}

// Menus may be answered late. Their results are kept here and delivered after the project has been
// replaced, when they must not edit anything.
TEST_F (MixViewEdits, MenuResultsForAnotherProjectDoNothing)
{
    const auto slot = firstSlot (track);
    view.showInsertMenu (slot.insert);
    ASSERT_TRUE (view.lastMenu.has_value());
    // Copied because showing the output menu puts another menu into lastMenu.
    auto insertMenu = *view.lastMenu;
    view.showOutputMenu (track);
    auto outputMenu = *view.lastMenu;

    openNewProject();
    view.refresh();
    // With the history emptied, canUndo turning true would reveal an undoable edit made by either
    // result.
    doc().getUndoManager().clearUndoHistory();
    insertMenu.onResult (1);
    outputMenu.onResult (1);
    EXPECT_FALSE (doc().getUndoManager().canUndo());

    // A node that left the document is refused as well, even without a new project.
    auto bus2 = addStrip ("b2", "bus");
    addInsertNode (bus2, "builtin:gain");
    view.refresh();
    // A ValueTree is a shared handle, so this copy keeps the node alive after it is removed from
    // the bus. Removing it without an undo manager keeps the removal itself out of the history.
    const auto stale = firstSlot (bus2).insert;
    bus2.removeChild (stale, nullptr);
    doc().getUndoManager().clearUndoHistory();
    view.applyInsertResult (stale, 1);
    EXPECT_FALSE (doc().getUndoManager().canUndo());
}

TEST_F (MixViewEdits, RenamingAStripWithoutANameNamesIt)
{
    track.removeProperty (ids::name, nullptr);
    view.refresh();
    juce::String shown;
    std::function<void (const juce::String&)> commit;
    // Stands in for the text editor: it keeps the offered text and the commit function, so the
    // test decides when the edit ends and what may happen before that.
    view.beginNameEditing = [&] (juce::Rectangle<int>, const juce::String& text, auto apply)
    {
        shown = text;
        commit = std::move (apply);
    };
    struct Case
    {
        const char* typed;
        bool named;
    };
    // Leaving "Track" as it was keeps the strip unnamed; a new text names it.
    const Case cases[] = { { "Track", false }, { "Lead", true } };
    // The order of the cases matters. "Track" must come first, as the strip has to be still
    // unnamed when the second case expects the default text again.
    for (const auto& c : cases)
    {
        view.startRename (track, false);
        EXPECT_EQ (shown, "Track");
        commit (c.typed);
        EXPECT_EQ (track.hasProperty (ids::name), c.named) << c.typed;
    }
    EXPECT_EQ (track[ids::name].toString(), "Lead");

    // Renamed elsewhere while the editor was open: the edit is dropped.
    view.startRename (track, false);
    track.setProperty (ids::name, "Other", nullptr);
    commit ("Mine");
    EXPECT_EQ (track[ids::name].toString(), "Other");
}

// Tries the deletion first while editing is refused, which must report once and leave the bus,
// then with permission. The last check shows that deleteBus turns down a strip that is not a bus.
TEST_F (MixViewEdits, DeletingABusSelectsItsNeighbour)
{
    select ("b1");
    EXPECT_TRUE (view.canDeleteSelectedBus());
    view.canEdit = [] { return false; };
    int refused = 0;
    view.onEditRefused = [&refused] { ++refused; };
    EXPECT_FALSE (view.deleteSelectedBus());
    EXPECT_EQ (refused, 1);
    // An empty canEdit counts as permission, as the deletion that follows shows.
    view.canEdit = nullptr;

    // MIXER holds the master, t1, b1: b1 is the last child, so t1 is selected.
    EXPECT_TRUE (view.deleteSelectedBus());
    EXPECT_FALSE (strip ("b1").isValid());
    EXPECT_EQ (view.getSelectedStripId(), "t1");
    EXPECT_FALSE (view.deleteBus (track));
}

// Sends several results to one menu: 4 moves the insert up, 5 moves it down and 1 toggles its
// bypass. The menu stays tied to its insert, so the last result still reaches it after the move.
TEST_F (MixViewEdits, InsertMenuMovesBypassesAndOpensEditors)
{
    addInsertNode (track, "VST3-Plate-1-2", "Plate");
    view.refresh();
    const auto first = firstSlot (track).insert;
    view.showInsertMenu (first);
    doc().getUndoManager().clearUndoHistory();
    view.lastMenu->onResult (4); // the first insert cannot move up
    EXPECT_FALSE (doc().getUndoManager().canUndo());
    view.lastMenu->onResult (5);
    EXPECT_EQ (track.indexOf (first), track.getNumChildren() - 1);
    view.lastMenu->onResult (1);
    EXPECT_TRUE ((bool) first[ids::bypassed]);

    // A left click on a plug-in insert opens its editor; on a built-in one, the menu.
    juce::Array<juce::ValueTree> shown;
    view.onShowInsertEditor = [&shown] (juce::ValueTree insert) { shown.add (insert); };
    // Finds the plug-in's slot by its uid instead of by index, since the move above changed the
    // order of the inserts.
    for (const auto& slot : view.getInsertSlots())
        if (slot.strip == track && slot.insert.isValid() &&
            slot.insert[ids::uid].toString().startsWith ("VST3-"))
            click (view, slot.slotBounds.getCentre().toFloat().translated (10, 0));
    // Stops the test here if the count is wrong, because the next line reads the first element.
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0][ids::name].toString(), "Plate");
}
} // namespace
} // namespace mirelo::testing
