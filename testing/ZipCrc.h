#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>

namespace corvane::testing
{
/** The zip format's CRC-32 of the bytes, continuing from crc, for archives tests and fuzzers make
    by hand. */
inline juce::uint32 zipCrc32 (const void* data, std::size_t size, juce::uint32 crc = 0)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 i = 0; i < 256; ++i)
        {
            auto c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    const auto* bytes = static_cast<const juce::uint8*> (data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

inline juce::uint32 zipCrc32 (const juce::MemoryBlock& bytes)
{
    return zipCrc32 (bytes.getData(), bytes.getSize());
}
} // namespace corvane::testing
