// The views' and services' requests reach the main component's own operations in the running
// window, with nothing set by the test in between.

#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/pool/DevicePool.h"
#include "app/interchange/midi/MidiExportDialog.h"
#include "app/interchange/midi/MidiImportDialog.h"
#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/FlowHost.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/shell/flows/ScoreRecorder.h"
#include "app/shell/panels/SettingsWindow.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/clip/SoloExportNotice.h"
#include "app/views/mixer/MixView.h"
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/pianoroll/PianoRollPanel.h"
#include "app/views/plugin/PluginEditorWindow.h"

namespace mirelo::testing
{
// Declared outside the unnamed namespace so that it keeps external linkage; inside it, the
// declaration would name a separate internal function.
long nativeWindowIconWidth (void* nativeHandle);

namespace
{
// The tests that need files share this one temp folder, and nothing here empties it. A test that
// waits for a file to appear has to delete the old one first, as saveAs() does.
juce::File folder()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("main-wiring");
    f.createDirectory();
    return f;
}

/** A stereo 48 kHz sine of the given level and length, made by sox. */
juce::File tone (const juce::String& name, double level, double seconds = 1.0)
{
    // The name alone picks the file, so a second tone of the same name replaces the first. The
    // default second gives 48000 frames, the length the tests pass on for their assets and clips.
    const auto file = folder().getChildFile (name + ".wav");
    juce::ChildProcess sox;
    // sox takes "vol" as a linear factor: 0.25 gives a peak of about -12 dBFS and 0.0 gives
    // silence. The checks are EXPECT because ASSERT returns without a value, which does not
    // compile in a function that returns a file.
    EXPECT_TRUE (sox.start (juce::StringArray {
        "sox", "-n", "-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32", file.getFullPathName(),
        "synth", juce::String (seconds), "sine", "440", "vol", juce::String (level) }));
    sox.waitForProcessToFinish (60000);
    EXPECT_TRUE (file.existsAsFile()) << sox.readAllProcessOutput();
    return file;
}

/** Pixels that differ by more than a little between two equally sized areas of one image. */
int differingPixels (const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    int count = 0;
    // Only the size both areas share is compared, starting from each one's top left corner, so
    // areas of unequal size cannot run past each other.
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = image.getPixelAt (a.getX() + x, a.getY() + y);
            const auto q = image.getPixelAt (b.getX() + x, b.getY() + y);
            // The three channel differences are summed before the comparison: a grey that is off
            // by 8 in each channel gives 24 and does not count, one that is off by 9 gives 27 and
            // does.
            if (std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                    std::abs (p.getBlue() - q.getBlue()) >
                24)
                ++count;
        }
    return count;
}

// The main component is on the desktop before a test body starts, so presses can go through a
// window peer. The test framework builds a new fixture for each test; only the files in folder()
// outlast it.
struct MainWiring : public MainComponentFixture
{
    MainWiring() { putOnDesktop(); }

    // The main component's own pool, not one made for the test, so a device obtained here can be
    // compared by pointer with the one an editor window shows.
    DevicePool& pool() { return MainComponentTestAccess::devicePool (*main); }

    juce::String masterId() { return ProjectDocument::findMasterStripId (tree()); }

    /** The plug-in of the bundle as the host's known plug-in; its identifier is what a channel stores. */
    juce::String knowPlugin (const char* bundle)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle);
        // Exactly one description is required, because the channel stores a single identifier. On
        // any other count the test is marked as failed and an empty string returned, which the
        // callers assert against.
        if (found.size() != 1)
        {
            ADD_FAILURE() << bundle << " did not load";
            return {};
        }
        main->getPluginHost().getKnownPlugins().addType (*found[0]);
        return found[0]->createIdentifierString();
    }

    /** The channel's hosted device, made by the pool as the main timer's publishing makes it. */
    std::shared_ptr<HostedDevice> hostedInstrument (const juce::ValueTree& channel)
    {
        // The project is synced into the pool first, so that a channel the test has just added is
        // there when its instrument is asked for. The cast gives null if the result is not a
        // hosted plug-in, so callers check for null.
        syncDevicesWithProject (pool(), controller());
        return std::dynamic_pointer_cast<HostedDevice> (pool().makeInstrument (channel));
    }

    // Walks the dialog flow as a user would: ask to save, wait for the file chooser, choose, wait
    // for the file. A failed ASSERT leaves only this helper and not the test, so the caller checks
    // the outcome itself.
    void saveAs (const juce::File& file)
    {
        // With a file left from an earlier run, the last wait would end at once and prove nothing.
        file.deleteFile();
        controller().saveAs (main.get());
        ASSERT_TRUE (runMessagesUntil ([this] { return !dialogs->choosers.empty(); }));
        dialogs->choose (file);
        ASSERT_TRUE (runMessagesUntil ([&file] { return file.existsAsFile(); }));
    }

    // At scale 1 and from the local origin, one image pixel is one component pixel, so clip, row
    // and icon bounds can be used directly as image areas.
    juce::Image snapshot (juce::Component& component)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    }
};

