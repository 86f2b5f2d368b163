#include "app/project/media/AudioImportStagingLease.h"

#include "app/project/document/NativePath.h"

#include <optional>

namespace mirelo
{
namespace
{
juce::File corvaneTemporaryRoot()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Corvane");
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
    if (!folder.isDirectory())
        return;

    // A path may name a place inside the root and still lead elsewhere through a link, so both
    // sides are compared with their links resolved.
    const auto root = realPath (corvaneTemporaryRoot());
    const auto target = realPath (folder);
    if (!root.has_value() || !target.has_value() || !target->isAChildOf (*root))
        return;

    target->deleteRecursively (false);
}

std::shared_ptr<AudioImportStagingLease> makeAudioImportStagingLease()
{
    const auto root = corvaneTemporaryRoot().getChildFile ("import-staging");
    if (!root.createDirectory())
        return {};

    const auto session = root.getChildFile ("session-" + juce::Uuid().toString());
    if (!session.createDirectory())
        return {};

    return std::make_shared<AudioImportStagingLease> (session);
}
} // namespace mirelo
