#include "instrument/packs/PackIndex.h"

#include <algorithm>

namespace corvane::melodic
{
namespace
{
constexpr juce::int64 maxManifestBytes = 4194304;
constexpr int maxNesting = 64;

// The lenient reader recurses once per level of nesting; a deep text must not reach it.
bool nestsWithin (const juce::String& text, int limit)
{
    int depth = 0;
    juce::juce_wchar quote = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (c == '\\' && !(p + 1).isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}
} // namespace

std::string readPackId (const juce::File& packFolder)
{
    const auto manifest = packFolder.getChildFile ("pack.json");
    if (manifest.existsAsFile() && manifest.getSize() <= maxManifestBytes)
    {
        const auto text = manifest.loadFileAsString();
        if (nestsWithin (text, maxNesting))
        {
            const auto parsed = juce::JSON::parse (text);
            if (parsed.getDynamicObject() != nullptr && !parsed.isArray())
            {
                const auto id = parsed["id"].toString();
                if (id.isNotEmpty())
                    return id.toStdString();
            }
        }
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
    if (same != entries.end())
        *same = packFolder;
    else
        entries.push_back (packFolder);
}
} // namespace corvane::melodic