#ifdef CORVANE_TEST_KEYS_BUNDLE
// The project is clean when the plug-in is changed behind its back, so the prompt can only come if
// quitting compares the running plug-in's state with the stored one. The answer must then put
// exactly that state into the file.
TEST_F (MainWiring, AnInstrumentTweakAfterTheLastSaveIsAskedAboutAndSaved)
{
    const auto uid = knowPlugin (CORVANE_TEST_KEYS_BUNDLE);
    ASSERT_TRUE (uid.isNotEmpty());
    const auto channel = doc().addPluginChannel ("ch-keys", "Keys", uid, masterId());
    const auto device = hostedInstrument (channel);
    ASSERT_NE (device, nullptr);
    const auto file = folder().getChildFile ("tweak.krv");
    saveAs (file);
    ASSERT_FALSE (controller().isDirty());
    ASSERT_EQ (pool().makeInstrument (channel), device) << "saving must keep the running plug-in";

    // Plug-ins may change their state without telling the host; nothing marks the project.
    auto* level = device->getPlugin().getParameters()[0];
    // Jumps to the far side of the 0 to 1 range, so the value moves by at least 0.4 whatever the
    // default is: 0.5 becomes 0.1, and 0.3 becomes 0.9.
    level->setValue (level->getValue() < 0.5f ? 0.9f : 0.1f);
    juce::MemoryBlock tweaked;
    // Taken before quitting, so the saved text is compared with what the plug-in itself reported
    // after the tweak.
    device->getState (tweaked);
    // Counted first, because boxes keeps the earlier entries; only a box added by tryQuit() may
    // satisfy the check.
    const auto boxesBefore = dialogs->boxes.size();
    main->tryQuit();
    ASSERT_EQ (dialogs->boxes.size(), boxesBefore + 1) << "quitting must ask about the tweak";
    EXPECT_EQ (dialogs->boxes.back().title, "Unsaved changes");
    // Button 0 is the saving answer: the project must be clean afterwards and the file must hold
    // the tweak.
    dialogs->answer (0);
    ASSERT_TRUE (runMessagesUntil ([this] { return !controller().isDirty(); }));

    // A second controller reads the file from disk, so the check covers what was written and not
    // the tree still in memory.
    ProjectController reread ("0.3.0", std::make_unique<QueuedDialogs>());
    juce::String error;
    ASSERT_TRUE (reread.loadFromFile (file, &error)) << error;
    // A missing child yields an invalid tree, and that yields an empty string, so a break anywhere
    // along this path shows up as a mismatch in the comparison below and not as a crash.
    const auto saved = reread.getDocument()
                           .getTree()
                           .getChildWithName (ids::CHANNELS)
                           .getChildWithProperty (ids::id, "ch-keys")
                           .getChildWithName (ids::INSTRUMENT)[ids::state]
                           .toString();
    EXPECT_EQ (saved, tweaked.toBase64Encoding());
}

