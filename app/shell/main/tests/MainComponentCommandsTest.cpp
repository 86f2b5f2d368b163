/*
 * These tests drive the main component of the shell through its command ids and check the effect
 * on the document, the engine, the views, the status line and the recorded dialogs. Each test
 * starts from a default project that the fixture fills in, then calls perform, whose result says
 * whether the command was taken. A refused command can still return true: its reason then appears
 * as a status message. Many commands first settle or cancel an open rename, so the fixture can
 * open the shared name editor and collect what gets committed. Recording state is set through
 * MainComponentTestAccess and must be reset before steps that expect an idle shell.
 */
#include "app/library/settings/AppearanceSettings.h"
#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"

namespace mirelo::testing
{
namespace
{
// Fixture for the command tests. The collected names and the rename callback belong to it, so a
// rename may stay open for as long as the test body runs.
struct MainCommands : public MainComponentFixture
{
    MainCommands()
    {
        // The project is filled after the views exist, so Patterns and Mix are refreshed by hand
        // to show it. Arrange is refreshed only in the test that needs it.
        controller().populateDefaultProject();
        main->getPatternsView()->refreshFromProject();
        main->getMixView()->refresh();
    }

    // Looks up the first pattern anew on each call. A ValueTree is a handle to shared data, so
    // properties read from it show the document's present state, including after undo and redo.
    juce::ValueTree pattern() { return tree().getChildWithName (ids::PATTERNS).getChild (0); }

    /** Opens the shared rename editor over the patterns view; the committed names land in
        committed. */
    void beginRename (const juce::String& typed)
    {
        main->getNameEditor().beginEditing (*main->getPatternsView(), "Pattern 1", { 0, 0, 120, 20 },
                                            [this] (const juce::String& name) { committed.add (name); });
        // The text is replaced without a change message and the editor stays open. Nothing reaches
        // committed until a command, or the test itself, ends the rename.
        main->getNameEditor().setText (typed, juce::dontSendNotification);
    }

    /** The playhead at a tick of the default tempo (120 BPM, 960 PPQ) and 48 kHz. */
    void playheadAtTick (juce::int64 tick)
    {
        main->getEngine().deviceSampleRate = 48000.0;
        // At 120 BPM two quarters pass per second, so 1920 ticks make 48000 samples, or 25 samples
        // per tick: tick 5000 lands on sample 125000. Multiplying before dividing in 64 bits keeps
        // the integer result exact.
        main->getEngine().playheadSample.store (tick * 48000 / (960 * 2));
    }

