/*
 * Tests how the controller autosaves a project, cleans the autosave up and restores it after a
 * crash. A ControllerHarness stands for one run of the application: leaving its scope without
 * saving plays the crash, and a second harness plays the next start. The autosave folder on disk
 * is what links the two runs. Ticks are made by calling timerCallback directly, after pending
 * change notifications have been delivered, and restoring takes an entry from a scan made
 * beforehand.
 */
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/autosave/tests/AutosaveTestSupport.h"

#include "testing/LogCapture.h"

namespace mirelo
{
namespace
{
using testing::ControllerHarness;

// The autosave folder and the captured log are shared by all tests here, so both are cleared
// before a test; a leftover autosave would otherwise turn up in another test's scan.
class ControllerAutosave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        autosaveFolder().deleteRecursively();
        corvane::testing::LogCapture::instance().clear();
    }

    void TearDown() override { autosaveFolder().deleteRecursively(); }

    /** Scans through the controller, as the main window does at start-up. */
    ProjectAutosaveScanResult scanWith (ProjectController& controller)
    {
        // The scan reports through a callback, so the message loop has to run until it arrives.
        // After a timeout the test fails and an empty result is returned.
        std::optional<ProjectAutosaveScanResult> result;
        controller.scanAutosavesAsync ([&result] (ProjectAutosaveScanResult scanned)
                                       { result = std::move (scanned); });
        EXPECT_TRUE (testing::runMessagesUntil ([&result] { return result.has_value(); }));
        return result.value_or (ProjectAutosaveScanResult {});
    }

    /** Saves a never-saved project through the chooser. */
    static void saveAs (ControllerHarness& app, const juce::File& file)
    {
        // Saving a project that has no file yet queues a chooser, and the next line answers the
        // oldest one queued. No other chooser may be waiting at this point.
        app.controller->save (nullptr);
        app.dialogs->choose (file);
        ASSERT_TRUE (file.existsAsFile());
    }

    /** Leaves the autosave of an untitled project with one audio clip, as a process that died
        without saving does; its staging folder and the staged copy are gone with it. */
    void leaveAutosaveWithMedia()
    {
        // Destroyed at the end of this function without a save, which leaves the autosave behind
        // as the one remaining copy of the audio.
        ControllerHarness first;
        StagedWavFile staged;
        juce::String error;
        ASSERT_TRUE (first.controller->stageSample (
            testing::writeTestWav (projects.getChildFile ("loop.wav"), 1), staged, error))
            << error;
        AudioImportResult imported;
        std::vector<StagedWavFile> files { staged };
        first.controller->getDocument().importAudio (imported, files, {}, 0, {});
        ASSERT_TRUE (imported.applied) << imported.error;
        // The undo manager announces changes asynchronously. Without this wait the tick could
        // still see an unchanged project and write nothing.
        testing::deliverChanges();
        first.controller->timerCallback();
    }

    /** The size of the asset's media in a saved archive; 0 when they are missing. */
    static juce::int64 savedMediaBytes (const juce::File& archive, const juce::String& assetId)
    {
        juce::ZipFile zip (archive);
        // Media are stored under the asset's id, so asset "a1" is looked up as audio/a1.wav.
        const auto* media = zip.getEntry ("audio/" + assetId + ".wav");
        return media != nullptr ? media->uncompressedSize : 0;
    }

    juce::File projects = testing::freshFolder ("controller-autosave");
};