// Three events can put another device behind the channel: the read-back on quitting, a new state
// and its undo. After each of them the window has to show the device the pool now returns, still
// visible and at the same place.
TEST_F (MainWiring, AnOpenEditorFollowsItsInstrumentToTheDeviceThatPlays)
{
    ignoreXErrors();
    const auto uid = knowPlugin (CORVANE_TEST_KEYS_BUNDLE);
    ASSERT_TRUE (uid.isNotEmpty());
    auto channel = doc().addPluginChannel ("ch-keys", "Keys", uid, masterId());
    // A ValueTree is a handle to shared data, so this one sees what the read-back, the property
    // write and the undo do to the instrument.
    auto instrument = channel.getChildWithName (ids::INSTRUMENT);
    ASSERT_NE (hostedInstrument (channel), nullptr);
    main->showInstrumentEditor (channel);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    // Looked up on every call, since the window may be replaced along with its device and a kept
    // pointer could then dangle. The list must not be empty when this is called.
    const auto window = [this] { return main->getPluginEditorWindows().front().get(); };
    // A position chosen by the test, so a window that comes back somewhere else is noticed.
    window()->setTopLeftPosition (150, 130);
    const auto placed = window()->getScreenPosition();
    // The window shows the instance the pool plays for the channel, where the user left it.
    const auto onPlayingDevice = [&]
    {
        // The size is tested first; with no window left, the && stops there and window() is not
        // called on an empty list.
        return main->getPluginEditorWindows().size() == 1u && window()->isVisible() &&
               window()->getDevice() == pool().makeInstrument (channel) &&
               window()->getScreenPosition() == placed;
    };
    const auto tweak = [&]
    {
        // The device is reached through the window each time, because the one from an earlier step
        // may have been replaced.
        auto* level = window()->getDevice()->getPlugin().getParameters()[0];
        level->setValue (level->getValue() < 0.5f ? 0.9f : 0.1f);
    };

    // The quit-time read-back writes the tweaked state into the song; cancelled, the window stays.
    tweak();
    main->tryQuit();
    ASSERT_FALSE (dialogs->boxes.empty());
    // Button 2 cancels the quit, so the main component lives on with the read-back state in its
    // tree.
    dialogs->answer (2);
    EXPECT_TRUE (runMessagesUntil (onPlayingDevice)) << "after the quit-time read-back";

    // A state written into the song, as a pack drop writes it, and its undo each make a new device.
    const auto before = instrument[ids::state].toString();
    // Tweaked once more so that the state written below differs from the one kept in before;
    // otherwise the write would change nothing.
    tweak();
    juce::MemoryBlock other;
    window()->getDevice()->getState (other);
    // The new transaction keeps the state write apart from the steps before it, so the single
    // undo() below takes back this write alone.
    doc().getUndoManager().beginNewTransaction ("Load pack");
    instrument.setProperty (ids::state, other.toBase64Encoding(), &doc().getUndoManager());
    EXPECT_TRUE (runMessagesUntil (onPlayingDevice)) << "after a new state";
    ASSERT_TRUE (doc().getUndoManager().undo());
    ASSERT_EQ (instrument[ids::state].toString(), before);
    EXPECT_TRUE (runMessagesUntil (onPlayingDevice)) << "after its undo";

    // Once the channel is gone no window shows an instance that plays nothing.
    ASSERT_TRUE (doc().deleteInstrument (channel));
    EXPECT_TRUE (runMessagesUntil ([this] { return main->getPluginEditorWindows().empty(); }));
}