    // Names committed by renames, in order. A cancelled rename adds nothing, which is how the
    // tests tell the two endings apart.
    juce::StringArray committed;
};

TEST_F (MainCommands, UnknownIdsAndShellOperationsNotYetCarriedOutReturnFalse)
{
    // Two ids outside the known commands and one known id that is not carried out here. All must
    // return false without opening a box or a chooser.
    const int rows[] = { 0x1FFF, commands::last + 1, commands::floatPianoRoll };
    for (const auto id : rows)
        EXPECT_FALSE (perform (id)) << juce::String::toHexString (id);
    EXPECT_TRUE (dialogs->boxes.empty());
    EXPECT_TRUE (dialogs->choosers.empty());
}

TEST_F (MainCommands, FileCommandsOpenTheirFlowsOneAtATime)
{
    struct Case
    {
        int id;
        const char* chooserTitle; // empty: the flow opens a window of its own first
    };
    const Case cases[] = { { commands::importDawProject, "Import DAWproject" },
                           { commands::exportDawProject, "Export DAWproject" },
                           { commands::importMidi, "Import MIDI" } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (perform (c.id));
        // Checked with ASSERT because the next line indexes the first request, which would be out
        // of range if no chooser had opened.
        ASSERT_EQ (dialogs->requests.size(), 1u) << c.chooserTitle;
        EXPECT_EQ (dialogs->requests[0].title, c.chooserTitle);
        // While the flow is open no other file flow starts.
        for (const auto other : { commands::importDawProject, commands::importMidi, commands::exportMidi,
                                  commands::exportAudio, commands::exportDawProject })
            perform (other);
        EXPECT_EQ (dialogs->requests.size(), 1u);
        // Audio export opens an options window rather than a chooser, so the request count alone
        // would not show that it had started.
        EXPECT_EQ (main->getAudioExportFlow().getOptionsWindow(), nullptr);
        // Choosing no file stands for a cancelled chooser. It has to release the running-job flag,
        // or the next row would be refused as well.
        dialogs->choose ({});
        dialogs->requests.clear();
        EXPECT_FALSE (main->getFlowHost().fileJobRunning);
    }

    // Tested last and outside the table because this flow opens a dialog of its own and the test
    // leaves it open, with the job flag still set.
    EXPECT_TRUE (perform (commands::exportMidi));
    EXPECT_NE (main->getMidiFileFlows().getExportDialog(), nullptr);
    EXPECT_TRUE (main->getFlowHost().fileJobRunning);
}

TEST_F (MainCommands, DroppedMidiFilesAreTakenOnlyWhenIdle)
{
    // A mixed drop: the text file is skipped, the extension matches in any letter case, and the
    // first MIDI file is the one that is read, hence song.MID in the status below.
    const juce::StringArray drop { "/tmp/notes.txt", "/tmp/song.MID", "/tmp/other.mid" };
    EXPECT_FALSE (main->isInterestedInFileDrag ({ "/tmp/notes.txt" }));
    EXPECT_TRUE (main->isInterestedInFileDrag (drop));
    // An armed recording refuses the same files that were welcome a moment ago. It is disarmed
    // again before the drop, which needs an idle shell.
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
    EXPECT_FALSE (main->isInterestedInFileDrag (drop));
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    main->filesDropped (drop, 0, 0);
    EXPECT_EQ (main->getStatusMessage(), "Reading MIDI: song.MID");
    EXPECT_TRUE (main->getFlowHost().fileJobRunning);
    EXPECT_FALSE (main->isInterestedInFileDrag (drop));
    // The read finishes through the message loop, so messages are pumped until the job flag falls.
    // The test never creates the dropped file and expects the import to end in a single error box.
    ASSERT_TRUE (runMessagesUntil ([this] { return !main->getFlowHost().fileJobRunning; }));
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (dialogs->boxes[0].title, "MIDI import failed");
}

TEST_F (MainCommands, TransportRowsDriveTheEngineAndTheTopBar)
{
    auto& engine = main->getEngine();
    auto& bar = main->getTopBar();

    EXPECT_TRUE (perform (commands::playPause));
    EXPECT_TRUE (engine.playing.load());
    EXPECT_TRUE (bar.transportButton (1).isOn()) << "the play button lights";

    // A position other than zero, so that the jump back to the start is visible in the check after
    // the rewind.
    engine.playheadSample.store (96000);
    EXPECT_TRUE (perform (commands::rewind));
    EXPECT_EQ (engine.playheadSample.load(), 0);
    EXPECT_TRUE (engine.playing.load()) << "rewind keeps playing";

    // The rewind left the playhead at zero, so it is moved away again. Otherwise a pause that
    // wrongly returned to the start would go unnoticed.
    engine.playheadSample.store (96000);
    EXPECT_TRUE (perform (commands::playPause));
    EXPECT_FALSE (engine.playing.load());
    EXPECT_FALSE (bar.transportButton (1).isOn());
    EXPECT_EQ (engine.playheadSample.load(), 96000) << "pausing keeps the position";

    EXPECT_TRUE (perform (commands::playPause));
    // Stop differs from pause in that it also returns the playhead to zero; the pause above left
    // it at 96000.
    EXPECT_TRUE (perform (commands::stop));
    EXPECT_FALSE (engine.playing.load());
    EXPECT_EQ (engine.playheadSample.load(), 0);

    // The starting state is read rather than assumed, so the test holds whichever way the
    // metronome is set. Two toggles must bring it back.
    const bool click = engine.metronomeEnabled.load();
    EXPECT_TRUE (perform (commands::metronome));
    EXPECT_NE (engine.metronomeEnabled.load(), click);
    EXPECT_EQ (bar.clickChip().isOn(), !click);
    EXPECT_TRUE (perform (commands::metronome));
    EXPECT_EQ (engine.metronomeEnabled.load(), click);
}

TEST_F (MainCommands, LoopMakesTheBarAtThePlayheadOnceAndKeepsIt)
{
    // A bar of four quarters has 3840 ticks. Tick 5000 lies in the second bar, so the first loop
    // region becomes 3840 to 7680.
    playheadAtTick (5000);
    EXPECT_TRUE (perform (commands::loop));
    EXPECT_TRUE (main->isLoopEnabled());
    EXPECT_TRUE (main->getTopBar().transportButton (4).isOn());
    // The region is optional, and dereferencing an empty one is undefined, so the test stops here
    // if none was made.
    ASSERT_TRUE (main->loopRegion().has_value());
    EXPECT_EQ (*main->loopRegion(), std::make_pair (juce::int64 (3840), juce::int64 (7680)));

    EXPECT_TRUE (perform (commands::loop));
    EXPECT_FALSE (main->isLoopEnabled());
    // Tick 20000 is in the bar from 19200 to 23040. Switching the loop on again must still give
    // the old region, since a bar is made only when no region exists yet.
    playheadAtTick (20000);
    EXPECT_TRUE (perform (commands::loop));
    EXPECT_EQ (*main->loopRegion(), std::make_pair (juce::int64 (3840), juce::int64 (7680)));
}

TEST_F (MainCommands, LoopRefusals)
{
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::AUDIO);
    // A refused command returns true because it was handled. The refusal shows only in the
    // unchanged loop state and the status message.
    EXPECT_TRUE (perform (commands::loop));
    EXPECT_FALSE (main->isLoopEnabled());
    EXPECT_EQ (main->getStatusMessage(), "Disarm AUDIO recording before enabling Loop.");
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    // PAT mode needs a selected pattern, so one is selected before the toggle; without it the mode
    // would stay SONG and the second refusal could not be reached.
    main->getPatternsView()->selectPattern ("pat-1");
    EXPECT_TRUE (perform (commands::togglePlaybackMode));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::PAT);
    EXPECT_TRUE (perform (commands::loop));
    EXPECT_FALSE (main->isLoopEnabled());
    EXPECT_EQ (main->getStatusMessage(), "PAT loops by definition.");
}

