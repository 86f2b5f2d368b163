/*
 * Collects the audio assets that clips refer to and copies their bytes into temporary files.
 * mediaEntryFor registers an asset on first use and reserves its member name; spoolMedia then
 * resolves each registered asset and fills in its spool file. It must therefore run after the
 * clips are written, or it finds nothing to copy.
 */
#include "app/interchange/dawproject/Exporter.h"

#include "app/interchange/dawproject/ExportValues.h"
#include "app/project/archive/ArchiveLimits.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/media/AssetSource.h"

namespace mirelo::dawproject
{
namespace
{
// This is 3 GiB, counted over all referenced assets together.
constexpr juce::int64 maxMediaTotalBytes = 3221225472LL;

/** Writes the bytes under a temporary name beside target and moves them into place. One
    write of the whole block leaves nothing buffered, so its result is the whole story. */
bool writeSpool (const juce::MemoryBlock& bytes, const juce::File& target)
{
    juce::TemporaryFile staging (target);
    {
        // The inner block closes the stream before the staged file is moved over the target.
        juce::FileOutputStream output (staging.getFile(), archive_limits::writeBufferBytes);
        if (!output.openedOk() || !output.write (bytes.getData(), bytes.getSize()))
            return false;
    }
    return staging.overwriteTargetFileWithTemporary();
}
} // namespace

// Returns the one shared entry for an asset, so clips that use the same audio name the same
// member. The pointer leads into mediaMap and is null once a failure has been reported.
Exporter::MediaEntry* Exporter::mediaEntryFor (const juce::String& assetId)
{
    if (const auto known = mediaMap.find (assetId); known != mediaMap.end())
        return &known->second;
    const auto asset = project.getChildWithName (ids::ASSETS).getChildWithProperty (ids::id, assetId);
    if (assetId.isEmpty() || !asset.hasType (ids::ASSET) || asset[ids::kind].toString() != "audio")
    {
        fail ("An audio clip references an unknown audio asset.");
        return nullptr;
    }
    const auto hash = asset[ids::hashValue].toString();
    const auto base = fileSafeName (hash.isNotEmpty() ? hash : assetId);
    auto member = "audio/" + base + ".wav";
    // Two assets can share a hash or end up with the same file-safe name. The second then becomes
    // "audio/x-2.wav" and the third "audio/x-3.wav".
    for (int n = 2; memberNameSet.count (member) != 0; ++n)
        member = "audio/" + base + "-" + juce::String (n) + ".wav";
    memberNameSet.insert (member);
    // The spool file stays empty until spoolMedia sets it.
    return &(mediaMap[assetId] = { asset, member, {} });
}

bool Exporter::spoolMedia()
{
    juce::int64 total = 0;
    for (auto& [assetId, entry] : mediaMap)
    {
        // Declared inside the loop, so the bytes of only one asset are held at a time.
        juce::MemoryBlock bytes;
        juce::String message;
        if (!resolveAssetSource (project, projectFile, assetId, bytes, message))
            return fail ("Audio asset " + assetId + ": " + message);
        const auto size = static_cast<juce::int64> (bytes.getSize());
        // An empty asset is refused as well, and the check comes before anything is written to
        // disk.
        if (size < 1 || size > archive_limits::maxMediaBytes || total + size > maxMediaTotalBytes)
            return fail ("Referenced audio exceeds the DAWproject media limits.");

        auto spool = std::make_unique<juce::TemporaryFile> (".wav");
        if (!writeSpool (bytes, spool->getFile()))
            return fail ("A verified audio asset could not be spooled.");
        entry.spoolFile = spool->getFile();
        // juce::TemporaryFile deletes its file when destroyed, so the object is kept here for as
        // long as the entry's path has to stay valid.
        spoolFiles.push_back (std::move (spool));
        total += size;
    }
    return true;
}
} // namespace mirelo::dawproject
