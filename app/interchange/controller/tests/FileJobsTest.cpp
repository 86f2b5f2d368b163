/*
 * Tests the controller's background file jobs: audio and MIDI import, DAWproject export and
 * import. A test starts a job with a Delivery's callback, may change the project while the job is
 * pending, and then runs the message loop until the result arrives. Prepared imports carry the
 * project generation they started in, and installing one is a separate step on the message thread
 * that compares it with the current generation. The install tests build such batches by hand, so
 * that one property at a time can be broken.
 */
#include "app/interchange/controller/FileJobs.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/autosave/tests/AutosaveTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <thread>

namespace mirelo
{
namespace
{
using testing::ControllerHarness;

/** Waits for a job's delivery on the message thread. */
template <typename Batch>
struct Delivery
{
    // Empty until the callback has run, which tells a missing delivery from a batch that was
    // delivered with default contents.
    std::optional<Batch> value;

    std::function<void (Batch)> callback()
    {
        // Captures this, so the Delivery must stay alive and in place until the job has reported.
        return [this] (Batch batch) { value = std::move (batch); };
    }

    // Moves the batch out but leaves the optional engaged, so a second call would return at once
    // with a moved-from batch. After a timeout the test fails and goes on with a default batch.
    Batch wait()
    {
        EXPECT_TRUE (testing::runMessagesUntil ([this] { return value.has_value(); }));
        return value.has_value() ? std::move (*value) : Batch {};
    }
};

class FileJobs : public ::testing::Test
{
protected:
    ControllerHarness app;
    juce::File sources = testing::freshFolder ("file-jobs");
};

TEST_F (FileJobs, ThePoolIsOneOfTwoThreadsWhoeverAsksFirst)
{
    juce::ThreadPool* fromOtherThread = nullptr;
    // Both threads may be the first to ask for the pool. The join comes before the comparison
    // because it makes the other thread's write to the pointer visible here.
    std::thread other ([&fromOtherThread] { fromOtherThread = &fileWorkPool(); });
    auto* fromHere = &fileWorkPool();
    other.join();
    EXPECT_EQ (fromHere, fromOtherThread);
    EXPECT_EQ (fileWorkPool().getNumThreads(), 2);
}

TEST_F (FileJobs, AudioImportStagesFilesInNameOrderWithProgress)
{
    const auto lower = testing::writeTestWav (sources.getChildFile ("b.wav"), 2);
    const auto upper = testing::writeTestWav (sources.getChildFile ("A.wav"), 1);
    juce::StringArray progress;
    Delivery<PreparedAudioImportBatch> delivery;
    // The files are passed with b.wav first, so the expected order A, b can't come from the order
    // of the arguments. Progress counts follow the sorted order too, with the finished file's
    // number before the total.
    app.controller->prepareAudioImportAsync (
        { lower, upper },
        [&progress] (int done, int total, const juce::String& text)
        { progress.add (juce::String (done) + "/" + juce::String (total) + " " + text); },
        delivery.callback());

    const auto batch = delivery.wait();
    EXPECT_EQ (batch.error, "");
    EXPECT_EQ (batch.generation, app.controller->getGeneration());
    ASSERT_EQ (batch.files.size(), 2u);
    EXPECT_EQ (batch.files[0].displayName, "A");
    EXPECT_EQ (batch.files[1].displayName, "b");
    EXPECT_TRUE (batch.files[0].file.isAChildOf (app.controller->getStagingLease()->folder));
    EXPECT_EQ (progress, juce::StringArray ("1/2 A.wav", "2/2 b.wav"));

    // Preparing leaves the document alone. This second step shows that the staged files are in a
    // state the document accepts.
    AudioImportResult result;
    auto files = batch.files;
    app.controller->getDocument().importAudio (result, files, {}, 0, {});
    EXPECT_TRUE (result.applied) << result.error;
}

TEST_F (FileJobs, AudioImportIsAllOrNothing)
{
    const auto first = testing::writeTestWav (sources.getChildFile ("a.wav"), 1);
    const auto missing = sources.getChildFile ("loop.wav");
    const auto third = testing::writeTestWav (sources.getChildFile ("z.wav"), 3);
    Delivery<PreparedAudioImportBatch> delivery;
    // In name order the job copies a.wav, fails at loop.wav and stops before z.wav. That leaves
    // one staged copy; a job that carried on past the failure would leave two.
    app.controller->prepareAudioImportAsync ({ third, missing, first }, nullptr, delivery.callback());

    const auto batch = delivery.wait();
    EXPECT_EQ (batch.error, "loop.wav: Choose an existing WAV file.");
    EXPECT_TRUE (batch.files.empty());
    const auto staged =
        app.controller->getStagingLease()->folder.findChildFiles (juce::File::findFiles, false, "*.wav");
    EXPECT_EQ (staged.size(), 1) << "the copy staged before the failure stays in the session folder";

    Delivery<PreparedAudioImportBatch> none;
    // An empty list is reported through the callback like other failures, not by a return value.
    app.controller->prepareAudioImportAsync ({}, nullptr, none.callback());
    EXPECT_EQ (none.wait().error, "The audio import contains no files.");
}

TEST_F (FileJobs, MidiImportReadsAtTheTimebaseOfTheProjectItStartedIn)
{
    // The note lasts 480 ticks in a file with 480 ticks per quarter, which is one quarter note.
    const auto file = testing::writeTestMidi (sources.getChildFile ("riff.mid"), 60, 480);

    Delivery<PreparedMidiImportBatch> delivery;
    app.controller->prepareMidiImportAsync (file, delivery.callback());
    // Changes the timebase after the job has started and before its result can be delivered. A job
    // that read the timebase late would give a duration of 480 instead of 960. The null undo
    // manager keeps the change out of the undo history.
    app.controller->getDocument()
        .getTree()
        .getChildWithName (ids::TIMEBASE)
        .setProperty (ids::ppq, 480, nullptr);

    const auto batch = delivery.wait();
    ASSERT_EQ (batch.error, "");
    EXPECT_EQ (batch.generation, app.controller->getGeneration());
    ASSERT_EQ (batch.parsed.streams.size(), 1u);
    ASSERT_EQ (batch.parsed.streams[0].notes.size(), 1u);
    EXPECT_EQ (batch.parsed.streams[0].notes[0].duration, 960) << "a quarter note at 960 ticks per quarter";
}

TEST_F (FileJobs, DawProjectExportWritesTheArchiveFromACopyAndReportsBack)
{
    const auto target = sources.getChildFile ("song.dawproject");
    Delivery<DawProjectExportResult> delivery;
    app.controller->exportDawProjectAsync (target, delivery.callback());
    // The job reads its own copy, so a later edit does not reach the file.
    app.controller->getDocument().renameProject ("Renamed meanwhile");

    const auto result = delivery.wait();
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.report.describe(), "Exported 0 tracks, 0 note clips, 0 notes, 0 audio clips.");
    // The archive is read back with the project in entry 0 and the metadata in entry 1. The title
    // is still "Untitled" because the rename came after the export had started.
    juce::ZipFile zip (target);
    ASSERT_EQ (zip.getNumEntries(), 2);
    std::unique_ptr<juce::InputStream> project (zip.createStreamForEntry (0));
    std::unique_ptr<juce::InputStream> metadata (zip.createStreamForEntry (1));
    EXPECT_TRUE (
        project->readEntireStreamAsString().contains ("<Application name=\"Corvane\" version=\"0.3.0\"/>"));
    EXPECT_TRUE (metadata->readEntireStreamAsString().contains ("<Title>Untitled</Title>"));
}

TEST_F (FileJobs, AFailedDawProjectExportSaysWhy)
{
    Delivery<DawProjectExportResult> delivery;
    // The wrong extension is refused through the same delivery as a finished export, so callers
    // have one place to look for the outcome.
    app.controller->exportDawProjectAsync (sources.getChildFile ("song.mid"), delivery.callback());
    const auto result = delivery.wait();
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "Choose a destination with the .dawproject extension.");
}

