#include "app/project/archive/ArchiveZipOpening.h"

#include <libdeflate.h>

namespace mirelo
{
namespace
{
constexpr juce::int64 endRecordBytes = 22;
constexpr juce::int64 maxCommentBytes = 65535;
// 4096 entries with 512-byte names leave ample room for the extra fields other zip tools add.
constexpr juce::int64 maxDirectoryBytes = 16 * 1024 * 1024;
// How far from the end juce::ZipFile looks for the end record.
constexpr juce::int64 endRecordSearchBytes = 1048576;
constexpr juce::uint32 endRecordSignature = 0x06054b50;
constexpr juce::uint32 directoryHeaderSignature = 0x02014b50;
constexpr size_t directoryRecordBytes = 46;

juce::uint32 readLittleEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const juce::uint8*> (p);
    return static_cast<juce::uint32> (b[0]) | (static_cast<juce::uint32> (b[1]) << 8) |
           (static_cast<juce::uint32> (b[2]) << 16) | (static_cast<juce::uint32> (b[3]) << 24);
}

size_t readLittleEndian16 (const char* p)
{
    const auto* b = reinterpret_cast<const juce::uint8*> (p);
    return static_cast<size_t> (b[0]) | (static_cast<size_t> (b[1]) << 8);
}

/** The central directory offset juce::ZipFile will use, found the way it finds it: 22-byte
    windows from the end backwards, the first signature within a window winning, and its
    four-byte correction of offsets that point just past a directory header. The reader then
    loads everything from that offset to the end, so the check must look at the same record
    (a second signature a few bytes away would otherwise pass the check and load the file whole).
    -1 when juce::ZipFile would find no record, which it takes as offset 0. */
juce::int64 directoryOffsetAsZipFileFindsIt (juce::InputStream& input)
{
    juce::BufferedInputStream in (input, 8192);
    in.setPosition (in.getTotalLength());
    auto pos = in.getPosition();
    const auto lowestPos = juce::jmax<juce::int64> (0, pos - endRecordSearchBytes);
    char buffer[32] = {};

    while (pos > lowestPos)
    {
        in.setPosition (pos - endRecordBytes);
        pos = in.getPosition();
        memcpy (buffer + endRecordBytes, buffer, 4);
        if (in.read (buffer, static_cast<int> (endRecordBytes)) != endRecordBytes)
            return -1;

        for (int i = 0; i < endRecordBytes; ++i)
        {
            if (readLittleEndian32 (buffer + i) != endRecordSignature)
                continue;
            in.setPosition (pos + i);
            in.read (buffer, static_cast<int> (endRecordBytes));
            auto offset = static_cast<juce::int64> (readLittleEndian32 (buffer + 16));
            if (offset >= 4)
            {
                in.setPosition (offset);
                if (static_cast<juce::uint32> (in.readInt()) != directoryHeaderSignature)
                {
                    in.setPosition (offset - 4);
                    if (static_cast<juce::uint32> (in.readInt()) == directoryHeaderSignature)
                        offset -= 4;
                }
            }
            return offset;
        }
    }
    return -1;
}

bool hasPlausibleEndRecord (const juce::File& file)
{
    juce::FileInputStream input (file);
    if (!input.openedOk())
        return false;
    const auto size = input.getTotalLength();
    if (size < endRecordBytes)
        return false;

    const auto offset = directoryOffsetAsZipFileFindsIt (input);
    return offset >= 0 && size - offset <= maxDirectoryBytes + endRecordBytes + maxCommentBytes;
}
} // namespace

CheckedEntryStream::CheckedEntryStream (std::unique_ptr<juce::InputStream> sourceToUse, juce::int64 entrySize,
                                        juce::uint32 crcToMatch, bool checkCrc)
    : source (std::move (sourceToUse))
    , size (entrySize)
    , expectedCrc (crcToMatch)
    , checking (checkCrc)
{
}

juce::int64 CheckedEntryStream::getTotalLength()
{
    return source->getTotalLength();
}

bool CheckedEntryStream::isExhausted()
{
    return mismatch || source->isExhausted();
}

