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

/** The zip with each central directory record's CRC-32 set to that of the first bytes its entry
    gives, as many as the record states, so that a fuzzer's mutated archive still reaches the
    parsers behind the CRC check. Records are walked as juce::ZipFile walks them; entries stated
    larger than maxEntryBytes, and anything the walk cannot find, keep what they had. */
inline juce::MemoryBlock withZipCrcsRecomputed (const void* data, std::size_t size,
                                                juce::int64 maxEntryBytes = 16 * 1024 * 1024)
{
    juce::MemoryBlock fixed (data, size);
    auto* bytes = static_cast<char*> (fixed.getData());
    const auto read32 = [bytes] (std::size_t at)
    {
        return static_cast<juce::uint32> (static_cast<juce::uint8> (bytes[at])) |
               (static_cast<juce::uint32> (static_cast<juce::uint8> (bytes[at + 1])) << 8) |
               (static_cast<juce::uint32> (static_cast<juce::uint8> (bytes[at + 2])) << 16) |
               (static_cast<juce::uint32> (static_cast<juce::uint8> (bytes[at + 3])) << 24);
    };
    const auto read16 = [bytes] (std::size_t at)
    {
        return static_cast<std::size_t> (static_cast<juce::uint8> (bytes[at])) |
               (static_cast<std::size_t> (static_cast<juce::uint8> (bytes[at + 1])) << 8);
    };
    if (size < 22)
        return fixed;

    // The end record nearest the end, and the directory it points at (or four bytes before it).
    std::size_t end = size - 22 + 1;
    std::size_t directory = size;
    while (end-- > 0 && size - end <= 65536 + 22)
        if (read32 (end) == 0x06054b50)
        {
            directory = read32 (end + 16);
            if (directory >= 4 && directory + 4 <= size && read32 (directory) != 0x02014b50 &&
                read32 (directory - 4) == 0x02014b50)
                directory -= 4;
            break;
        }
    if (directory >= size)
        return fixed;

    juce::MemoryInputStream original (data, size, false);
    juce::ZipFile zip (original);
    auto pos = directory;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        if (pos + 46 > size)
            break;
        const auto nameBytes = read16 (pos + 28);
        const auto* entry = zip.getEntry (i);
        if (entry->uncompressedSize >= 0 && entry->uncompressedSize <= maxEntryBytes)
            if (std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (i)); stream != nullptr)
            {
                juce::MemoryBlock content;
                stream->readIntoMemoryBlock (content, static_cast<ssize_t> (entry->uncompressedSize));
                const auto crc = zipCrc32 (content);
                for (int b = 0; b < 4; ++b)
                    bytes[pos + 16 + static_cast<std::size_t> (b)] =
                        static_cast<char> ((crc >> (8 * b)) & 0xff);
            }
        pos += 46 + nameBytes + read16 (pos + 30) + read16 (pos + 32);
    }
    return fixed;
}
} // namespace corvane::testing