// Adds a hand-made valid batch to the fixture, so that the install step can be tested without
// reading a DAWproject file.
class DawProjectInstall : public FileJobs
{
protected:
    /** A prepared import as the reader would leave it: a project whose one asset's media lie in
        the batch's own session folder. */
    PreparedDawProjectImportBatch preparedBatch (const juce::String& title)
    {
        PreparedDawProjectImportBatch batch;
        // Must equal the controller's generation at the time of installing, or the batch is
        // refused as out of date.
        batch.generation = app.controller->getGeneration();
        // A lease of the batch's own, separate from the controller's. The media must lie in its
        // folder, and the folder lives as long as the lease is held.
        batch.lease = makeAudioImportStagingLease();
        batch.project = makeDefaultProjectTree (title);
        media = testing::writeTestWav (batch.lease->folder.getChildFile ("clip.wav"), 4);
        juce::ValueTree asset (ids::ASSET);
        asset.setProperty (ids::id, "asset-1", nullptr);
        juce::ValueTree source (ids::SOURCE);
        source.setProperty (ids::localPath, media.getFullPathName(), nullptr);
        asset.appendChild (source, nullptr);
        batch.project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
        return batch;
    }

    static juce::ValueTree sourceOf (PreparedDawProjectImportBatch& batch)
    {
        // A ValueTree is a handle to shared data, so setting a property on the returned source
        // changes the batch itself. The indices rely on the asset added by preparedBatch being the
        // first one in the project.
        return batch.project.getChildWithName (ids::ASSETS).getChild (0).getChild (0);
    }

    juce::File media;
    juce::String error;
};