// Pressing the same icon toggles one window: the first press creates it, the second hides it and
// the third shows it again.
TEST_F (MainWiring, ThePatternCreatorsInstrumentIconOpensAndClosesItsEditorWindow)
{
    const auto uid = knowPlugin (CORVANE_TEST_KEYS_BUNDLE);
    ASSERT_TRUE (uid.isNotEmpty());
    const auto pattern = doc().addPattern ("p1", "Verse", 3840, {});
    const auto channel = doc().addPluginChannel ("ch-keys", "Keys", uid, masterId());
    doc().findOrAddPart (pattern, "ch-keys");
    ASSERT_NE (hostedInstrument (channel), nullptr);
    ASSERT_TRUE (main->showWorkspaceView (View::Patterns));
    auto& patterns = *main->getPatternsView();
    patterns.refreshFromProject();
    ASSERT_TRUE (patterns.selectPattern ("p1"));
    // Rows are found by channel id and not by index, so the test does not depend on the order in
    // which the rack lists them.
    const auto row = std::find_if (patterns.getRows().begin(), patterns.getRows().end(),
                                   [] (const auto& r) { return r.channelId == "ch-keys"; });
    ASSERT_NE (row, patterns.getRows().end());
    // Kept for all three presses, which works as long as opening the editor does not move the row.
    const auto icon = row->icon.getCentre().toFloat();

    pressThroughPeer (patterns, icon);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    // The raw pointer is used again after the second press, so closing from the icon has to hide
    // the window and keep the object.
    auto* window = main->getPluginEditorWindows().front().get();
    EXPECT_EQ (window->getWindowKey(), "channel:ch-keys");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (patterns.isInstrumentEditorShown (channel));

    pressThroughPeer (patterns, icon);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (patterns.isInstrumentEditorShown (channel));
    pressThroughPeer (patterns, icon);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (MainWiring, EditorWindowsCarryTheApplicationIcon)
{
    ignoreXErrors();
    const auto uid = knowPlugin (CORVANE_TEST_KEYS_BUNDLE);
    ASSERT_TRUE (uid.isNotEmpty());
    const auto channel = doc().addPluginChannel ("ch-keys", "Keys", uid, masterId());
    ASSERT_NE (hostedInstrument (channel), nullptr);
    main->showInstrumentEditor (channel);
    ASSERT_EQ (main->getPluginEditorWindows().size(), 1u);
    auto* peer = main->getPluginEditorWindows().front()->getPeer();
    ASSERT_NE (peer, nullptr);
    // Polled while messages run and not read once, so an icon that is set shortly after the window
    // opens also passes.
    EXPECT_TRUE (
        runMessagesUntil ([peer] { return nativeWindowIconWidth (peer->getNativeHandle()) == 256; }));
}
#endif

// Both views are painted to an image and the tone's area is compared with the same area of the
// silent one. What differs by more than a few pixels must come from the audio, so everything else
// is kept equal.
TEST_F (MainWiring, AWavClipPaintsItsWaveformInTheArrangementAndThePatternCreator)
{
    // Two clips alike but for their audio: one a loud tone, one silence.
    const auto loud = tone ("loud", 0.9), quiet = tone ("quiet", 0.0);
    for (const auto& [id, file] : { std::pair { "loud", loud }, std::pair { "quiet", quiet } })
    {
        ASSERT_TRUE (
            doc()
                .makeAudioAsset (id, file, juce::String ("audio/") + id + ".wav", 48000, 2, 48000, "f32")
                .isValid());
        // Each clip gets its own track but the same start and length, so the two sit at the same x
        // in different lanes.
        auto track = doc().appendArrangeTrack (id, {});
        ASSERT_TRUE (doc().addAudioClip (track, id, 0, 0, 48000, 0.0).isValid());
    }
    const auto pattern = doc().addPattern ("p1", "Verse", 3840, {});
    for (const auto* id : { "loud", "quiet" })
    {
        // Both channels carry the same name, so the text in the row cannot account for a
        // difference between them.
        auto channel = doc().addChannel (juce::String ("ch-") + id, "Audio", {}, 60, masterId());
        channel.setProperty (ids::corvaneRackView, "audio", nullptr);
        channel.setProperty (ids::corvaneRackAudioAsset, id, nullptr);
        doc().findOrAddPart (pattern, channel[ids::id].toString());
    }

    ASSERT_TRUE (main->showWorkspaceView (View::Arrange));
    auto& arrange = *main->getArrangeView();
    // Peaks arrive while messages run. A snapshot taken before both are cached could not show the
    // tone's waveform.
    ASSERT_TRUE (runMessagesUntil (
        [&arrange] { return arrange.cachedPeaksFor ("loud") && arrange.cachedPeaksFor ("quiet"); }))
        << "the arrange view never got the clips' peaks";
    arrange.refreshFromProject();
    const auto& clips = arrange.getClips();
    ASSERT_EQ (clips.size(), 2u);
    const auto image = snapshot (arrange);
    // Cut to the visible lanes and drawn in by 2 px to leave the clip's border out. The second
    // area gets the same inset through the + 2 on its y.
    const auto area = clips[0].bounds.getIntersection (arrange.getLaneArea()).reduced (2);
    ASSERT_GT (area.getWidth() * area.getHeight(), 200);
    // More differing pixels than the area is wide means over one per column on average, which a
    // few stray edge pixels do not reach.
    EXPECT_GT (differingPixels (image, area, area.withY (clips[1].bounds.getY() + 2)), area.getWidth())
        << "the tone's clip looks like the silent one";

    ASSERT_TRUE (main->showWorkspaceView (View::Patterns));
    auto& patterns = *main->getPatternsView();
    patterns.refreshFromProject();
    ASSERT_TRUE (patterns.selectPattern ("p1"));
    const auto& rows = patterns.getRows();
    ASSERT_EQ (rows.size(), 2u);
    ASSERT_NE (patterns.getAudioPeaks (rows[0].channel), nullptr);
    const auto rackImage = snapshot (patterns);
    // Compares only the middle of the row, without 198 px at the left and 106 px at the right: a
    // header 600 px wide leaves a band of 296 px.
    const auto band = rows[0].header.withTrimmedLeft (198).withTrimmedRight (106);
    EXPECT_GT (differingPixels (rackImage, band, band.withY (rows[1].header.getY())), band.getWidth())
        << "the tone's audio row looks like the silent one";
}

// Calls the panel's own callbacks and follows each one to its effect in the main component: a note
// in the open pattern, an export dialog with the right scope, and a docked panel.
TEST_F (MainWiring, ThePianoRollPanelsImportExportAndCloseReachTheMainComponent)
{
    const auto pattern = doc().addPattern ("p1", "Verse", 3840, {});
    doc().addChannel ("ch-lead", "Lead", {}, 60, masterId());
    doc().findOrAddPart (pattern, "ch-lead");
    main->getPatternsView()->refreshFromProject();
    main->openPianoRoll ("p1", "ch-lead", {});
    ASSERT_EQ (main->getDockedView(), View::PianoRoll);
    auto& panel = *main->getPianoRollPanel();
    const auto patternCount = [this] { return tree().getChildWithName (ids::PATTERNS).getNumChildren(); };

    // Import from the panel goes into the open pattern, not into a new one.
    const auto file = writeTestMidi (folder().getChildFile ("one-note.mid"), 64, 240);
    const auto before = patternCount();
    // Checked before the call because calling an empty std::function throws; here a missing
    // connection fails as a plain assertion.
    ASSERT_TRUE (panel.getTabs().onImportMidi != nullptr);
    panel.getTabs().onImportMidi();
    ASSERT_TRUE (runMessagesUntil ([this] { return !dialogs->choosers.empty(); }));
    dialogs->choose (file);
    auto& flows = main->getMidiFileFlows();
    ASSERT_TRUE (runMessagesUntil ([&flows] { return flows.getImportDialog() != nullptr; }));
    auto* content = dynamic_cast<MidiImportContent*> (flows.getImportDialog()->getContentComponent());
    ASSERT_NE (content, nullptr);
    // triggerClick() posts the click as a message, so its result can only be looked at after
    // messages have run.
    content->importButton().triggerClick();
    ASSERT_TRUE (runMessagesUntil ([this] { return !main->getFlowHost().fileJobRunning; }));
    EXPECT_EQ (patternCount(), before);
    // The part already exists, so findOrAddPart() only finds it. One note there, with the pattern
    // count unchanged, shows that the import went to the open pattern.
    EXPECT_EQ (doc().findOrAddPart (pattern, "ch-lead").getChildWithName (ids::NOTES).getNumChildren(), 1);

    // Export from the panel offers the open pattern first, in SONG mode too.
    ASSERT_EQ (main->getPlaybackMode(), PlaybackMode::SONG);
    panel.getTabs().onExportMidi();
    ASSERT_NE (flows.getExportDialog(), nullptr);
    auto* exportContent = dynamic_cast<MidiExportContent*> (flows.getExportDialog()->getContentComponent());
    ASSERT_NE (exportContent, nullptr);
    // Scope 1 is the open pattern.
    EXPECT_EQ (exportContent->collectChoices().scope, 1);
    // Cancelled and waited for, so that no file job is still running when the floating steps
    // begin.
    exportContent->cancelButton().triggerClick();
    ASSERT_TRUE (runMessagesUntil ([this] { return !main->getFlowHost().fileJobRunning; }));

    // Closing a floating piano roll docks it before going back.
    ASSERT_TRUE (main->toggleFloatView (View::PianoRoll));
    ASSERT_NE (main->getFloatingWindow (View::PianoRoll), nullptr);
    ASSERT_TRUE (panel.onClose != nullptr);
    // After closing there must be no floating window, another view docked, and the panel back as a
    // child of the main component.
    panel.onClose();
    EXPECT_EQ (main->getFloatingWindow (View::PianoRoll), nullptr);
    EXPECT_NE (main->getDockedView(), View::PianoRoll);
    EXPECT_EQ (panel.getParentComponent(), main.get());
}

/** What the audio callback does with a played note while SCORE records: into the engine's queue,
    or counted as dropped when it is full. */
bool queueRecordedEvent (Engine& engine, const RecordedMidiEvent& event)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    // The queue offers its free space as two blocks, because space may wrap from the end of the
    // array to its start. For one event the first block that is not empty holds the slot.
    engine.recordedMidiFifo.prepareToWrite (1, start1, size1, start2, size2);
    // A full queue gives two zero sizes. Nothing has changed by then, so the caller can try the
    // same event again later.
    if (size1 + size2 < 1)
        return false;
    // The slot is filled before finishedWrite(), which is what makes it visible to the reader; the
    // other way round the reader could take an old event.
    engine.recordedMidi[(size_t) (size1 > 0 ? start1 : start2)] = event;
    engine.recordedMidiFifo.finishedWrite (1);
    return true;
}

