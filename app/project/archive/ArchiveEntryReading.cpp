/*
 * Reads a stream or zip entry into memory only if it holds exactly the declared number of bytes,
 * leaving the block empty on failure, and turns such a block into text.
 */
#include "app/project/archive/ArchiveEntryReading.h"

#include <limits>
#include <memory>

namespace mirelo
{
bool readStreamExactly (juce::InputStream& stream, juce::int64 declaredSize, juce::MemoryBlock& bytes)
{
    bytes.reset();
    if (declaredSize < 0 || static_cast<juce::uint64> (declaredSize) >= std::numeric_limits<size_t>::max())
        return false;

    // The whole declared size is allocated before a byte is read, so any limit on it must be
    // applied before the call.
    bytes.setSize (static_cast<size_t> (declaredSize));
    auto* data = static_cast<char*> (bytes.getData());
    juce::int64 done = 0;

    while (done < declaredSize)
    {
        // Steps of at most 1 MiB keep the count within int.
        const auto wanted = static_cast<int> (juce::jmin<juce::int64> (declaredSize - done, 1 << 20));
        const auto got = stream.read (data + done, wanted);
        if (got <= 0)
            break;
        done += got;
    }

    // One byte past the declared end tells a truthful header from one that understates.
    char extra = 0;
    // With 10 bytes declared and 11 held, the loop ends at 10 and the extra read returns 1, so the
    // block is emptied.
    if (done != declaredSize || stream.read (&extra, 1) > 0)
    {
        bytes.reset();
        return false;
    }
    return true;
}

bool readZipEntryExactly (CheckedZipFile& zip, const juce::ZipFile::ZipEntry& entry, juce::MemoryBlock& bytes,
                          bool* damaged)
{
    bytes.reset();
    if (damaged != nullptr)
        *damaged = false;
    const auto stream = zip.openEntry (entry);
    if (stream != nullptr && readStreamExactly (*stream, entry.uncompressedSize, bytes))
        return true;
    // The stream knows this only after the read above; an entry that did not open leaves the flag
    // false.
    if (damaged != nullptr && stream != nullptr)
        *damaged = stream->damaged();
    return false;
}

juce::String utf8Text (const juce::MemoryBlock& bytes)
{
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                   static_cast<int> (bytes.getSize()));
}
} // namespace mirelo