int CheckedEntryStream::read (void* destBuffer, int maxBytesToRead)
{
    if (mismatch)
        return 0;
    const auto got = source->read (destBuffer, maxBytesToRead);
    if (got <= 0 || !checking)
        return got;
    crc = static_cast<juce::uint32> (libdeflate_crc32 (crc, destBuffer, static_cast<size_t> (got)));
    done += got;
    if (done == size && crc != expectedCrc)
    {
        // Bytes beyond the stated size mean the size is what lies, which the reader reports.
        char extra = 0;
        mismatch = true;
        damagedBytes = source->read (&extra, 1) <= 0;
        withheld = got;
        return 0;
    }
    return got;
}

juce::int64 CheckedEntryStream::getPosition()
{
    return source->getPosition() - withheld;
}

bool CheckedEntryStream::setPosition (juce::int64 newPosition)
{
    if (mismatch)
        return false;
    if (checking && newPosition == done)
        return true;
    checking = newPosition == 0;
    crc = 0;
    done = 0;
    return source->setPosition (newPosition);
}

CheckedZipFile::CheckedZipFile (const juce::File& file)
    : juce::ZipFile (file)
{
    juce::FileInputStream input (file);
    if (input.openedOk())
        readCrcs (input);
}

CheckedZipFile::CheckedZipFile (juce::InputStream& stream)
    : juce::ZipFile (stream)
{
    readCrcs (stream);
}

void CheckedZipFile::readCrcs (juce::InputStream& input)
{
    // The records are walked as juce::ZipFile walked them, and each must carry the name it read.
    const auto offset = directoryOffsetAsZipFileFindsIt (input);
    const auto total = input.getTotalLength();
    if (offset < 0 || offset >= total ||
        total - offset > maxDirectoryBytes + endRecordBytes + maxCommentBytes || !input.setPosition (offset))
        return;
    juce::MemoryBlock directory;
    const auto size = static_cast<size_t> (total - offset);
    if (input.readIntoMemoryBlock (directory, static_cast<ssize_t> (size)) != size)
        return;

    const auto* data = static_cast<const char*> (directory.getData());
    size_t pos = 0;
    for (int i = 0; i < getNumEntries(); ++i)
    {
        if (pos + directoryRecordBytes > size)
            break;
        const auto* record = data + pos;
        const auto nameBytes = readLittleEndian16 (record + 28);
        if (pos + directoryRecordBytes + nameBytes > size)
            break;
        const auto name =
            juce::String::fromUTF8 (record + directoryRecordBytes, static_cast<int> (nameBytes));
        crcs.push_back (name == getEntry (i)->filename
                            ? std::optional<juce::uint32> (readLittleEndian32 (record + 16))
                            : std::nullopt);
        pos += directoryRecordBytes + nameBytes + readLittleEndian16 (record + 30) +
               readLittleEndian16 (record + 32);
    }
}

std::unique_ptr<CheckedEntryStream> CheckedZipFile::openEntry (int index, bool checkCrc)
{
    const auto* entry = getEntry (index);
    if (entry == nullptr || index >= static_cast<int> (crcs.size()) ||
        !crcs[static_cast<size_t> (index)].has_value())
        return nullptr;
    std::unique_ptr<juce::InputStream> stream (createStreamForEntry (index));
    if (stream == nullptr)
        return nullptr;
    return std::make_unique<CheckedEntryStream> (std::move (stream), entry->uncompressedSize,
                                                 *crcs[static_cast<size_t> (index)], checkCrc);
}

std::unique_ptr<CheckedEntryStream> CheckedZipFile::openEntry (const ZipEntry& entry, bool checkCrc)
{
    for (int i = 0; i < getNumEntries(); ++i)
        if (getEntry (i) == &entry)
            return openEntry (i, checkCrc);
    return nullptr;
}

std::unique_ptr<CheckedZipFile> openZipFile (const juce::File& file)
{
    if (!file.existsAsFile() || !hasPlausibleEndRecord (file))
        return nullptr;
    return std::make_unique<CheckedZipFile> (file);
}

juce::String damagedEntryMessage (const juce::String& entryName)
{
    return entryName + " is damaged in the archive (its CRC-32 does not match its contents).";
}
} // namespace mirelo
