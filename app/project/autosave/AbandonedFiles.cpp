/*
 * Adds up what three sweeps report removed: one over the autosave folder, one over the system
 * temporary folder and one over the import staging folders.
 */
#include "app/project/autosave/AbandonedFiles.h"

#include "app/project/autosave/AutosaveFiles.h"
#include "app/project/media/AudioImportStagingLease.h"
#include "platform/OwnedTemporaries.h"

namespace mirelo
{
int removeAbandonedFiles()
{
    return corvane::platform::removeAbandonedTemporaries (autosaveFolder()) +
           corvane::platform::removeAbandonedTemporaries (
               juce::File::getSpecialLocation (juce::File::tempDirectory)) +
           removeAbandonedStagingFolders();
}
} // namespace mirelo