TEST_F (ControllerAutosave, AnEditedProjectAutosavesWithinOneTickAndOnlyWhenChanged)
{
    // A tick before the first edit comes first, to show that it is the change and not the timer
    // that causes a write.
    ControllerHarness app;
    app.controller->timerCallback();
    EXPECT_FALSE (app.controller->autosaveFile().exists()) << "a clean project writes nothing";

    app.rename ("Draft");
    app.controller->timerCallback();

    const auto autosave = app.controller->autosaveFile();
    EXPECT_EQ (autosave.getParentDirectory(), autosaveFolder());
    EXPECT_EQ (autosave.getFileName(), "untitled-" + app.controller->getSessionId() + ".autosave.krv");
    ASSERT_TRUE (autosave.existsAsFile());
    EXPECT_EQ (readProjectArchive (autosave).project.getChildWithName (ids::META)[ids::title].toString(),
               "Draft");

    juce::String error;
    // The sidecar next to the autosave records which project it belongs to. The original path is
    // empty here because the project has never been saved.
    const auto metadata = readRecoverySidecar (recoverySidecarFor (autosave), error);
    ASSERT_TRUE (metadata.has_value()) << error;
    EXPECT_EQ (metadata->originalProjectPath, "");
    EXPECT_EQ (metadata->projectName, "Draft");
    EXPECT_TRUE (app.controller->isDirty()) << "an autosave is no save";

    // The file is deleted behind the controller's back so that a needless second write would show:
    // if the tick wrote again, the file would be back.
    autosave.deleteFile();
    app.controller->timerCallback();
    EXPECT_FALSE (autosave.exists()) << "nothing changed since the last autosave";
}

TEST_F (ControllerAutosave, AFailedCaptureSkipsTheAutosaveAndTriesAgainNextTick)
{
    ControllerHarness app;
    bool captureFails = true;
    // The capture runs before an autosave is written. Its first value tells whether it succeeded,
    // and the message of a failed one ends up in the log.
    app.controller->captureRuntimeState = [&captureFails]
    {
        return RuntimeStateCaptureResult { !captureFails, false,
                                           captureFails ? "The synth did not answer." : "" };
    };
    app.rename ("Draft");

    app.controller->timerCallback();
    EXPECT_FALSE (app.controller->autosaveFile().exists());
    EXPECT_EQ (corvane::testing::LogCapture::instance().countStartingWith (
                   "autosave skipped: The synth did not answer."),
               1);

    // No edit is made between the two ticks, so the second can write only if the skipped one left
    // the change pending.
    captureFails = false;
    app.controller->timerCallback();
    EXPECT_TRUE (app.controller->autosaveFile().existsAsFile());
}

TEST_F (ControllerAutosave, AnAutosaveThatCannotStartIsRetriedAndABrokenSidecarKeepsIt)
{
    ControllerHarness app;
    app.rename ("Draft");
    const auto autosave = app.controller->autosaveFile();
    auto& log = corvane::testing::LogCapture::instance();

    // A file where the folder should be: nothing can be written until it is gone.
    const auto corvaneFolder = autosaveFolder().getParentDirectory();
    // Removes the parent of the autosave folder and puts a plain file in its place, so that the
    // folder can't be created. The autosave's path was taken earlier and stays the same.
    corvaneFolder.deleteRecursively();
    ASSERT_TRUE (corvaneFolder.replaceWithText ("in the way"));
    app.controller->timerCallback();
    EXPECT_EQ (log.countStartingWith ("autosave skipped: directory unavailable"), 1);
    EXPECT_FALSE (autosave.exists());

    ASSERT_TRUE (corvaneFolder.deleteFile());
    // Creates a file below the sidecar's own path, which turns that path into a folder that is not
    // empty. The autosave can then be written but its sidecar can't take its place.
    ASSERT_TRUE (recoverySidecarFor (autosave).getChildFile ("blocker").create());
    app.controller->timerCallback();
    ASSERT_TRUE (autosave.existsAsFile()) << "the change was still pending";
    EXPECT_EQ (log.countStartingWith ("autosave identity metadata failed: The project autosave metadata "
                                      "could not be committed."),
               1);

    // The autosave itself counts: nothing is pending until the next change.
    autosave.deleteFile();
    // If the failed sidecar had left the change pending, this tick would bring the deleted
    // autosave back.
    app.controller->timerCallback();
    EXPECT_FALSE (autosave.exists());
}

