/*
 * Exports the open project and prepares imports in background jobs, then installs a finished
 * DAWproject import. Each job method runs on the message thread just long enough to capture what
 * the job needs by value, so the job never touches the controller or its live document. Import
 * jobs also capture the generation at the start and return it in their batch, together with an
 * error text when preparation failed. A DAWproject import takes two steps: preparation fills a
 * batch without altering the open project, and a later apply call checks that batch before
 * replacing the document.
 */
#include "app/interchange/controller/FileJobs.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/document/NativePath.h"

#include <algorithm>
#include <system_error>

namespace mirelo
{
namespace
{
/** Progress goes to the message thread, each report as a message of its own. Always callable,
    so a codec may report without checking whether anyone listens. */
FileJobProgress progressOnMessageThread (FileJobProgress onProgress)
{
    return [onProgress] (int done, int total, const juce::String& text)
    {
        // The callback is captured by value again because it runs later, possibly after the job
        // has ended. Without a message manager, as during shutdown, the report is dropped.
        if (onProgress != nullptr && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            juce::MessageManager::callAsync ([onProgress, done, total, text]
                                             { onProgress (done, total, text); });
    };
}

/** The file with every link resolved; the empty file when that cannot be done. */
juce::File realFile (const juce::File& file)
{
    std::error_code error;
    // The error_code overload reports a missing path or an unreadable link through error instead
    // of throwing on the worker thread.
    const auto path = std::filesystem::canonical (nativePath (file), error);
    return error ? juce::File() : fileFromNativePath (path);
}

/** Every local media path of the assets names an existing file inside the folder, also once
    links are followed. */
bool mediaStayInside (const juce::ValueTree& project, const juce::File& folder)
{
    // If the folder cannot be resolved this is the empty file, which has no children, so the first
    // asset with a local path is refused.
    const auto realFolder = realFile (folder);
    for (const auto& asset : project.getChildWithName (ids::ASSETS))
    {
        if (!asset.hasType (ids::ASSET))
            continue;
        for (const auto& source : asset)
        {
            if (!source.hasType (ids::SOURCE) || !source.hasProperty (ids::localPath))
                continue;
            const auto path = source[ids::localPath].toString();
            // Tested before a juce::File is built, since that class expects absolute paths and
            // would resolve a relative one against the working directory.
            if (!juce::File::isAbsolutePath (path))
                return false;
            const juce::File media (path);
            // The path as written and the path with links resolved must both lie in the folder. A
            // link at folder/kick.wav pointing to /other/kick.wav passes the first test and fails
            // the second.
            if (!media.existsAsFile() || !media.isAChildOf (folder) ||
                !realFile (media).isAChildOf (realFolder))
                return false;
        }
    }
    // Also reached when the project has no assets or none with a local path, so a project without
    // audio passes.
    return true;
}
} // namespace

// The job holds its own share of the staging lease, so the session folder outlives a project
// switch while the export still reads media from it.
void ProjectController::exportDawProjectAsync (juce::File target,
                                               std::function<void (DawProjectExportResult)> onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD
    addFileJob (
        [tree = document->getTree().createCopy(), media = mediaSourceArchive, version = appVersion,
         lease = stagingLease, target, onDone]() mutable
        {
            DawProjectExportResult result;
            {
                // The inner scope destroys the working document before the lease is released and
                // the result is delivered.
                ProjectDocument copy (tree);
                dawproject::exportToFile (result, copy.getTree(), media, target, version);
            }
            // Gives up the job's share before the result is posted, so the callback does not run
            // with this job still holding the folder.
            lease.reset();
            deliverOnMessageThread (onDone, std::move (result));
        });
}

void ProjectController::exportMidiAsync (bool wholeSong, juce::String patternId, juce::File target,
                                         MidiExportOptions options,
                                         std::function<void (MidiFileIoResult)> onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD
    addFileJob (
        [tree = document->getTree().createCopy(), wholeSong, patternId, target, options, onDone]
        {
            ProjectDocument copy (tree);
            // patternId is ignored when the whole song is exported.
            auto result = wholeSong ? MidiFileInterop::exportSong (copy, target, options)
                                    : MidiFileInterop::exportPattern (copy, patternId, target, options);
            deliverOnMessageThread (onDone, std::move (result));
        });
}

void ProjectController::prepareAudioImportAsync (std::vector<juce::File> files, FileJobProgress onProgress,
                                                 std::function<void (PreparedAudioImportBatch)> onDone)
{
    // Sorting comes before the hand-over, so staging, progress and the batch all follow the same
    // order, whatever order the files were passed in.
    JUCE_ASSERT_MESSAGE_THREAD
    std::sort (files.begin(), files.end(), compareImportFiles);
    addFileJob (
        [files = std::move (files), startedIn = generation, lease = stagingLease,
         progress = progressOnMessageThread (std::move (onProgress)), onDone]
        {
            PreparedAudioImportBatch batch;
            batch.generation = startedIn;
            if (files.empty())
                batch.error = "The audio import contains no files.";
            else if (lease == nullptr || !lease->folder.isDirectory())
                batch.error = "The document's sample staging directory is unavailable.";
            else
            {
                const auto total = static_cast<int> (files.size());
                for (int i = 0; i < total; ++i)
                {
                    const auto& file = files[static_cast<size_t> (i)];
                    StagedWavFile staged;
                    juce::String error;
                    if (!stageWavFile (lease->folder, file, staged, error))
                    {
                        // All or nothing: the copies made so far stay in the session folder.
                        batch.error = file.getFileName() + ": " + error;
                        // With three files and a failure on the second, progress has reported 1 of
                        // 3, and the batch arrives with no files and an error that starts with the
                        // second file's name.
                        batch.files.clear();
                        break;
                    }
                    batch.files.push_back (std::move (staged));
                    progress (i + 1, total, file.getFileName());
                }
            }
            deliverOnMessageThread (onDone, std::move (batch));
        });
}

void ProjectController::prepareDawProjectImportAsync (
    juce::File file, FileJobProgress onProgress, std::function<void (PreparedDawProjectImportBatch)> onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD
    addFileJob (
        [file, startedIn = generation, progress = progressOnMessageThread (std::move (onProgress)), onDone]
        {
            PreparedDawProjectImportBatch batch;
            batch.generation = startedIn;
            // Each import stages into a session folder of its own, which the project adopts when
            // the import is installed.
            batch.lease = makeAudioImportStagingLease();
            if (batch.lease == nullptr)
                batch.error = "The DAWproject staging directory is unavailable.";
            else
                dawproject::prepareImport (file, batch.lease->folder, batch, batch.error, progress);
            deliverOnMessageThread (onDone, std::move (batch));
        });
}

void ProjectController::prepareMidiImportAsync (juce::File file,
                                                std::function<void (PreparedMidiImportBatch)> onDone)
{
    // The resolution is read here, while the capture is built on the message thread, because the
    // job must not reach into the document.
    JUCE_ASSERT_MESSAGE_THREAD
    addFileJob (
        [file, startedIn = generation, ppq = document->getPpq(), onDone]
        {
            PreparedMidiImportBatch batch;
            MidiFileInterop::readFile (file, ppq, batch.parsed, batch.error);
            batch.generation = startedIn;
            deliverOnMessageThread (onDone, std::move (batch));
        });
}

bool ProjectController::applyDawProjectImport (PreparedDawProjectImportBatch batch, juce::String& error)
{
    JUCE_ASSERT_MESSAGE_THREAD
    error.clear();
    // A batch started in generation 4 is refused once the project is at 5, so a slow import cannot
    // replace a project opened in the meantime.
    if (batch.generation != generation)
    {
        error = "DAWproject import was cancelled because the project changed.";
        return false;
    }
    if (batch.error.isNotEmpty() || !batch.project.isValid() || batch.lease == nullptr ||
        !batch.lease->folder.isDirectory())
    {
        // The error from preparation wins over the general sentence because it names the actual
        // cause.
        error = batch.error.isNotEmpty() ? batch.error
                                         : juce::String ("The prepared DAWproject import is invalid.");
        return false;
    }
    if (!mediaStayInside (batch.project, batch.lease->folder))
    {
        error = "Prepared DAWproject audio escaped its staging lease.";
        return false;
    }
    // Nothing in the open project changes before this call, so each refusal above leaves it as it
    // was. The lease moves in with the document, since the media paths in the tree point into its
    // folder.
    installDocument (std::make_unique<ProjectDocument> (batch.project.createCopy()), {}, true,
                     std::move (batch.lease));
    return true;
}
} // namespace mirelo