TEST_F (MainWiring, ScoreNotesLandWhileArmedAndALongTakeKeepsThemAll)
{
    const auto pattern = doc().addPattern ("p1", "Verse", 3840, {});
    doc().addChannel ("ch-lead", "Lead", {}, 60, masterId());
    const auto part = doc().findOrAddPart (pattern, "ch-lead");
    main->getPatternsView()->refreshFromProject();
    ASSERT_TRUE (main->getPatternsView()->selectPatternInstrument ("p1", "ch-lead"));
    // Recording notes is refused while the typing target is still switching, so the test waits for
    // the switch before it presses record.
    ASSERT_TRUE (runMessagesUntil ([this] { return main->isTypingTargetSettled(); }));
    ASSERT_TRUE (perform (commands::record));
    ASSERT_TRUE (main->isRecordArmed());
    ASSERT_EQ (main->getScoreRecorder().getTarget(), part);
    auto& engine = main->getEngine();
    const auto notes = [&part] { return part.getChildWithName (ids::NOTES).getNumChildren(); };

    RecordedMidiEvent on, off;
    on.channel = off.channel = 1;
    on.note = off.note = 60;
    on.noteOn = true;
    on.velocity = 100;
    on.sample = 0;
    off.sample = 2400;
    ASSERT_TRUE (queueRecordedEvent (engine, on));
    ASSERT_TRUE (queueRecordedEvent (engine, off));
    ASSERT_TRUE (runMessagesUntil ([&] { return notes() == 1; })) << "a played note waits for disarming";
    ASSERT_TRUE (main->isRecordArmed());

    // Far more events than the queue holds, each waiting only for room the timer frees.
    constexpr int take = 10000;
    for (int i = 1; i < take; ++i)
    {
        // Runs through 60 pitches from 36 to 95, all within MIDI's 0 to 127: i = 1 gives 37, i =
        // 60 gives 36 again.
        on.note = off.note = 36 + i % 60;
        // Notes start 4800 samples apart and last 2400, so no two overlap and each off belongs to
        // the on before it. The last one starts at 47,995,200.
        on.sample = (std::int64_t) i * 4800;
        off.sample = on.sample + 2400;
        for (const auto& event : { on, off })
        {
            if (!queueRecordedEvent (engine, event))
            {
                // This predicate does the work itself: the call that returns true has already
                // queued the event, so it must not be queued again afterwards.
                ASSERT_TRUE (runMessagesUntil ([&] { return queueRecordedEvent (engine, event); }))
                    << "the queue stayed full at note " << i;
            }
        }
    }
    // All notes must have landed while still armed; only then does the second record command
    // disarm, which may neither add nor lose one.
    ASSERT_TRUE (runMessagesUntil ([&] { return notes() == take; })) << notes();
    EXPECT_TRUE (perform (commands::record));
    EXPECT_EQ (notes(), take);
    EXPECT_EQ (engine.droppedMidiEvents.load(), 0);
}