TEST_F (DawProjectInstall, InstallsAsADirtyUntitledProjectKeepingItsSessionFolder)
{
    auto batch = preparedBatch ("Imported song");
    // The folder and generation are noted before the batch is moved into the controller, since its
    // lease can't be relied on afterwards.
    const auto folder = batch.lease->folder;
    const auto generation = app.controller->getGeneration();

    ASSERT_TRUE (app.controller->applyDawProjectImport (std::move (batch), error)) << error;
    EXPECT_EQ (app.controller->getProjectTitle(), "Imported song");
    EXPECT_TRUE (app.controller->isDirty());
    EXPECT_EQ (app.controller->getCurrentFile(), juce::File());
    EXPECT_EQ (app.controller->getGeneration(), generation + 1);
    // The controller takes over the batch's lease instead of copying the media. Without that the
    // folder would vanish with the batch and the source paths would point nowhere.
    EXPECT_EQ (app.controller->getStagingLease()->folder, folder);
    EXPECT_TRUE (media.existsAsFile());
}

TEST_F (DawProjectInstall, RefusesBatchesThatCannotBeTrusted)
{
    // A real WAV file, so that the cases pointing to it are refused for where it lies and not
    // because it is missing.
    const auto outside = testing::writeTestWav (sources.getChildFile ("outside.wav"), 5);
    const juce::String escaped = "Prepared DAWproject audio escaped its staging lease.";

    struct Case
    {
        const char* label;
        // Breaks one thing in an otherwise valid batch, which ties the expected error to that
        // change.
        std::function<void (PreparedDawProjectImportBatch&)> spoil;
        juce::String error;
    };
    const std::vector<Case> cases {
        { "outside the folder",
          [&outside] (auto& b)
          { sourceOf (b).setProperty (ids::localPath, outside.getFullPathName(), nullptr); },
          escaped },
        { "climbing out",
          [&outside] (auto& b)
          {
              // The path begins with the lease folder's own path, yet three steps up lead out of
              // it: /t/a/b/c/../../../file-jobs/outside.wav is /t/file-jobs/outside.wav. A
              // comparison of the leading text alone would accept it. The assertion makes sure the
              // path really reaches the outside file.
              ASSERT_TRUE (juce::File (b.lease->folder.getFullPathName() +
                                       "/../../../file-jobs/outside.wav") == outside);
              sourceOf (b).setProperty (ids::localPath,
                                        b.lease->folder.getFullPathName() + "/../../../file-jobs/outside.wav",
                                        nullptr);
          },
          escaped },
        { "a link inside pointing out",
          [&outside] (auto& b)
          {
              // By its path the link is a child of the lease folder, so the check has to follow it
              // to its target to notice that the media lie elsewhere.
              const auto link = b.lease->folder.getChildFile ("link.wav");
              ASSERT_TRUE (outside.createSymbolicLink (link, true));
              sourceOf (b).setProperty (ids::localPath, link.getFullPathName(), nullptr);
          },
          escaped },
        { "missing media",
          [] (auto& b)
          {
              sourceOf (b).setProperty (ids::localPath,
                                        b.lease->folder.getChildFile ("gone.wav").getFullPathName(), nullptr);
          },
          escaped },
        { "no tree", [] (auto& b) { b.project = {}; }, "The prepared DAWproject import is invalid." },
        { "no lease", [] (auto& b) { b.lease.reset(); }, "The prepared DAWproject import is invalid." },
        { "reader failed", [] (auto& b) { b.error = "The file is not a DAWproject."; },
          "The file is not a DAWproject." },
        { "older generation", [] (auto& b) { b.generation -= 1; },
          "DAWproject import was cancelled because the project changed." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto batch = preparedBatch ("Imported");
        c.spoil (batch);
        // A refused batch must leave the open project as it was, so the generation and title are
        // compared after each case. That also lets the cases share one controller.
        const auto generation = app.controller->getGeneration();
        EXPECT_FALSE (app.controller->applyDawProjectImport (std::move (batch), error));
        EXPECT_EQ (error, c.error);
        EXPECT_EQ (app.controller->getGeneration(), generation);
        EXPECT_EQ (app.controller->getProjectTitle(), "Untitled");
    }
}

TEST_F (DawProjectInstall, AnImportThatFinishesAfterTheProjectWasReplacedIsDropped)
{
    Delivery<PreparedDawProjectImportBatch> delivery;
    app.controller->prepareDawProjectImportAsync (sources.getChildFile ("song.dawproject"), nullptr,
                                                  delivery.callback());
    // Runs before the message loop does, so the project is replaced before the batch can be
    // delivered. The batch then carries the older generation.
    app.controller->newProject (nullptr);

    auto batch = delivery.wait();
    ASSERT_NE (batch.lease, nullptr) << "every DAWproject import stages into a folder of its own";
    // Notes the path and not the lease, because holding the lease would keep the folder alive and
    // defeat the last check.
    const auto folder = batch.lease->folder;
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_NE (folder, app.controller->getStagingLease()->folder);

    EXPECT_FALSE (app.controller->applyDawProjectImport (std::move (batch), error));
    EXPECT_EQ (error, "DAWproject import was cancelled because the project changed.");
    // Drops what the delivery still holds, so that no reference to the lease is left on the test's
    // side.
    delivery.value.reset();
    EXPECT_FALSE (folder.exists()) << "the dropped batch takes its session folder with it";
}
} // namespace
} // namespace mirelo
