/*
 * Checks what is offered after an unclean exit: autosaved projects first, then audio takes that
 * were recorded but not imported. Tests leave real autosaves and takes on disk, start a scan and
 * answer the queued boxes by button index, where 0 restores and 2 leaves for later; button 1
 * discards an autosave but reveals a take. The outcome is read from the last status, the files
 * that remain and the document. An answer can open the next box at once, so the front box is
 * checked again after it.
 */
#include "app/shell/flows/RecoveryFlow.h"
#include "app/engine/recording/TakeSidecars.h"
#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/tests/AutosaveTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/tests/RecordingFlowTestSupport.h"

namespace mirelo
{
namespace
{
using testing::pumpUntil;

struct RecoveryFlowTest : testing::RecordingRig, ::testing::Test
{
    juce::Component owner;
    RecoveryFlow flow { *controller, owner, hooks };
    juce::File folder = testing::freshFolder ("recovery-takes");
    juce::StringArray revealed;

    RecoveryFlowTest()
    {
        // The autosave folder is shared by all tests in the process. It is emptied before and
        // after each one, so that a test finds only the autosaves it left itself.
        autosaveFolder().deleteRecursively();
        flow.takeFolder = folder;
        // Notes the file name instead of opening a file browser.
        flow.revealFile = [this] (const juce::File& file) { revealed.add (file.getFileName()); };
    }
    ~RecoveryFlowTest() override { autosaveFolder().deleteRecursively(); }

    /** What a process that died with unsaved changes leaves behind. */
    static void leaveAutosave (const juce::String& title)
    {
        // A second controller makes a change and has its timer callback called directly, so the
        // test need not wait for the timer. It then goes out of scope without saving, and the
        // autosave stays behind.
        testing::ControllerHarness other;
        other.rename (title);
        other.controller->timerCallback();
    }

    /** A take of the real recorder, finished with its recovery sidecar. */
    AudioTake recordTake (const juce::String& name, std::int64_t playhead = 0)
    {
        juce::String error;
        const auto wav = folder.getChildFile (name);
        EXPECT_TRUE (rig.engine->startAudioRecording (wav, error)) << error;
        // The order follows a real recording: open the file, mark it active, run one block of 256
        // samples from the given playhead, then stop. The playhead becomes the take's recorded
        // position.
        rig.engine->setAudioRecordingActive (true);
        rig.engine->playheadSample = playhead;
        rig.engine->playing = true;
        rig.block (256);
        rig.engine->playing = false;
        rig.engine->setAudioRecordingActive (false);
        std::optional<AudioTake> take;
        // The finished take arrives through a callback while messages are pumped, so it is held in
        // an optional until then. If it never comes, the expectation fails and an empty take is
        // returned.
        rig.engine->stopAudioRecording ([&] (const AudioTake& t) { take = t; });
        EXPECT_TRUE (pumpUntil ([&] { return take.has_value(); }));
        EXPECT_TRUE (takeSidecarPath (wav).existsAsFile());
        return take.value_or (AudioTake {});
    }

