#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
/** Ownership of one session staging folder ("session-<32 hex>" in "Corvane/import-staging" of the
    temporary folder). Held through std::shared_ptr by the controller, by running jobs and by
    prepared imports; when the last owner lets go the folder is deleted with everything in it.

    Deletion never reaches outside the temporary folder's "Corvane" child: the folder's real path
    (links resolved) must lie inside that child's real path, and links found inside the folder are
    removed without following them. */
class AudioImportStagingLease
{
public:
    explicit AudioImportStagingLease (juce::File sessionFolder);
    ~AudioImportStagingLease();

    AudioImportStagingLease (const AudioImportStagingLease&) = delete;
    AudioImportStagingLease& operator= (const AudioImportStagingLease&) = delete;

    const juce::File folder;
};

/** Makes a fresh session folder, marked with this process as its owner, and a lease on it; empty
    when a folder cannot be created. Any thread. */
std::shared_ptr<AudioImportStagingLease> makeAudioImportStagingLease();

/** Deletes a session folder with everything in it, within the bounds the lease keeps. */
bool deleteStagingFolder (const juce::File& folder);

/** Deletes the session folders whose owner is no longer running, logging each; folders of a
    running process, and folders without an owner mark, stay. Returns how many went. Any thread. */
int removeAbandonedStagingFolders();
} // namespace mirelo
