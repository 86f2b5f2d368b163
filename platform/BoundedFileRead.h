#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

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
} // namespace corvane::platform
