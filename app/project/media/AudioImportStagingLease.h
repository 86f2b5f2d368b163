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

/** Makes a fresh session folder and a lease on it; empty when a folder cannot be created.
    Any thread. */
std::shared_ptr<AudioImportStagingLease> makeAudioImportStagingLease();
} // namespace mirelo
