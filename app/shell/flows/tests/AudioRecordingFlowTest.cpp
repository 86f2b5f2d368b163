/*
 * Tests the audio recording flow from the press of record to a clip on a track, using a test
 * engine that plays input on demand. A take moves from idle to choosing while the menu is open, is
 * then armed, goes to saving once stopped, and returns to idle when it has been placed or given
 * up. Placement finishes asynchronously, so tests pump messages until the flow is idle and then
 * check statuses, clips and the files left in the take folder. Test and flow share the session
 * values armed, mode, playback and loop, and either side sees the other's changes.
 */
#include "app/engine/recording/TakeSidecars.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/tests/RecordingFlowTestSupport.h"

namespace mirelo
{
namespace
{
using testing::pumpUntil;

// RecordingRig comes first among the bases because the flow is built from its controller, engine
// and hooks, which must exist by then.
struct AudioRecordingFlowTest : testing::RecordingRig, ::testing::Test
{
    bool armed = false, loop = false;
    RecordMode mode = RecordMode::AUDIO;
    PlaybackMode playback = PlaybackMode::SONG;
    // The session refers to the four members above, so they have to be declared before the flow.
    // Setting loop in a test is seen by the flow at once, and arming shows up in armed.
    AudioRecordingFlow flow { *controller, *rig.engine, RecordSession { armed, mode, playback, loop },
                              hooks };

    // Takes left by an earlier test would spoil the file counts, so the folder is removed up
    // front.
    AudioRecordingFlowTest() { flow.takeFolder.deleteRecursively(); }

    juce::Array<juce::File> takeFiles() const
    {
        return flow.takeFolder.findChildFiles (juce::File::findFiles, false, "take-*");
    }

    bool idle() const { return flow.getTakeState() == AudioRecordingFlow::TakeState::idle; }

    /** Record pressed, the destination chosen, the take armed. */
    void armTo (int menuResult)
    {
        // Menu results are 0 for dismissed, 1 for a new audio track, and 100 plus an index into
        // listDestinations() for an existing track.
        flow.toggle();
        ASSERT_NE (answerMenu, nullptr) << lastStatus();
        // The pending answer is taken out before it is called, so a later check for null tells
        // whether a new menu was opened.
        auto answer = std::exchange (answerMenu, nullptr);
        answer (menuResult);
    }

