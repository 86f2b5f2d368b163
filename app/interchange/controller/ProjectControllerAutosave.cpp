#include "app/interchange/controller/FileJobs.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/archive/ProjectArchive.h"
#include "app/project/autosave/AbandonedFiles.h"
#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/autosave/RecoverySidecar.h"
#include "app/project/media/KeptMedia.h"
#include "platform/FileTimes.h"

namespace mirelo
{
namespace
{
/** A restored project reads its media from its autosave and may stay open after its changes were
    given up (an Open that is then cancelled): before that autosave is deleted it moves into the
    session folder, which lives as long as the project, and becomes the media source there. */
bool moveMediaSourceAside (const juce::File& autosave, juce::File& mediaSource,
                           std::shared_ptr<AudioImportStagingLease>& lease)
{
    if (autosave != mediaSource || !autosave.existsAsFile())
        return true;
    if (lease == nullptr)
        lease = makeAudioImportStagingLease();
    if (lease == nullptr)
        return false;
    const auto aside = lease->folder.getNonexistentChildFile ("restored-media", ".krv", false);
    if (!autosave.moveFileTo (aside))
        return false;
    mediaSource = aside;
    return true;
}
} // namespace

juce::File ProjectController::autosaveFile() const
{
    if (autosaveOverride.isNotEmpty())
        return juce::File (autosaveOverride);
    return makeAutosaveFile (autosaveFolder(), currentFile, sessionId);
}

void ProjectController::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!autosavePending || document == nullptr)
        return;

    const auto target = autosaveFile();
    if (!target.getParentDirectory().createDirectory())
    {
        juce::Logger::writeToLog ("autosave skipped: directory unavailable");
        return;
    }

    if (captureRuntimeState != nullptr)
    {
        const auto capture = captureRuntimeState();
        if (capture.changed || !capture.ok)
            markChanged();
        if (!capture.ok)
        {
            juce::Logger::writeToLog ("autosave skipped: " + capture.error);
            return;
        }
    }

    // A restored project autosaves over the very archive its media are read from, and the write
    // leaves out unused assets: copy their media aside first, or an Undo could not bring them back.
    if (target == mediaSourceArchive)
    {
        if (stagingLease == nullptr)
            renewStagingLease();
        juce::String keepError;
        if (stagingLease == nullptr || !keepRemovedMediaForUndo (document->getTree(), mediaSourceArchive,
                                                                 stagingLease->folder, keepError))
        {
            juce::Logger::writeToLog ("autosave skipped: " +
                                      (keepError.isNotEmpty()
                                           ? keepError
                                           : juce::String ("The folder for removed media is unavailable.")));
            return;
        }
    }

    SaveCompactionStats stats { 0, 0 };
    if (!writeProjectArchive (document->getTree(), target, mediaSourceArchive, &stats))
        return;

    juce::String sidecarError;
    if (!writeRecoverySidecar (target, currentFile.getFullPathName(), getProjectTitle(), sidecarError))
        juce::Logger::writeToLog ("autosave identity metadata failed: " + sidecarError);

    autosavePending = false;
    if (stats.removedAssets > 0 && onStatus != nullptr)
        onStatus (makeCompactionMessage (stats.removedAssets, stats.removedBytes));
}

void ProjectController::deleteAutosave()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto target = autosaveFile();
    if (target != juce::File() && target != currentFile &&
        (target.exists() || recoverySidecarFor (target).exists()) &&
        (!moveMediaSourceAside (target, mediaSourceArchive, stagingLease) || !deleteAutosavePair (target)))
        juce::Logger::writeToLog ("project autosave cleanup failed: " + target.getFullPathName());
    autosaveOverride.clear();
}

void ProjectController::scanAutosavesAsync (std::function<void (ProjectAutosaveScanResult)> onDone)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto folder = autosaveFolder();
    folder.createDirectory();
    AutosaveScanLimits limits;
    limits.now = clock != nullptr ? clock() : juce::Time::getCurrentTime();
    addFileJob (
        [folder, limits, onDone]
        {
            // The start's scan is also when what killed runs left is cleared.
            removeAbandonedFiles();
            deliverOnMessageThread (onDone, scanRecoverableProjects (folder, limits));
        });
}

std::unique_ptr<ProjectDocument>
ProjectController::documentFromRecoveredFile (const ProjectArchiveReadResult& archive)
{
    return std::make_unique<ProjectDocument> (archive.project.createCopy());
}

bool ProjectController::restoreRecoveredProject (AutosaveEntry entry)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::File autosave (entry.autosaveFile);
    if (!entry.archive.project.isValid() || !autosave.existsAsFile() || autosave.getSize() != entry.size ||
        corvane::platform::lastModifiedMs (autosave) != entry.modified.toMilliseconds())
        return false;

    installDocument (documentFromRecoveredFile (entry.archive),
                     entry.hasOriginalProject ? juce::File (entry.originalProjectPath) : juce::File(), true,
                     nullptr);
    mediaSourceArchive = juce::File (entry.archive.path);
    // Later autosaves of the restored project go over the same file until it is saved or given up.
    autosaveOverride = entry.autosaveFile;
    return true;
}
} // namespace mirelo
