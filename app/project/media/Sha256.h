#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** Lower-case hexadecimal SHA-256 of up to maxBytes bytes of the stream (all of it when
    negative), read in 64 KiB blocks. Hashes at the speed of the CPU's SHA instructions, which
    matters because every embedded medium is hashed on each open and save. Any thread. */
juce::String sha256Hex (juce::InputStream& stream, juce::int64 maxBytes = -1);

/** Lower-case hexadecimal SHA-256 of a block of bytes. Any thread. */
juce::String sha256Hex (const void* data, size_t numBytes);
} // namespace mirelo
