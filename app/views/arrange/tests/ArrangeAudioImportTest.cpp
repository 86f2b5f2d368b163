/*
 * Runs audio imports against a real project controller and checks what lands in the arrangement. A
 * test calls start, which stages the files and returns the status text, then waits while the
 * message loop delivers progress and the finished batch. Both callbacks go through the apply
 * functions with the same import state, and the fixture records what they return. Edits made
 * between start and the wait reach the document before the result does, which is how outdated
 * results are produced.
 */
#include "app/views/arrange/ArrangeAudioImport.h"
#include "app/interchange/controller/FileJobs.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/tests/ArrangeTestSupport.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
// Holds the controller, the import state and the recorded results that the callbacks write to
// through this.
struct ArrangeAudioImportTest : public ::testing::Test
{
    // The controller takes ownership through the unique_ptr on the next line; this raw pointer
    // only observes, and it has to be declared first because it initialises the controller.
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    ArrangeImportState state;
    std::vector<ArrangeImportOutcome> outcomes;
    std::vector<ArrangeImportState> progressSeen;

    // The callbacks capture this, so pending jobs and their messages are drained before the
    // members go away.
    ~ArrangeAudioImportTest() override { settle(); }

    juce::String start (std::vector<juce::File> files, std::optional<ArrangeTrackRef> target,
                        juce::int64 tick)
    {
        return startArrangeAudioImport (
            controller, state, std::move (files), std::move (target), tick,
            [this] (juce::int64 job, int done, int total, const juce::String& name)
            {
                // Only progress that the state accepts is recorded, as a copy of the state at that
                // moment.
                if (applyArrangeImportProgress (state, job, done, total, name))
                    progressSeen.push_back (state);
            },
            [this] (ArrangeImportCompletion completion, PreparedAudioImportBatch batch) {
                outcomes.push_back (
                    applyArrangeImportResult (controller, state, completion, std::move (batch)));
            });
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    juce::ValueTree arrangement() { return doc().getTree().getChildWithName (ids::ARRANGEMENT); }

    juce::ValueTree addTrack (const juce::String& name)
    {
        return doc().appendArrangeTrack (name, ProjectDocument::findMasterStripId (doc().getTree()));
    }

    // The reference carries the project generation along with the track, so it has to be made
    // after the track exists.
    std::optional<ArrangeTrackRef> refOf (const juce::ValueTree& track)
    {
        return ArrangeTrackRef::make (doc().getTree(), controller.getGeneration(), track);
    }

    // Returns at once when an outcome is already recorded, so a test that imports repeatedly has
    // to clear outcomes first.
    bool waitForOutcome()
    {
        return runMessagesUntil ([this] { return !outcomes.empty(); });
    }

    /** Lets every staging job finish and deliver whatever it posts. */
    static void settle()
    {
        // An empty pool only means the jobs have ended. What they posted may still be queued, so
        // the dispatch loop runs for another 50 ms.
        runMessagesUntil ([] { return fileWorkPool().getNumJobs() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
};

TEST_F (ArrangeAudioImportTest, ThreeStemsBelowTheTracksBecomeAlignedClipsInOneStep)
{
    const std::vector<juce::File> files { soxStem ("drums.wav", 0.2, 110), soxStem ("bass.wav", 0.3, 55),
                                          soxStem ("keys.wav", 0.25, 440) };
    EXPECT_EQ (start (files, std::nullopt, 1920),
               juce::String (juce::CharPointer_UTF8 ("Preparing 3 WAV stems\xe2\x80\xa6")));
    // These values are set by start itself, since no message has been dispatched yet.
    EXPECT_TRUE (state.running);
    EXPECT_EQ (state.total, 3);
    EXPECT_EQ (state.currentFile, "drums.wav");

    ASSERT_TRUE (waitForOutcome());
    // Progress arrives once per file, so three stems leave three recorded states.
    ASSERT_EQ (progressSeen.size(), 3u);
    EXPECT_EQ (progressSeen.back().done, 3);
    EXPECT_EQ (progressSeen.back().total, 3);
    EXPECT_FALSE (state.running);
    EXPECT_EQ (state.currentFile, "");

    const auto& outcome = outcomes.front();
    EXPECT_TRUE (outcome.applied);
    EXPECT_EQ (outcome.message, "Imported 3 aligned stems.");
    EXPECT_TRUE (outcome.firstClip.hasType (ids::ITEM));
    // Counts across the tracks, because without a target the import chooses where the clips go;
    // each one has to start at the tick passed to start.
    int clips = 0;
    for (const auto& track : arrangement())
        for (const auto& item : track)
            if (item[ids::itemType].toString() == "audio")
            {
                ++clips;
                EXPECT_EQ (static_cast<juce::int64> (item[ids::start]), 1920);
            }
    EXPECT_EQ (clips, 3);
    // A second undo step would appear here as another name after a bar sign.
    EXPECT_EQ (corvane::testing::undoTransactionNames (doc().getUndoManager()).joinIntoString ("|"),
               "Import audio");
}

TEST_F (ArrangeAudioImportTest, OneFileLandsOnItsTargetTrack)
{
    const auto track = addTrack ("Vox");
    EXPECT_EQ (start ({ soxStem ("vox.wav") }, refOf (track), 480),
               juce::String (juce::CharPointer_UTF8 ("Preparing 1 WAV\xe2\x80\xa6")));
    ASSERT_TRUE (waitForOutcome());
    EXPECT_EQ (outcomes.front().message, "Imported 1 audio clip.");
    // The clip has to be a child of the very track that was referenced, not merely of one with the
    // same name.
    EXPECT_EQ (outcomes.front().firstClip.getParent(), track);
    EXPECT_EQ (static_cast<juce::int64> (outcomes.front().firstClip[ids::start]), 480);
}

TEST_F (ArrangeAudioImportTest, ResultsThatNoLongerApplyChangeNothing)
{
    struct Case
    {
        const char* name;
        // Runs after start and before messages are dispatched, so the reference was made from the
        // track as it stood before the edit.
        std::function<void (ArrangeAudioImportTest&, juce::ValueTree track)> meanwhile;
        juce::String message;
    };
    const Case cases[] = {
        { "target track moved",
          [] (ArrangeAudioImportTest& t, juce::ValueTree track) { t.doc().moveArrangeTrack (track, 1); },
          "Audio import cancelled because the target track changed." },
        { "target track deleted",
          [] (ArrangeAudioImportTest& t, juce::ValueTree track) { t.doc().deleteArrangeTrack (track); },
          "Audio import cancelled because the target track changed." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without this the second case would find the first one's outcome and not wait for its
        // own.
        outcomes.clear();
        // Tracks from the previous case stay in the project, so each case adds and references a
        // fresh one.
        const auto track = addTrack ("A");
        addTrack ("B");
        start ({ soxStem ("late.wav") }, refOf (track), 0);
        c.meanwhile (*this, track);
        // Taken after the interfering edit, so the comparison at the end shows only what the
        // import did.
        const auto before = doc().getTree().toXmlString();
        ASSERT_TRUE (waitForOutcome());
        EXPECT_EQ (outcomes.front().message, c.message);
        EXPECT_FALSE (outcomes.front().applied);
        EXPECT_EQ (doc().getTree().toXmlString(), before);
    }
}

TEST_F (ArrangeAudioImportTest, AFileThatIsNotAWavFailsWithTheReason)
{
    // The name ends in .wav but the content is text, so the failure has to come from reading the
    // file.
    auto text = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("notes.wav");
    text.replaceWithText ("not audio");
    start ({ text }, std::nullopt, 0);
    ASSERT_TRUE (waitForOutcome());
    // Only the prefix with the file name is fixed; the reason after it is printed if the check
    // fails.
    EXPECT_TRUE (outcomes.front().message.startsWith ("Audio import failed: notes.wav: "))
        << outcomes.front().message;
    // No children at all means the failed import did not leave an empty track behind either.
    EXPECT_EQ (arrangement().getNumChildren(), 0);
}

TEST_F (ArrangeAudioImportTest, ABatchOfAnotherGenerationIsCancelled)
{
    start ({ soxStem ("gen.wav") }, std::nullopt, 0);
    // Uses the running job's number, so the completion counts as current and only the batch's
    // generation is wrong.
    const ArrangeImportCompletion completion { state.job, std::nullopt, 0 };
    PreparedAudioImportBatch batch;
    batch.generation = controller.getGeneration() + 1;
    const auto outcome = applyArrangeImportResult (controller, state, completion, batch);
    EXPECT_TRUE (outcome.current);
    EXPECT_EQ (outcome.message, "Audio import cancelled because the project changed.");
    // A completion with an older job number is not current, whatever its batch holds.
    EXPECT_FALSE (
        applyArrangeImportResult (controller, state, { completion.job - 1, std::nullopt, 0 }, batch).current);

    // The staged job's own result arrives after its job was answered and places nothing.
    ASSERT_TRUE (waitForOutcome());
    EXPECT_FALSE (outcomes.front().current);
    EXPECT_EQ (arrangement().getNumChildren(), 0);
}
} // namespace
} // namespace mirelo::testing