TEST_F (MainCommands, PatSongToggleStoresTheModeOrSaysWhyNot)
{
    // With the selection emptied, the toggle has no pattern to play and the mode has to stay SONG.
    main->getPatternsView()->selectedPatternId = {};
    EXPECT_TRUE (perform (commands::togglePlaybackMode));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (main->getStatusMessage(), "Select a pattern before enabling PAT mode.");

    main->getPatternsView()->selectPattern ("pat-1");
    // The pattern is selected by now, so recording is the only reason left to refuse. Arming SCORE
    // is enough; playback need not run.
    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
    EXPECT_TRUE (perform (commands::togglePlaybackMode));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (main->getStatusMessage(), "Stop recording before switching PAT / SONG mode.");
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    EXPECT_TRUE (perform (commands::togglePlaybackMode));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::PAT);
    // The mode is also written to the project's app extensions as the text pattern or song, so
    // those two words are part of the saved data.
    EXPECT_EQ (doc().readAppExtensions ("playbackMode").toString(), "pattern");
    EXPECT_TRUE (perform (commands::togglePlaybackMode));
    EXPECT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    EXPECT_EQ (doc().readAppExtensions ("playbackMode").toString(), "song");
}

TEST_F (MainCommands, ViewRowsDockTheirView)
{
    struct Case
    {
        int id;
        View view;
    };
    const Case cases[] = { { commands::showMix, View::Mix },
                           { commands::showArrange, View::Arrange },
                           { commands::showPatterns, View::Patterns } };
    for (const auto& c : cases)
    {
        committed.clear();
        // A rename is opened for each row so that the switch of view has something to settle. The
        // list is cleared first, so one name means exactly one commit.
        beginRename ("Named");
        EXPECT_TRUE (perform (c.id));
        EXPECT_EQ (committed, juce::StringArray ("Named")) << "the rename is settled first";
        EXPECT_EQ (main->getDockedView(), c.view);
        EXPECT_EQ (main->getActiveView(), c.view);
        EXPECT_TRUE (main->getView (c.view)->isVisible());
        // The setting stores the enum's integer value, so reordering View would change the meaning
        // of settings already saved. The fallback of -1 matches no view and makes a missing
        // setting fail.
        EXPECT_EQ (readIntSetting ("workspaceView", -1), (int) c.view) << "remembered for the next start";
    }
    // No piano-roll target yet: the Piano Roll stays away.
    EXPECT_FALSE (perform (commands::showPianoRoll));
    // The refused command must leave the docked view from the last row of the table in place.
    EXPECT_EQ (main->getDockedView(), View::Patterns);
}