TEST_F (MainWiring, ScoreRecordingWaitsForTheTypingTargetSwitch)
{
    const auto pattern = doc().addPattern ("p1", "Verse", 3840, {});
    doc().addChannel ("ch-lead", "Lead", {}, 60, masterId());
    doc().findOrAddPart (pattern, "ch-lead");
    main->getPatternsView()->refreshFromProject();
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::SONG));
    main->setRecordMode (RecordMode::SCORE);
    // With the switch held open, both ways of starting a recording must be refused and must tell
    // the user why.
    MainComponentTestAccess::holdTypingSwitch (*main, "ch-lead");
    struct Case
    {
        const char* how;
        std::function<void()> press;
    };
    const Case cases[] = {
        { "top bar", [this] { main->getTopBar().onRecord(); } },
        { "toggle", [this] { main->toggleAudioRecord(); } },
    };
    for (const auto& c : cases)
    {
        // Cleared before each case, so the second cannot pass on the message left by the first.
        main->postStatus ({}, 0);
        c.press();
        EXPECT_FALSE (main->isRecordArmed()) << c.how;
        EXPECT_FALSE (main->getEngine().recordingActive.load()) << c.how;
        EXPECT_EQ (main->getStatusMessage(), "Wait for the typing target switch before recording.") << c.how;
    }

    // AUTO records no notes, so it need not wait.
    main->setRecordMode (RecordMode::AUTO);
    main->toggleAudioRecord();
    EXPECT_TRUE (main->isRecordArmed());
}