TEST_F (ControllerAutosave, SavingOrAnsweringNoDeletesTheAutosave)
{
    ControllerHarness app;
    app.rename ("Draft");
    app.controller->timerCallback();
    // The path is taken before saving because autosaveFile() depends on the project's file: its
    // name starts with "untitled-" now and with "Song-" once Song.krv exists.
    const auto untitled = app.controller->autosaveFile();
    ASSERT_TRUE (untitled.existsAsFile());

    saveAs (app, projects.getChildFile ("Song.krv"));
    EXPECT_FALSE (untitled.exists());
    EXPECT_FALSE (recoverySidecarFor (untitled).exists());

    app.rename ("Song, edited");
    app.controller->timerCallback();
    const auto named = app.controller->autosaveFile();
    ASSERT_TRUE (named.existsAsFile());
    EXPECT_TRUE (named.getFileName().startsWith ("Song-"));

    app.controller->newProject (nullptr);
    // Button 1 is "No". Giving up the changes also gives up their autosave and its sidecar.
    EXPECT_EQ (app.dialogs->answer (1), "Unsaved changes");
    EXPECT_FALSE (named.exists());
    EXPECT_FALSE (recoverySidecarFor (named).exists());

    // No tick runs between this rename and the save, so there is no autosave to delete. Cleaning
    // up must accept that without logging a failure.
    app.rename ("Never autosaved");
    saveAs (app, projects.getChildFile ("Quick.krv"));
    EXPECT_FALSE (app.controller->isDirty());
    EXPECT_EQ (
        corvane::testing::LogCapture::instance().countStartingWith ("project autosave cleanup failed: "), 0);
}

TEST_F (ControllerAutosave, AProjectKilledBeforeSavingIsFoundAndRestored)
{
    const auto song = projects.getChildFile ("Song.krv");
    // Holds the tree the restored project is compared with. It is written as an archive as well,
    // so both sides have been through the same writing and reading.
    const auto expected = projects.getChildFile ("expected.krv");
    {
        ControllerHarness first;
        first.rename ("Song");
        saveAs (first, song);
        // Saved well before the autosave below, which therefore is newer and not superseded.
        song.setLastModificationTime (testing::wholeSecondsNow() - juce::RelativeTime::seconds (60));
        first.rename ("Song, second verse");
        auto& document = first.controller->getDocument();
        document.addPattern ("pat-verse", "Verse", 7680, {});
        // The pattern is added directly on the document, without the harness's rename that
        // delivers its own changes, so the notification has to be delivered here.
        testing::deliverChanges();
        first.controller->timerCallback();
        // What the edited tree becomes through the archive's own normal form.
        ASSERT_TRUE (writeProjectArchive (document.getTree(), expected, {}, nullptr));
    } // the process dies here: no save, no cleanup

    ControllerHarness next;
    next.controller->clock = [] { return testing::wholeSecondsNow(); };
    const auto result = scanWith (*next.controller);
    ASSERT_EQ (result.entries.size(), 1u);
    const auto& entry = result.entries[0];
    EXPECT_EQ (entry.projectName, "Song, second verse");
    EXPECT_TRUE (entry.hasOriginalProject);
    EXPECT_EQ (entry.originalProjectPath, song.getFullPathName());

    const auto generation = next.controller->getGeneration();
    ASSERT_TRUE (next.controller->restoreRecoveredProject (entry));
    // Restoring replaces the project, and the raised generation makes jobs started before it out
    // of date.
    EXPECT_GT (next.controller->getGeneration(), generation);
    const ProjectDocument edited (readProjectArchive (expected).project);
    EXPECT_TRUE (next.controller->getDocument().getTree().isEquivalentTo (edited.getTree()))
        << next.controller->getDocument().getTree().toXmlString();
    EXPECT_TRUE (next.controller->isDirty());
    // The project belongs to Song.krv again, so that is its current file, while its media are
    // still read from the autosave. The two paths must not be confused.
    EXPECT_EQ (next.controller->getCurrentFile(), song);
    EXPECT_EQ (next.controller->getMediaSourceArchive().getFullPathName(), entry.autosaveFile);

    next.rename ("Song, third verse");
    next.controller->timerCallback();
    // The restored project goes on using the autosave it came from. A new name for the new session
    // would leave two autosaves of the same song, and the next scan would offer both.
    EXPECT_EQ (next.controller->autosaveFile().getFullPathName(), entry.autosaveFile);
    EXPECT_EQ (autosaveFolder().findChildFiles (juce::File::findFiles, false, "*.autosave.krv").size(), 1);
    EXPECT_EQ (readProjectArchive (juce::File (entry.autosaveFile))
                   .project.getChildWithName (ids::META)[ids::title]
                   .toString(),
               "Song, third verse");
}

