#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

namespace corvane::platform
{
/** Reads at most maxBytes + 1 bytes of the file into bytes (one over shows a file too large, even
    one that grew since its size was looked at); false when it cannot be opened. Any thread. */
inline bool readFileUpTo (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return false;
    stream.readIntoMemoryBlock (bytes, static_cast<ssize_t> (maxBytes) + 1);
    return true;
}
/** readFileUpTo for a path from the standard library. */
inline bool readFileUpTo (const std::filesystem::path& path, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    return readFileUpTo (juce::File (juce::String::fromUTF8 (path.u8string().c_str())), maxBytes, bytes);
}
/** Well-formed UTF-8 bytes as text, without a leading byte order mark. The framework's own
    conversion reads a byte past the end of a buffer that holds nothing but the mark. */
inline juce::String textOfUtf8 (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}
} // namespace corvane::platform