TEST_F (MainWiring, AnExportWithASoloedStripRendersOnlyThatStripAndSaysSo)
{
    // The soloed strip plays a quarter-scale tone, the other one a half-scale tone.
    juce::String soloed;
    for (const auto& [id, level] : { std::pair { "soft", 0.25 }, std::pair { "loud", 0.5 } })
    {
        ASSERT_TRUE (doc()
                         .makeAudioAsset (id, tone (id, level), juce::String ("audio/") + id + ".wav", 48000,
                                          2, 48000, "f32")
                         .isValid());
        auto track = doc().appendArrangeTrack (id, {});
        ASSERT_TRUE (doc().addAudioClip (track, id, 0, 0, 48000, 0.0).isValid());
        // Only the first pass finds this empty, so the strip of the "soft" tone is the soloed one.
        if (soloed.isEmpty())
            soloed = track[ids::mixer].toString();
    }
    ASSERT_TRUE (soloed.isNotEmpty());
    main->toggleSolo (soloed, false);
    ASSERT_TRUE (main->getSoloedStripIds().contains (soloed));

    auto& flow = main->getAudioExportFlow();
    ASSERT_TRUE (main->showExportOptions());
    ASSERT_NE (flow.getOptionsWindow(), nullptr);
    ASSERT_NE (flow.getSoloNotice(), nullptr) << "the options must say the solo is active";
    // The options are closed again before the export is started directly with settings of the
    // test's own.
    flow.getOptionsWindow()->exitModalState (0);
    ASSERT_TRUE (runMessagesUntil ([&flow] { return flow.getOptionsWindow() == nullptr; }));

    AudioExportSettings settings;
    settings.tailCapSeconds = 1.0;
    const auto destination = folder().getChildFile ("solo.wav");
    destination.deleteFile();
    flow.startAudioExport (destination, settings, PlaybackMode::SONG, {}, "Song", false, std::nullopt);
    ASSERT_TRUE (runMessagesUntil ([&flow] { return !flow.isExporting(); }));
    ASSERT_TRUE (runMessagesUntil ([this] { return !dialogs->boxes.empty(); }));
    EXPECT_EQ (dialogs->boxes.back().title, "Export complete");
    // The peak tells which strips were rendered: 0.25 is -12.0 dBFS, the loud strip alone would
    // give -6.0, and both together, 0.75, would give -2.5.
    EXPECT_TRUE (dialogs->boxes.back().text.contains ("Peak: -12.0 dBFS")) << dialogs->boxes.back().text;

    // Clearing the solos from the notice lets the next export play every strip.
    ASSERT_TRUE (main->showExportOptions());
    ASSERT_NE (flow.getSoloNotice(), nullptr);
    flow.getSoloNotice()->getButton().triggerClick();
    ASSERT_TRUE (runMessagesUntil ([this] { return main->getSoloedStripIds().isEmpty(); }));
    EXPECT_EQ (main->getStatusMessage(), "Session solos cleared for export.");
    flow.getOptionsWindow()->exitModalState (0);
}