TEST_F (ControllerAutosave, TheScanMeasuresAgeByTheControllersClock)
{
    {
        ControllerHarness first;
        first.rename ("Old work");
        first.controller->timerCallback();
    }
    ControllerHarness next;
    // Taken once and copied into both clocks, so that the two scans differ by their offsets of 29
    // and 31 days and not by the time the test takes.
    const auto written = testing::wholeSecondsNow();
    next.controller->clock = [written] { return written + juce::RelativeTime::days (29); };
    EXPECT_EQ (scanWith (*next.controller).entries.size(), 1u);

    next.controller->clock = [written] { return written + juce::RelativeTime::days (31); };
    const auto later = scanWith (*next.controller);
    EXPECT_TRUE (later.entries.empty());
    EXPECT_EQ (later.expiredDeleted, 1);
    // Counts all files in the folder, so a sidecar left behind by the expired autosave would be
    // noticed too.
    EXPECT_EQ (autosaveFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (ControllerAutosave, RestoreRefusesAnAutosaveThatChangedAfterTheScan)
{
    {
        ControllerHarness first;
        first.rename ("Lost work");
        first.controller->timerCallback();
    }
    ControllerHarness next;
    const auto result = scanWith (*next.controller);
    ASSERT_EQ (result.entries.size(), 1u);

    const juce::File autosave (result.entries[0].autosaveFile);
    // Moves the time five seconds back from what the scan recorded. A check for newer files alone
    // would miss this, so the time has to match the entry.
    autosave.setLastModificationTime (result.entries[0].modified - juce::RelativeTime::seconds (5));
    const auto generation = next.controller->getGeneration();
    EXPECT_FALSE (next.controller->restoreRecoveredProject (result.entries[0]));
    EXPECT_EQ (next.controller->getGeneration(), generation);
    EXPECT_EQ (next.controller->getProjectTitle(), "Untitled");
}

TEST_F (ControllerAutosave, AnAutosaveInterruptedMidWriteLeavesTheLastCompleteOneToRecover)
{
    // Declared outside the block because the path is needed after the first run has ended.
    juce::File autosave;
    {
        ControllerHarness first;
        first.rename ("Take 1");
        first.controller->timerCallback();
        autosave = first.controller->autosaveFile();
        first.rename ("Take 2");

        // The next tick dies while the archive writer fills its temporary file beside the
        // autosave: half an archive is left, the autosave itself is untouched.
        const auto complete = projects.getChildFile ("take2.krv");
        // Written in full to another place first, so that the partial file below holds the true
        // beginning of an archive and not made-up bytes.
        ASSERT_TRUE (writeProjectArchive (first.controller->getDocument().getTree(), complete, {}, nullptr));
        juce::MemoryBlock bytes;
        complete.loadFileAsData (bytes);
        // Dropping the extension turns untitled-X.autosave.krv into
        // untitled-X.autosave_temp5f3a9c21.krv, which no longer ends in .autosave.krv. The scan
        // must not offer it as an autosave of its own.
        const auto partial =
            autosave.getSiblingFile (autosave.getFileNameWithoutExtension() + "_temp5f3a9c21.krv");
        partial.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }

    ControllerHarness next;
    const auto result = scanWith (*next.controller);
    ASSERT_EQ (result.entries.size(), 1u);
    EXPECT_EQ (result.entries[0].autosaveFile, autosave.getFullPathName());
    EXPECT_EQ (result.entries[0].projectName, "Take 1");
    ASSERT_TRUE (next.controller->restoreRecoveredProject (result.entries[0]));
    // "Take 2" never reached a complete autosave, so the earlier title is what comes back.
    EXPECT_EQ (next.controller->getProjectTitle(), "Take 1");
}

TEST_F (ControllerAutosave, MediaOfARestoredProjectSurviveAnAutosaveThatLeavesThemOut)
{
    leaveAutosaveWithMedia();
    ControllerHarness next;
    const auto result = scanWith (*next.controller);
    ASSERT_EQ (result.entries.size(), 1u);
    ASSERT_TRUE (next.controller->restoreRecoveredProject (result.entries[0]));

    // Deleting the only clip leaves the asset unused, so the next autosave (over the archive its
    // media live in) leaves them out; Undo brings the clip back and the save needs them again.
    auto& document = next.controller->getDocument();
    // Read before the clip is deleted, because the archive is searched for this id at the end.
    const auto assetId = document.getTree().getChildWithName (ids::ASSETS).getChild (0)[ids::id].toString();
    ASSERT_TRUE (document.deleteClip (
        document.getTree().getChildWithName (ids::ARRANGEMENT).getChild (0).getChild (0)));
    testing::deliverChanges();
    // This tick replaces the archive that the restored media were read from with one that lacks
    // them. The controller must have another copy by then, or the save after Undo would have
    // nothing to write.
    next.controller->timerCallback();
    ASSERT_TRUE (document.getUndoManager().undo());
    testing::deliverChanges();

    const auto saved = projects.getChildFile ("Recovered.krv");
    next.controller->saveAs (nullptr);
    next.dialogs->choose (saved);
    ASSERT_TRUE (saved.existsAsFile()) << next.dialogs->answer (0);
    // The test file has 2400 mono frames of 2 bytes, which is 4800 bytes of samples. A complete
    // WAV is larger because of its header, while missing media count as 0.
    EXPECT_GT (savedMediaBytes (saved, assetId), 4800);
}

TEST_F (ControllerAutosave, GivingUpARestoredProjectThatStaysOpenKeepsItsMedia)
{
    leaveAutosaveWithMedia();
    ControllerHarness next;
    const auto result = scanWith (*next.controller);
    ASSERT_EQ (result.entries.size(), 1u);
    // The path is noted from the scan, so that the file can still be checked once the controller
    // has deleted it.
    const juce::File autosave (result.entries[0].autosaveFile);
    ASSERT_TRUE (next.controller->restoreRecoveredProject (result.entries[0]));
    const auto assetId = next.controller->getDocument()
                             .getTree()
                             .getChildWithName (ids::ASSETS)
                             .getChild (0)[ids::id]
                             .toString();

    // "No" to the question, then the Open chooser is cancelled: the project stays open, but the
    // archive its media were read from is the autosave that answer deletes.
    next.controller->openProject (nullptr);
    EXPECT_EQ (next.dialogs->answer (1), "Unsaved changes");
    // An empty file is what a cancelled chooser delivers. The autosave is gone by then although no
    // other project was opened.
    next.dialogs->choose ({});
    EXPECT_FALSE (autosave.exists());
    EXPECT_FALSE (recoverySidecarFor (autosave).exists());

    const auto saved = projects.getChildFile ("Kept.krv");
    // Saving to a new file has to write the media again, and their source archive no longer
    // exists. The size check below shows that the audio itself was kept and not merely its entry
    // in the project.
    next.controller->saveAs (nullptr);
    next.dialogs->choose (saved);
    ASSERT_TRUE (saved.existsAsFile()) << next.dialogs->answer (0);
    EXPECT_GT (savedMediaBytes (saved, assetId), 4800);
}
} // namespace
} // namespace mirelo