TEST_F (MainCommands, FileRowsSettleOrCancelTheRenameFirst)
{
    // One row per command: the text typed into the rename and the names that must have been
    // committed once the command has run. An empty list means the rename was cancelled.
    struct Case
    {
        int id;
        juce::String typed;
        juce::StringArray committed;
    };
    const Case cases[] = {
        { commands::saveProject, "Verse", { "Verse" } },
        { commands::saveProjectAs, "Chorus", { "Chorus" } },
        { commands::saveProject, "   ", {} },              // an empty name is not committed but cancelled
        { commands::exportAudio, "Bridge", { "Bridge" } }, // settled before the options open
        { commands::newProject, "Outro", {} },
        { commands::openProject, "Intro", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        committed.clear();
        beginRename (c.typed);
        // The return value is left unchecked here, as the rows are about the rename. Whichever way
        // the command goes on, the editor must be closed.
        perform (c.id);
        EXPECT_FALSE (main->getNameEditor().isEditing());
        EXPECT_EQ (committed, c.committed);
        // Dialogs are dropped after each row so that the last check of this test counts only the
        // chooser of its own save.
        dialogs->boxes.clear();
        dialogs->choosers.clear();
    }

    beginRename ("Kept");
    EXPECT_TRUE (perform (commands::settings));
    EXPECT_TRUE (main->getNameEditor().isEditing()) << "Settings leaves the rename open";
    ASSERT_NE (main->getSettingsWindow(), nullptr);
    EXPECT_EQ (main->getSettingsWindow()->getContent().getSection(), SettingsSection::audio);
    // Settings did not end the rename, so the test cancels it before saving.
    main->getNameEditor().cancel();

    EXPECT_TRUE (perform (commands::saveProject));
    EXPECT_EQ (dialogs->choosers.size(), 1u) << "an unnamed project asks where to save";
}

TEST_F (MainCommands, UndoAndRedoGoToTheRenameTextTheHistoryOrNowhere)
{
    // A document edit that can be undone. From here on the name itself shows whether a command
    // reached the history: Pattern 1 before the edit, Renamed after it.
    ASSERT_TRUE (doc().rename (pattern(), "Renamed"));

    MainComponentTestAccess::setRecordArmed (*main, true, RecordMode::SCORE);
    // Taken before the command, so the expiry check proves that the refusal message stays for at
    // least 1800 milliseconds, however long the command itself took.
    const auto before = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (perform (commands::undo));
    EXPECT_EQ (pattern()[ids::name].toString(), "Renamed") << "nothing is undone while recording";
    EXPECT_GE (main->getStatusExpiry(), before + 1800);
    MainComponentTestAccess::setRecordArmed (*main, false, RecordMode::SCORE);

    EXPECT_TRUE (perform (commands::undo));
    EXPECT_EQ (pattern()[ids::name].toString(), "Pattern 1");
    EXPECT_TRUE (perform (commands::redo));
    EXPECT_EQ (pattern()[ids::name].toString(), "Renamed");

    beginRename ("Pattern 1");
    // Position 9 is the end of Pattern 1, so the insertion gives Pattern 1X. It goes in as an edit
    // the text editor can undo by itself.
    main->getNameEditor().setCaretPosition (9);
    main->getNameEditor().insertTextAtCaret ("X");
    ASSERT_EQ (main->getNameEditor().getText(), "Pattern 1X");
    EXPECT_TRUE (perform (commands::undo));
    EXPECT_EQ (main->getNameEditor().getText(), "Pattern 1") << "the editor's own undo";
    // Had the undo gone to the history, the pattern would be called Pattern 1 again.
    EXPECT_EQ (pattern()[ids::name].toString(), "Renamed") << "the document is left alone";
    main->getNameEditor().cancel();
}

TEST_F (MainCommands, DeleteReachesTheViewOfTheInvocation)
{
    auto* mix = main->getMixView();
    const auto bus = doc().addMixerBus();
    // The strips are rebuilt so that the new bus has a header to press on further down.
    mix->refresh();
    main->setDockedView (View::Mix);

    EXPECT_FALSE (perform (commands::deleteSelection)) << "no bus selected";

    // The press below is sent through a native window, which a component has only once it is on
    // the desktop.
    putOnDesktop();
    for (const auto& strip : mix->getStrips())
        if (strip.id == bus[ids::id].toString())
            pressThroughPeer (*mix, strip.header.getCentre().toFloat());
    ASSERT_EQ (main->getActiveView(), View::Mix);
    ASSERT_EQ (mix->getSelectedStripId(), bus[ids::id].toString());

    // With nothing docked and no focus, the view last pressed in is the one.
    main->setDockedView (std::nullopt);
    beginRename ("Discarded");
    EXPECT_TRUE (perform (commands::deleteSelection));
    EXPECT_TRUE (committed.isEmpty()) << "the rename is discarded first";
    // A removed ValueTree stays usable while a handle refers to it, so deletion is checked by the
    // lost parent and not by the validity of the tree itself.
    EXPECT_FALSE (bus.getParent().isValid());

    // Patterns deletes its focused item.
    auto* patterns = main->getPatternsView();
    main->setDockedView (View::Patterns);
    const auto second = doc().addPattern ("pat-2", "Pattern 2", 3840, {});
    patterns->refreshFromProject();
    // The focus is set directly, since the delete command takes the item from this field and no
    // click is needed.
    patterns->focusedItem = second;
    EXPECT_TRUE (perform (commands::deleteSelection));
    EXPECT_FALSE (second.getParent().isValid());
}

TEST_F (MainCommands, ACommandFromAFloatingWindowActsOnItsView)
{
    auto* patterns = main->getPatternsView();
    const auto second = doc().addPattern ("pat-2", "Pattern 2", 3840, {});
    main->setDockedView (View::Mix, true);
    // The window is built without buttons and not placed on the desktop. Handing it over is enough
    // to make Patterns count as floating and drop out of the layout.
    MainComponentTestAccess::setFloatingWindow (
        *main, View::Patterns,
        std::make_unique<juce::DocumentWindow> ("Patterns", juce::Colours::black, 0, false));
    patterns->refreshFromProject();
    patterns->focusedItem = second;
    EXPECT_FALSE (main->currentLayout().views[(size_t) View::Patterns].has_value());

    // Without a source component the docked view is meant; with one, the view that holds it. This
    // is what lets the delete below reach Patterns.
    EXPECT_EQ (main->viewOfInvocation (nullptr), View::Mix);
    EXPECT_EQ (main->viewOfInvocation (patterns), View::Patterns);
    EXPECT_TRUE (perform (commands::deleteSelection, patterns));
    EXPECT_FALSE (second.getParent().isValid()) << "Patterns deleted its item although Mix is docked";

    // Taking the floating window away must hand the view back to the main component as its parent.
    MainComponentTestAccess::setFloatingWindow (*main, View::Patterns, nullptr);
    EXPECT_EQ (patterns->getParentComponent(), main.get());
}

TEST_F (MainCommands, ArrangeDuplicatesOnlyPatternClipsAndDeletesItsSelection)
{
    auto track = doc().appendArrangeTrack ("Drums", ProjectDocument::findMasterStripId (tree()));
    ASSERT_TRUE (track.isValid());
    const auto patternClip = doc().addPatternClip (track, "pat-1", 0, 3840, false);
    // The clip names an asset the test never adds. It only has to be selectable and deletable, not
    // playable.
    const auto audioClip = doc().addAudioClip (track, "asset-missing", 7680, 0, 48000, 0.0);
    auto* arrange = main->getArrangeView();
    arrange->refreshFromProject();
    main->setDockedView (View::Arrange);
    // Counts on every call, so it can be compared with the value taken before the commands.
    const auto patterns = [this] { return tree().getChildWithName (ids::PATTERNS).getNumChildren(); };
    const int before = patterns();

    arrange->selectItem (audioClip);
    EXPECT_FALSE (perform (commands::duplicate)) << "an audio clip has no pattern to copy";
    EXPECT_EQ (patterns(), before);

    arrange->selectItem (patternClip);
    EXPECT_TRUE (perform (commands::duplicate));
    EXPECT_EQ (patterns(), before + 1);

    arrange->selectItem (audioClip);
    // The clip that could not be duplicated can still be deleted, so the refusal belongs to the
    // command and not to the selection.
    EXPECT_TRUE (perform (commands::deleteSelection));
    EXPECT_FALSE (audioClip.getParent().isValid());
}

TEST_F (MainCommands, NoteRowsWithoutANoteEditorReturnFalse)
{
    // Mix has no notes to edit, so each note command, and duplicate too, has to return false
    // instead of being swallowed.
    main->setDockedView (View::Mix);
    for (const auto id :
         { commands::nudgeLeft, commands::nudgeRight, commands::transposeUp, commands::transposeDown,
           commands::octaveUp, commands::octaveDown, commands::quantize, commands::duplicate })
        EXPECT_FALSE (perform (id)) << juce::String::toHexString (id);

    // The pattern creator has a note editor only while its own piano roll has the focus.
    main->setDockedView (View::Patterns);
    // Docking Patterns is not enough to make note commands work, because the lookup gives null
    // until the piano roll inside it has the focus.
    EXPECT_EQ (main->noteEditorOf (View::Patterns), nullptr);
    EXPECT_FALSE (perform (commands::nudgeLeft));
}
} // namespace
} // namespace mirelo::testing
