#include "app/project/media/AudioImportStagingLease.h"

#include "app/project/document/NativePath.h"
#include "platform/OwnedTemporaries.h"

#include <optional>

namespace mirelo
{
namespace
{
juce::File corvaneTemporaryRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Corvane");
}

juce::File stagingRoot()
{
    return corvaneTemporaryRoot().getChildFile ("import-staging");
}

/** Names the process a session folder belongs to, so a later start can clear what a killed run
    left. */
juce::File ownerMarkOf (const juce::File& session)
{
    return session.getChildFile (".corvane-owner");
}

/** The path with every link resolved, or none when it cannot be resolved. */
std::optional<juce::File> realPath (const juce::File& file)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical (nativePath (file), error);
    if (error)
        return std::nullopt;
    return fileFromNativePath (resolved);
}
} // namespace

AudioImportStagingLease::AudioImportStagingLease (juce::File sessionFolder)
    : folder (std::move (sessionFolder))
{
}

AudioImportStagingLease::~AudioImportStagingLease()
{
    deleteStagingFolder (folder);
}

bool deleteStagingFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return false;

    // A path may name a place inside the root and still lead elsewhere through a link, so both
    // sides are compared with their links resolved.
    const auto root = realPath (corvaneTemporaryRoot());
    const auto target = realPath (folder);
    if (!root.has_value() || !target.has_value() || !target->isAChildOf (*root))
        return false;

    return target->deleteRecursively (false);
}

std::shared_ptr<AudioImportStagingLease> makeAudioImportStagingLease()
{
    const auto root = stagingRoot();
    if (!root.createDirectory())
        return {};

    const auto session = root.getChildFile ("session-" + juce::Uuid().toString());
    if (!session.createDirectory())
        return {};

    auto lease = std::make_shared<AudioImportStagingLease> (session);
    if (!corvane::platform::writeOwnerMark (ownerMarkOf (session)))
        return {};
    return lease;
}

int removeAbandonedStagingFolders()
{
    int removed = 0;
    for (const auto& session : stagingRoot().findChildFiles (juce::File::findDirectories, false, "session-*"))
    {
        // A folder without a mark is left: it may be one whose mark is still being written.
        const auto owner = corvane::platform::readOwnerMark (ownerMarkOf (session));
        if (!owner.has_value() || corvane::platform::isRunning (*owner) || !deleteStagingFolder (session))
            continue;
        ++removed;
        juce::Logger::writeToLog ("removed " + session.getFullPathName() +
                                  ", import staging left by process " + juce::String (owner->pid) +
                                  ", which is no longer running");
    }
    return removed;
}
} // namespace mirelo
