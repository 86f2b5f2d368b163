/*
 * Reads a pack's identity from its manifest and keeps a list of pack folders without repeated
 * identities. PackIndex::add compares identities through readPackId, which reads the manifest
 * files again on each call, so the comparison follows what is on disk at that moment.
 */
#include "instrument/packs/PackIndex.h"

#include "platform/BoundedJson.h"

#include <algorithm>

namespace corvane::melodic
{
namespace
{
// 4 MiB; a manifest the reader refuses counts as having no id.
constexpr std::size_t maxManifestBytes = 4194304;
constexpr int maxNesting = 64;

} // namespace

std::string readPackId (const juce::File& packFolder)
{
    corvane::platform::JsonLimits limits;
    limits.maxBytes = maxManifestBytes;
    limits.maxDepth = maxNesting;
    juce::var parsed;
    if (corvane::platform::readBoundedJsonFile (packFolder.getChildFile ("pack.json"), parsed, limits)
            .wasOk() &&
        parsed.getDynamicObject() != nullptr && !parsed.isArray())
    {
        const auto id = parsed["id"].toString();
        if (id.isNotEmpty())
            return id.toStdString();
    }
    return packFolder.getFileName().toStdString();
}

void PackIndex::add (const juce::File& packFolder)
{
    if (packFolder == juce::File() || std::find (entries.begin(), entries.end(), packFolder) != entries.end())
        return;
    const auto identity = readPackId (packFolder);
    const auto same = std::find_if (entries.begin(), entries.end(),
                                    [&] (const juce::File& f) { return readPackId (f) == identity; });
    // Overwriting in place keeps the order: adding C with A's identity to A, B gives C, B.
    if (same != entries.end())
        *same = packFolder;
    else
        entries.push_back (packFolder);
}
} // namespace corvane::melodic
