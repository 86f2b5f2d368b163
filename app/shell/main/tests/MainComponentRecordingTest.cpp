/*
 * Tests recording as the main component controls it: touch automation, score takes, the refusals
 * of the record toggle and arming from an instrument row. The transport is faked by writing the
 * engine's playing flag and playhead directly, so each test picks its own moment. Beginning a
 * gesture answers 1 when the touch starts, 2 when it is refused with a status message, and 0 when
 * there is nothing to say and no message appears.
 */
#include "app/shell/flows/AudioRecordingFlow.h"
#include "app/shell/flows/ScoreRecorder.h"
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/tests/MainComponentFixture.h"
#include "app/views/patterns/PatternsView.h"

namespace mirelo
{
namespace
{
struct MainRecording : testing::MainComponentFixture
{
    void setArmed (bool armed, RecordMode mode)
    {
        MainComponentTestAccess::setRecordArmed (*main, armed, mode);
    }

    // Built from the id of the project's own master strip, so the target names a strip that the
    // current tree holds.
    juce::String gainTarget()
    {
        const auto strip = ProjectDocument::findMasterStripId (tree());
        return "mixer/" + strip + "/gain";
    }

    // Writes with no undo manager, so a lane added here leaves no step in the undo history.
    juce::ValueTree addLane (const juce::String& target, bool enabled)
    {
        auto automation = tree().getOrCreateChildWithName (ids::AUTOMATION, nullptr);
        juce::ValueTree lane (ids::LANE);
        lane.setProperty (ids::target, target, nullptr);
        lane.setProperty (ids::enabled, enabled, nullptr);
        automation.appendChild (lane, nullptr);
        return lane;
    }
};

TEST_F (MainRecording, TouchAnswersAndTextsByState)
{
    const auto automated = gainTarget();
    const auto disabledTarget = "mixer/" + ProjectDocument::findMasterStripId (tree()) + "/pan";
    addLane (automated, true);
    addLane (disabledTarget, false);
    struct Case
    {
        const char* label;
        bool armed;
        RecordMode mode;
        bool playing;
        juce::String target;
        int answer;
        const char* message; // empty: none
    };
    const Case cases[] = {
        { "read", false, RecordMode::SCORE, false, automated, 2,
          "Automation is in Read. Arm AUTO to write this control." },
        { "no lane", false, RecordMode::SCORE, false, "mixer/none/gain", 0, "" },
        { "disabled lane", false, RecordMode::SCORE, false, disabledTarget, 0, "" },
        { "SCORE armed", true, RecordMode::SCORE, true, automated, 2,
          "Disarm SCORE recording before editing this control." },
        { "AUDIO armed", true, RecordMode::AUDIO, true, "mixer/none/gain", 2,
          "Disarm AUDIO recording before editing this control." },
        { "AUTO stopped", true, RecordMode::AUTO, false, automated, 2,
          "Start playback before writing Touch automation." },
        { "AUTO, lane off", true, RecordMode::AUTO, true, disabledTarget, 2,
          "This automation lane is disabled; enable it before Touch." },
        { "AUTO, not a target", true, RecordMode::AUTO, true, "nonsense", 2,
          "This control cannot be automated." },
    };
    for (const auto& c : cases)
    {
        // Cases with an empty message would otherwise see the text left by the case before.
        main->postStatus ({}, 0);
        setArmed (c.armed, c.mode);
        main->getEngine().playing = c.playing;
        EXPECT_EQ (main->beginAutomationGesture (c.target, "Gain", 0.0), c.answer) << c.label;
        EXPECT_EQ (main->getStatusMessage(), juce::String (c.message)) << c.label;
    }
}

TEST_F (MainRecording, ATouchIsWrittenOnReleaseAndOnStopWhileHeld)
{
    const auto target = gainTarget();
    setArmed (true, RecordMode::AUTO);
    auto& engine = main->getEngine();
    // The first pass ends the touch by releasing it, the second by stopping the transport.
    // Starting the second at 96000 keeps its span, 96000 to 120000, clear of the first, 0 to
    // 24000.
    for (const bool stopWhileHeld : { false, true })
    {
        engine.playing = true;
        engine.playheadSample = stopWhileHeld ? 96000 : 0;
        ASSERT_EQ (main->beginAutomationGesture (target, "Master", -3.0), 1) << main->getStatusMessage();
        EXPECT_EQ (main->getStatusMessage(), "Touch writing Master.");
        // A second control is refused while the first is held, and the refusal must leave the
        // first gesture running, since the update and the ending below still belong to it.
        EXPECT_EQ (main->beginAutomationGesture (
                       "mixer/" + ProjectDocument::findMasterStripId (tree()) + "/pan", "Pan", 0.0),
                   2);
        EXPECT_EQ (main->getStatusMessage(), "Finish the current automation gesture first.");
        engine.playheadSample = engine.playheadSample.load() + 24000;
        main->updateAutomationGesture (target, -6.0);
        // Stopping has to finish the held gesture by itself: endAutomationGesture is not called on
        // this path, so the last value given is the -6.0 of the update.
        if (stopWhileHeld)
            main->stopPlayback();
        else
            main->endAutomationGesture (target, -9.0);
        EXPECT_EQ (main->getStatusMessage(), "Touch automation written.") << stopWhileHeld;
        EXPECT_FALSE (main->getController().getDocument().getUndoManager().getUndoDescription().isEmpty());
    }
    // This test adds no lane of its own, yet expects one for the target with points in it after
    // the touches.
    const auto lane = tree().getChildWithName (ids::AUTOMATION).getChildWithProperty (ids::target, target);
    EXPECT_TRUE (lane.isValid());
    EXPECT_GT (lane.getNumChildren(), 0);
}

TEST_F (MainRecording, RecordInScoreModeArmsAndDisarmsOneRecordStep)
{
    setArmed (false, RecordMode::SCORE);
    EXPECT_TRUE (perform (commands::record));
    EXPECT_TRUE (main->isRecordArmed());
    EXPECT_TRUE (main->getEngine().recordingActive.load());
    // Fetched while the take is running, so the same part can be examined after the second record
    // command has disarmed.
    const auto target = main->getScoreRecorder().getTarget();
    ASSERT_TRUE (target.hasType (ids::PART));
    main->getEngine().deviceSampleRate = 48000.0;
    // The times come to 100000 and 112000. The device rate is set beforehand so that they have a
    // known rate to be converted with.
    main->writeRecordedNote (4000 * 25, 4480 * 25, 60, 100);
    EXPECT_TRUE (perform (commands::record));
    EXPECT_FALSE (main->isRecordArmed());
    EXPECT_FALSE (main->getEngine().recordingActive.load());
    // The whole take, from arming to disarming, has to come out as a single step under this name.
    EXPECT_EQ (doc().getUndoManager().getUndoDescription(), "Record");
    EXPECT_EQ (target.getChildWithName (ids::NOTES).getNumChildren(), 1);
}

TEST_F (MainRecording, RefusalsOfTheToggle)
{
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::SONG));
    struct Case
    {
        RecordMode mode;
        const char* message;
    };
    // A pattern is selected before the switch to PAT, so that the refusals below come from the
    // playback mode and not from an empty selection.
    main->getPatternsView()->selectedPatternId =
        tree().getChildWithName (ids::PATTERNS).getChild (0)[ids::id];
    ASSERT_TRUE (main->setPlaybackMode (PlaybackMode::PAT));
    for (const auto& c : { Case { RecordMode::SCORE, "Switch to SONG before recording." },
                           Case { RecordMode::AUTO, "Switch to SONG before recording." },
                           Case { RecordMode::AUDIO, "Switch to SONG before recording audio." } })
    {
        setArmed (false, c.mode);
        main->toggleAudioRecord();
        EXPECT_EQ (main->getStatusMessage(), c.message);
        EXPECT_FALSE (main->isRecordArmed());
    }
    // All the toggles were refused, so there is no audio take that quitting would have to wait
    // for.
    EXPECT_FALSE (main->deferQuitForAudioTake());
}
TEST_F (MainRecording, ARowArmRecordsIntoThatRowAfterAShortWait)
{
    auto pattern = tree().getChildWithName (ids::PATTERNS).getChild (0);
    ASSERT_TRUE (pattern.isValid());
    doc().addChannel ("ch-row", "Row", {}, 60, ProjectDocument::findMasterStripId (tree()));
    const auto part = doc().findOrAddPart (pattern, "ch-row");
    auto& patterns = *main->getPatternsView();
    patterns.refreshFromProject();
    patterns.selectedPatternId = pattern[ids::id];
    // Starts from a mode other than SCORE, which makes the change to SCORE below visible as the
    // work of the row's callback.
    setArmed (false, RecordMode::AUTO);

    patterns.onRecordInstrument ("ch-row");
    EXPECT_EQ (main->getRecordMode(), RecordMode::SCORE);
    // The mode changes at once but arming does not: it arrives through the message loop, which is
    // why the next step pumps messages instead of checking directly.
    EXPECT_FALSE (main->isRecordArmed());
    ASSERT_TRUE (testing::runMessagesUntil ([&] { return main->isRecordArmed(); }));
    // Trees compare equal when they refer to the same node, so this demands the part created above
    // and not a second one for the same channel.
    EXPECT_EQ (main->getScoreRecorder().getTarget(), part);
    EXPECT_TRUE (patterns.isRecordingInto ("ch-row"));
}

} // namespace
} // namespace mirelo