    bool boxShown() const { return !dialogs->boxes.empty(); }
    juce::String boxTitle() const
    {
        return dialogs->boxes.empty() ? juce::String() : dialogs->boxes.front().title;
    }
    juce::String boxText() const
    {
        return dialogs->boxes.empty() ? juce::String() : dialogs->boxes.front().text;
    }
};

TEST_F (RecoveryFlowTest, LaterOnTheFirstOfTwoAutosavesKeepsBothThenAsksAboutTakes)
{
    leaveAutosave ("First");
    leaveAutosave ("Second");
    recordTake ("take-a.wav");
    // The box does not open within the call, so messages are pumped until it is there.
    flow.scanRecoveredProjects();
    ASSERT_TRUE (pumpUntil ([&] { return boxShown(); }));
    EXPECT_EQ (boxTitle(), "Recover autosaved project");
    EXPECT_TRUE (boxText().startsWith ("Project: ")) << boxText();
    EXPECT_TRUE (boxText().contains ("\nOriginal: location unavailable; Restore will open it as untitled."));
    EXPECT_TRUE (boxText().endsWith ("\n\nRestore this autosaved project without overwriting the original?"));

    // Later applies to the whole queue: the count of 2 includes the autosave just shown, the
    // second is not asked about, and the question about the take follows directly.
    dialogs->answer (2);
    EXPECT_EQ (statuses.joinIntoString ("|"), "2 more autosaves kept — offered again next launch.");
    ASSERT_EQ (dialogs->boxes.size(), 1u);
    EXPECT_EQ (boxTitle(), "Recover audio take");
    EXPECT_EQ (autosaveFolder().findChildFiles (juce::File::findFiles, false, "*.autosave.krv").size(), 2);
    EXPECT_EQ (RecoveryFlow::laterMessage (1), "1 more autosave kept — offered again next launch.");
}

TEST_F (RecoveryFlowTest, RestoreWithUnsavedChangesAsksAboutThemFirst)
{
    leaveAutosave ("Kept");
    rename ("Open work");
    flow.scanRecoveredProjects();
    ASSERT_TRUE (pumpUntil ([&] { return boxShown(); }));
    dialogs->answer (0);
    ASSERT_EQ (boxTitle(), "Unsaved changes");
    // Button 2 on the unsaved changes box backs out, which postpones the recovery and keeps the
    // open project. Button 1, used further down, gives the open work up.
    dialogs->answer (2);
    EXPECT_EQ (lastStatus(), "Project recovery postponed; autosaves were kept.");
    EXPECT_EQ (controller->getProjectTitle(), "Open work");

    // Asked again, this time the open work is given up and the autosave comes back.
    flow.scanRecoveredProjects();
    ASSERT_TRUE (pumpUntil ([&] { return boxShown(); }));
    dialogs->answer (0);
    ASSERT_EQ (boxTitle(), "Unsaved changes");
    dialogs->answer (1);
    EXPECT_EQ (lastStatus(), "Autosaved project restored. Save to keep it.");
    EXPECT_EQ (controller->getProjectTitle(), "Kept");
}

TEST_F (RecoveryFlowTest, DiscardDeletesAndAChangedProjectKeeps)
{
    const auto autosaves = []
    { return autosaveFolder().findChildFiles (juce::File::findFiles, false, "*.autosave.krv"); };
    leaveAutosave ("First");
    leaveAutosave ("Second");
    flow.scanRecoveredProjects();
    ASSERT_TRUE (pumpUntil ([&] { return boxShown(); }));
    dialogs->answer (1);
    EXPECT_EQ (autosaves().size(), 1);
    ASSERT_EQ (boxTitle(), "Recover autosaved project") << "the next autosave is asked about at once";

    const auto generation = controller->getGeneration();
    controller->newProject (nullptr);
    // The recovery question is tied to the project that was open when it was asked. This makes
    // sure that the swap really changed the generation; otherwise the refusal below would have no
    // cause.
    ASSERT_NE (controller->getGeneration(), generation);
    ASSERT_EQ (boxTitle(), "Recover autosaved project");
    dialogs->answer (0);
    EXPECT_EQ (lastStatus(), "Autosave kept because the current project changed.");
    EXPECT_EQ (autosaves().size(), 1);
    // The refusal also empties the queue, so no further autosave is offered for a project that has
    // changed.
    EXPECT_TRUE (flow.pendingAutosaves().empty());
}

TEST_F (RecoveryFlowTest, OnlyTheSixtyFourOldestTakesAreOfferedInOneRun)
{
    // Names are padded to three digits and recorded in order, so age and name agree. Of take-000
    // to take-069, the first 64 end at take-063.
    for (int i = 0; i < 70; ++i)
        recordTake ("take-" + juce::String (i).paddedLeft ('0', 3) + ".wav");
    flow.scanRecoveredTakes();
    ASSERT_EQ (flow.pendingTakes().size(), 64u);
    EXPECT_EQ (flow.pendingTakes().back().take.file.getFileName(), "take-063.wav");
    EXPECT_TRUE (boxText().contains ("take-000.wav"));
    EXPECT_TRUE (boxText().contains ("Its original project/track is not open."));

    // Reveal keeps the files and asks the next question at once.
    dialogs->answer (1);
    EXPECT_EQ (revealed.joinIntoString (","), "take-000.wav");
    EXPECT_TRUE (boxText().contains ("take-001.wav"));
    EXPECT_TRUE (folder.getChildFile ("take-000.wav").existsAsFile());
}

TEST_F (RecoveryFlowTest, ATakeOfTheOpenProjectReturnsToItsTrackAndPosition)
{
    const auto projectFile = testing::freshFolder ("recovery-projects").getChildFile ("Song.krv");
    auto track = controller->getDocument().insertArrangeTrack ("Vox", {}, 0);
    // The project needs a file on disk, because the placement written below refers to it by its
    // path.
    controller->save (nullptr);
    dialogs->choose (projectFile);
    ASSERT_TRUE (projectFile.existsAsFile());

    const auto take = recordTake ("take-20260101-120000-aaaaaaaa.wav", 48000);
    // This placement links the take to the open project and, by mixer id, to the Vox track.
    // Without it the take would go to a new track.
    AudioTakePlacementContext context;
    context.wavFile = take.file;
    context.projectPath = projectFile.getFullPathName();
    context.projectName = "Song";
    context.targetMixerId = track[ids::mixer].toString();
    context.targetTrackName = "Vox";
    juce::String error;
    ASSERT_TRUE (writeTakePlacement (context, error)) << error;

    flow.scanRecoveredTakes();
    ASSERT_EQ (boxTitle(), "Recover audio take");
    EXPECT_TRUE (
        boxText().contains ("\n\nOriginal project: Song\nDestination: Vox\n\nRestore it at its recorded "
                            "transport position?"))
        << boxText();
    dialogs->answer (0);
    ASSERT_TRUE (pumpUntil ([&] { return lastStatus() == "Recovered audio take imported."; }))
        << lastStatus();
    ASSERT_EQ (audioClips().size(), 1u);
    // ValueTree equality compares the node itself, so the clip must sit on this very track and not
    // on one that looks the same.
    EXPECT_EQ (audioClips().front().getParent(), track);
    EXPECT_EQ ((juce::int64) audioClips().front()[ids::start], takeStartTick (take, context, 0));
    // The line above would also hold if both sides were 0. This bound shows that the recorded
    // playhead really moved the clip.
    EXPECT_GT ((juce::int64) audioClips().front()[ids::start], 1900);
    EXPECT_EQ (controller->getDocument().getUndoManager().getUndoDescription(), "Recover audio take");
    // After a successful import the wav and both of its sidecars are gone, so the take isn't
    // offered again.
    EXPECT_FALSE (take.file.exists());
    EXPECT_FALSE (takeSidecarPath (take.file).exists());
    EXPECT_FALSE (placementSidecarPath (take.file).exists());
}

TEST_F (RecoveryFlowTest, ATakeWithoutPlacementGoesToANewTrackAtTheSnappedPlayhead)
{
    // The take was recorded at sample 96000, but with no placement that position is not used; the
    // clip starts at the snapped playhead, 1920.
    const auto take = recordTake ("take-b.wav", 96000);
    playheadTick = 1920;
    const auto tracksBefore = arrangement().getNumChildren();
    flow.scanRecoveredTakes();
    ASSERT_TRUE (boxShown());
    dialogs->answer (0);
    ASSERT_TRUE (pumpUntil ([&] { return lastStatus() == "Recovered audio take imported."; }))
        << lastStatus();
    EXPECT_EQ (arrangement().getNumChildren(), tracksBefore + 1);
    ASSERT_EQ (audioClips().size(), 1u);
    EXPECT_EQ ((juce::int64) audioClips().front()[ids::start], 1920);
    EXPECT_FALSE (take.file.exists());
}

TEST_F (RecoveryFlowTest, ATakeIsKeptWhileRecordingAndForLater)
{
    const auto take = recordTake ("take-c.wav");
    // Stands for a recording in progress. The question still appears, and only the answer to
    // restore is refused.
    flow.canImportTake = [] { return false; };
    flow.scanRecoveredTakes();
    dialogs->answer (0);
    EXPECT_EQ (lastStatus(), "Stop recording before importing a recovered take.");
    EXPECT_TRUE (take.file.existsAsFile());
    EXPECT_FALSE (boxShown());
    EXPECT_TRUE (audioClips().empty());

    // The refused take turns up again in a second scan. Later keeps the wav and its sidecar.
    flow.scanRecoveredTakes();
    dialogs->answer (2);
    EXPECT_TRUE (take.file.existsAsFile());
    EXPECT_TRUE (takeSidecarPath (take.file).existsAsFile());
}
} // namespace
} // namespace mirelo