    juce::ValueTree addTrack (const juce::String& name)
    {
        return controller->getDocument().insertArrangeTrack (name, {}, 99);
    }
};

TEST_F (AudioRecordingFlowTest, ATwoSecondTakeToANewTrackLandsAtItsLatencyCompensatedStartAsOneUndoStep)
{
    armTo (1);
    ASSERT_TRUE (armed) << lastStatus();
    EXPECT_EQ (lastStatus(), "AUDIO armed to New audio track; start playback to capture.");
    EXPECT_TRUE (recordLit);
    EXPECT_FALSE (chipsEnabled);
    const auto context = flow.getArmedTake();
    ASSERT_NE (context, nullptr);
    // The placement sidecar is written on arming, before any audio has been captured.
    EXPECT_TRUE (placementSidecarPath (context->wavFile).existsAsFile());
    const auto tracksBefore = arrangement().getNumChildren();

    rig.engine->playheadSample = 48000; // one second in: tick 1920 at 120 bpm, 960 ppq
    play (2.0);
    // A second toggle stops the take. The session is disarmed at once, while saving and placing go
    // on in the background.
    flow.toggle();
    EXPECT_EQ (flow.getTakeState(), AudioRecordingFlow::TakeState::saving);
    EXPECT_FALSE (armed);
    ASSERT_TRUE (pumpUntil ([&] { return idle(); })) << lastStatus();

    EXPECT_EQ (lastStatus(), "Audio take recorded and placed.");
    EXPECT_EQ (arrangement().getNumChildren(), tracksBefore + 1);
    const auto clips = audioClips();
    ASSERT_EQ (clips.size(), 1u);
    // 16 samples of input and output latency before tick 1920.
    const auto start = (juce::int64) clips.front()[ids::start];
    // One second at 120 bpm is 2 beats of 960 ticks, or 1920. Moving 16 samples earlier gives
    // 47984 / 48000 * 1920 = 1919.36, which rounds to tick 1919.
    EXPECT_EQ (start, (juce::int64) std::llround ((48000.0 - 16.0) / 48000.0 * 1920.0));
    EXPECT_EQ (selectedClip, clips.front());
    // Track and clip must share one undo step, and its name is what the user sees in the undo
    // entry.
    EXPECT_EQ (controller->getDocument().getUndoManager().getUndoDescription(), "Record audio take");
    // Once the take is in the project, its files in the take folder are no longer needed and have
    // to be gone.
    EXPECT_TRUE (takeFiles().isEmpty());
    EXPECT_TRUE (chipsEnabled);
}

TEST_F (AudioRecordingFlowTest, TheTakeOnDiskHoldsWhatTheInputPlayed)
{
    armTo (1);
    ASSERT_TRUE (armed);
    // The path is fetched while the take is still armed, because the armed context is what names
    // the file.
    const auto wav = flow.getArmedTake()->wavFile;
    play (1.0);
    // Stopped behind the flow's back, so the WAV stays for soxi to read.
    bool finished = false;
    AudioTake recorded;
    rig.engine->setAudioRecordingActive (false);
    // The completion writes to locals of this test by reference, so the test must wait for it
    // before it leaves the scope.
    rig.engine->stopAudioRecording (
        [&] (const AudioTake& take)
        {
            recorded = take;
            finished = true;
        });
    ASSERT_TRUE (pumpUntil ([&] { return finished; }));
    EXPECT_EQ (testing::soxi ("-c", wav), "2");
    EXPECT_EQ (testing::soxi ("-r", wav), "48000");
    EXPECT_EQ (testing::soxi ("-s", wav), juce::String (recorded.frames));
    // Input arrives in whole blocks of 256 frames: 48000 / 256 is 187 in integer division, and 187
    // * 256 = 47872 frames, a little under one second.
    EXPECT_EQ (recorded.frames, 48000 / 256 * 256);
}

TEST_F (AudioRecordingFlowTest, RefusalsBeforeTheMenu)
{
    struct Case
    {
        const char* label;
        std::function<void (AudioRecordingFlowTest&)> setUp;
        const char* message;
        int settingsPage;
    };
    const Case cases[] = {
        { "PAT", [] (auto& t) { t.playback = PlaybackMode::PAT; }, "Switch to SONG before recording audio.",
          -1 },
        { "loop", [] (auto& t) { t.loop = true; }, "Turn Loop off before arming AUDIO recording.", -1 },
        { "no input", [] (auto& t) { t.rig.engine->inputOptIn = false; },
          "Enable Audio input in Settings before recording.", 0 },
    };
    for (const auto& c : cases)
    {
        // The rows share one fixture, so whatever an earlier row changed is reset before the next
        // one breaks its own condition.
        playback = PlaybackMode::SONG;
        loop = false;
        rig.engine->inputOptIn = true;
        settingsPage = -1;
        c.setUp (*this);
        flow.toggle();
        EXPECT_EQ (lastStatus(), c.message) << c.label;
        EXPECT_EQ (answerMenu, nullptr) << c.label;
        EXPECT_TRUE (idle()) << c.label;
        // -1 means that no settings page was opened. The missing input is the one refusal here
        // that also opens a page, page 0.
        EXPECT_EQ (settingsPage, c.settingsPage) << c.label;
    }
}

TEST_F (AudioRecordingFlowTest, TheMenuListsTracksWithAStripAndItsAnswersCancelOrArm)
{
    auto kept = addTrack ("Vox");
    auto unnamed = addTrack ("x");
    // A track without a name must still be listed, under the fallback "Track". One without a mixer
    // strip is left out.
    unnamed.removeProperty (ids::name, nullptr);
    auto noStrip = addTrack ("Bare");
    noStrip.removeProperty (ids::mixer, nullptr);
    const auto list = AudioRecordingFlow::listDestinations (controller->getDocument().getTree());
    std::vector<juce::String> names;
    for (const auto& d : list)
        names.push_back (d.name);
    EXPECT_NE (std::find (names.begin(), names.end(), "Vox"), names.end());
    EXPECT_NE (std::find (names.begin(), names.end(), "Track"), names.end());
    EXPECT_EQ (std::find (names.begin(), names.end(), "Bare"), names.end());
    // The index is taken from the same list the menu numbers its tracks by, so 100 + voxIndex
    // selects Vox as long as the list has not changed.
    const auto voxIndex = (int) (std::find (names.begin(), names.end(), "Vox") - names.begin());

    struct Case
    {
        const char* label;
        std::function<void (AudioRecordingFlowTest&)> whileOpen;
        int result;
        const char* message; // empty: none
    };
    // Order matters here. The third row deletes the Vox track for good, and the last replaces the
    // whole project, after which the track handles above no longer belong to it. Result 150 means
    // index 50, which is beyond the list.
    const Case cases[] = {
        { "dismissed", [] (auto&) {}, 0, "" },
        { "out of range", [] (auto&) {}, 100 + 50, "" },
        { "track deleted", [&] (auto&) { arrangement().removeChild (kept, nullptr); }, 100 + voxIndex,
          "Audio arm cancelled because the destination track changed." },
        { "loop switched on", [] (auto& t) { t.loop = true; }, 1,
          "Audio arm cancelled because Loop was enabled." },
        { "project replaced",
          [] (auto& t)
          {
              t.controller->populateDefaultProject();
              t.controller->newProject (nullptr);
          },
          1, "Audio arm cancelled because the project changed." },
    };
    for (const auto& c : cases)
    {
        statuses.clear();
        loop = false;
        flow.toggle();
        ASSERT_NE (answerMenu, nullptr) << c.label;
        EXPECT_EQ (flow.getTakeState(), AudioRecordingFlow::TakeState::choosing) << c.label;
        // The change happens between opening the menu and answering it, so the flow has to check
        // its conditions again when the answer arrives.
        c.whileOpen (*this);
        std::exchange (answerMenu, nullptr) (c.result);
        EXPECT_TRUE (idle()) << c.label;
        EXPECT_FALSE (armed) << c.label;
        EXPECT_TRUE (chipsEnabled) << c.label;
        // Dismissing the menu or picking an unknown entry cancels silently. The other rows must
        // say why the arm was dropped.
        EXPECT_EQ (lastStatus(), juce::String (c.message)) << c.label;
        EXPECT_TRUE (takeFiles().isEmpty()) << c.label;
    }
}

TEST_F (AudioRecordingFlowTest, ATakeToAnExistingTrackGoesOntoIt)
{
    const auto track = addTrack ("Vox");
    const auto list = AudioRecordingFlow::listDestinations (controller->getDocument().getTree());
    int index = 0;
    // The track was added just above, so the search is sure to find it.
    while (list[(size_t) index].name != "Vox")
        ++index;
    armTo (100 + index);
    ASSERT_TRUE (armed);
    EXPECT_EQ (lastStatus(), "AUDIO armed to Vox; start playback to capture.");
    play (0.5);
    flow.stop();
    ASSERT_TRUE (pumpUntil ([&] { return idle(); }));
    EXPECT_EQ (lastStatus(), "Audio take recorded and placed.");
    ASSERT_EQ (audioClips().size(), 1u);
    // ValueTree equality compares the underlying node and not its content, so this holds only if
    // the clip went onto that very track.
    EXPECT_EQ (audioClips().front().getParent(), track);
}

TEST_F (AudioRecordingFlowTest, OutcomesThatKeepOrRemoveTheTakeFiles)
{
    struct Case
    {
        const char* label;
        double seconds;
        std::function<void (AudioRecordingFlowTest&)> whileSaving;
        const char* message;
        bool filesKept;
    };
    // Arming creates files, so a take that captured nothing has to clean up after itself. If the
    // project changes before placement, the audio has no home and its three files stay for
    // recovery.
    const Case cases[] = {
        { "never played", 0.0, [] (auto&) {}, "No audio was captured.", false },
        { "project opened while saving", 0.5, [] (auto& t) { t.controller->newProject (nullptr); },
          "Project changed; the audio take was kept for recovery.", true },
    };
    for (const auto& c : cases)
    {
        flow.takeFolder.deleteRecursively();
        statuses.clear();
        armTo (1);
        ASSERT_TRUE (armed) << c.label;
        if (c.seconds > 0.0)
            play (c.seconds);
        flow.stop();
        // stop() returns while the take is still being saved, which leaves a gap in which the
        // project can be replaced.
        c.whileSaving (*this);
        ASSERT_TRUE (pumpUntil ([&] { return idle(); })) << c.label;
        EXPECT_EQ (lastStatus(), c.message) << c.label;
        EXPECT_EQ (takeFiles().size(), c.filesKept ? 3 : 0) << c.label;
    }
}

TEST_F (AudioRecordingFlowTest, ACompletionOfAnotherArmIsRefused)
{
    // The context is a fresh one that the flow never armed. Completions are matched by context, so
    // this one is refused and the state stays idle.
    flow.finish ({}, std::make_shared<AudioTakePlacementContext>());
    EXPECT_EQ (lastStatus(), "Audio take completion no longer matches its arm.");
    EXPECT_TRUE (idle());
}

TEST_F (AudioRecordingFlowTest, TakesCutShortStillLandWithAMessageSayingHow)
{
    // Hands takes that the engine ends by itself to the flow. The device row needs this, as it
    // never calls stop().
    rig.engine->onAbortedTake = [this] (const AudioTake& take) { flow.recorderStopped (take); };
    struct Case
    {
        const char* label;
        std::function<void (AudioRecordingFlowTest&)> end;
        const char* message;
    };
    const Case cases[] = {
        { "dropped frames",
          [] (auto& t)
          {
              const auto wav = t.flow.getArmedTake()->wavFile;
              t.flow.stop();
              // The recorder's own report is still queued; this one, with an overrun, comes first.
              const auto sidecar = takeSidecarPath (wav);
              // Waits up to 1000 * 5 ms = 5 seconds for the recorder to write its sidecar. It
              // sleeps instead of pumping messages, because pumping would deliver the recorder's
              // own completion first.
              for (int i = 0; i < 1000 && !sidecar.existsAsFile(); ++i)
                  juce::Thread::sleep (5);
              juce::String error;
              auto take = readTakeSidecar (sidecar, error);
              ASSERT_TRUE (take.has_value()) << error;
              take->droppedFrames = 512;
              // Passing the context being saved makes the flow accept this report as the real one,
              // now with 512 dropped frames.
              t.flow.finish (*take, t.flow.getSavingTake());
          },
          "Audio take recorded and placed. Some input was lost to an overrun." },
        { "device stopped", [] (auto& t) { t.rig.engine->deviceManager.closeAudioDevice(); },
          "Audio take recorded and placed. The input device stopped during the take." },
    };
    for (const auto& c : cases)
    {
        statuses.clear();
        armTo (1);
        ASSERT_TRUE (armed) << c.label << lastStatus();
        play (0.5);
        c.end (*this);
        // The message is looked for among all statuses, since the recorder's queued report may add
        // another one after it.
        ASSERT_TRUE (pumpUntil ([&] { return idle() && statuses.contains (c.message); }))
            << c.label << ": " << statuses.joinIntoString (" | ");
        EXPECT_TRUE (takeFiles().isEmpty()) << c.label;
    }
    // Both rows record into the same project, so each cut-short take must have left one clip.
    EXPECT_EQ (audioClips().size(), 2u);
}
TEST_F (AudioRecordingFlowTest, QuittingMidTakeWaitsUntilTheTakeIsPlaced)
{
    armTo (1);
    ASSERT_TRUE (armed);
    play (0.5);
    juce::StringArray seenAtQuit;
    // The callback copies the statuses at the moment it runs, which shows afterwards what had
    // already happened by then.
    flow.whenNoTake ([&] { seenAtQuit = statuses; });
    // Asking to quit stops the running take by itself; the test never calls stop() or toggle()
    // again.
    EXPECT_EQ (flow.getTakeState(), AudioRecordingFlow::TakeState::saving);
    EXPECT_TRUE (seenAtQuit.isEmpty());
    ASSERT_TRUE (pumpUntil ([&] { return !seenAtQuit.isEmpty(); }));
    EXPECT_EQ (seenAtQuit[seenAtQuit.size() - 1], "Audio take recorded and placed.");
    EXPECT_EQ (audioClips().size(), 1u);

    bool ranAtOnce = false;
    // With no take in progress the callback runs inside the call, so nothing is pumped before the
    // check.
    flow.whenNoTake ([&] { ranAtOnce = true; });
    EXPECT_TRUE (ranAtOnce);
}

} // namespace
} // namespace mirelo