TEST_F (MainWiring, PublishingLabelsTheLowerLanesRanges)
{
    const auto target = "mixer/" + masterId() + "/gain";
    juce::ValueTree lane (ids::LANE);
    // The lane is not part of the project yet, so its property needs no undo step; adding it to
    // the tree is what goes through the undo manager.
    lane.setProperty (ids::target, target, nullptr);
    auto* undo = &doc().getUndoManager();
    tree().getOrCreateChildWithName (ids::AUTOMATION, undo).appendChild (lane, undo);
    auto& lanes = *main->getLowerLanes();
    // The labels are filled in while messages run, keyed by the lane's full target path.
    ASSERT_TRUE (runMessagesUntil ([&lanes, &target] { return lanes.getRangeLabels().count (target) == 1; }));
    EXPECT_EQ (lanes.getRangeLabels().at (target),
               std::make_pair (juce::String ("-60 dB"), juce::String ("6.0 dB")));

    // Removing the lane must take its label away too, so labels of lanes that are gone may not
    // stay in the map.
    tree().getChildWithName (ids::AUTOMATION).removeAllChildren (undo);
    EXPECT_TRUE (runMessagesUntil ([&lanes] { return lanes.getRangeLabels().empty(); }));
}

TEST_F (MainWiring, MixerStripHeadersDrawTheSharedInstrumentIcons)
{
    for (const auto* name : { "Drums", "Bass" })
    {
        auto track = doc().appendArrangeTrack (name, {});
        // Both strips get the same colour, so a difference between the two icon areas comes from
        // the drawn mark and not from its tint.
        tree()
            .getChildWithName (ids::MIXER)
            .getChildWithProperty (ids::id, track[ids::mixer].toString())
            .setProperty (ids::color, "#4477AA", nullptr);
    }
    ASSERT_TRUE (main->showWorkspaceView (View::Mix));
    auto& mix = *main->getMixView();
    mix.refresh();
    const auto& strips = mix.getStrips();
    const auto drums =
        std::find_if (strips.begin(), strips.end(), [] (const auto& s) { return s.name == "Drums"; });
    const auto bass =
        std::find_if (strips.begin(), strips.end(), [] (const auto& s) { return s.name == "Bass"; });
    ASSERT_NE (drums, strips.end());
    ASSERT_NE (bass, strips.end());
    ASSERT_EQ (drums->colour, bass->colour);
    const auto image = snapshot (mix);
    // One mark for every strip would paint both alike.
    EXPECT_GT (differingPixels (image, drums->icon, bass->icon), 10);
}
TEST_F (MainWiring, TheEnginesStateReportLocksTheSettingsWindowAtOnce)
{
    ASSERT_TRUE (main->showSettings (0));
    auto& content = main->getSettingsWindow()->getContent();
    ASSERT_FALSE (content.audio.isLocked());
    // Reported on the message thread, so the pages lock before the next timer tick could.
    main->getEngine().setAudioRecordingActive (true);
    EXPECT_TRUE (content.audio.isLocked());
    EXPECT_TRUE (content.midi.isLocked());
    // No messages run between this call and the check, so unlocking has to happen directly as
    // well.
    main->getEngine().setAudioRecordingActive (false);
    EXPECT_FALSE (content.audio.isLocked());
}
} // namespace
} // namespace mirelo::testing
