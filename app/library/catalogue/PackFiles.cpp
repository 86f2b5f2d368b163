/*
 * Reads a pack folder's JSON and WAV files, answering bad input with an empty value instead of an
 * error, so callers test the result and need no error path.
 */
#include "app/library/catalogue/PackFiles.h"

#include "platform/BoundedJson.h"

namespace mirelo
{
namespace
{
// Pack descriptions are a few kilobytes; this only keeps a stray huge file from being read whole.
constexpr std::size_t maxJsonBytes = 8 * 1024 * 1024;

struct PathOrder
{
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    }
};
} // namespace

juce::var readPackJson (const juce::File& file)
{
    corvane::platform::JsonLimits limits;
    limits.maxBytes = maxJsonBytes;
    juce::var parsed;
    if (corvane::platform::readBoundedJsonFile (file, parsed, limits).failed())
        return {};
    return isJsonObject (parsed) ? parsed : juce::var();
}

juce::File fileInPack (const juce::File& packFolder, const juce::String& relativePath)
{
    const auto& path = relativePath;
    if (path.isEmpty() || juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return {};
    // Whole parts are compared, so "a..b.wav" is accepted while "sub/../x.wav" is refused,
    // although it would end inside the pack.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part == "..")
            return {};
    const auto file = packFolder.getChildFile (path);
    return file.isAChildOf (packFolder) ? file : juce::File();
}

juce::Array<juce::File> wavFilesBelow (const juce::File& folder)
{
    auto files =
        folder.findChildFiles (juce::File::findFiles, true, "*.wav", juce::File::FollowSymlinks::noCycles);
    // The order in which a file system lists files is not fixed; sorting makes the result
    // repeatable.
    PathOrder order;
    files.sort (order, true);
    return files;
}

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

juce::String textOf (const juce::var& object, const char* name)
{
    // A missing property, or an object that is void, reads as empty here. The number 5 becomes
    // "5", while true and nested objects become empty.
    const auto& value = object[name];
    return value.isString() || value.isInt() || value.isInt64() || value.isDouble() ? value.toString()
                                                                                    : juce::String();
}
} // namespace mirelo
