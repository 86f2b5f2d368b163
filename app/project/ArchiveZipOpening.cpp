/*
 * Opens a zip file only after a cheap look at its end record, so that a file with an implausible
 * directory never reaches juce::ZipFile. The check reads just the tail of the file and compares
 * the directory position and size found there with the file's own size. A refusal is a null
 * pointer.
 */
#include "app/project/ArchiveZipOpening.h"

namespace mirelo
{
namespace
{
constexpr juce::int64 endRecordBytes = 22;
constexpr juce::int64 maxCommentBytes = 65535;
// 4096 entries with 512-byte names leave ample room for the extra fields other zip tools add.
constexpr juce::int64 maxDirectoryBytes = 16 * 1024 * 1024;

juce::uint32 readLittleEndian32 (const juce::uint8* p)
{
    return static_cast<juce::uint32> (p[0]) | (static_cast<juce::uint32> (p[1]) << 8) |
           (static_cast<juce::uint32> (p[2]) << 16) | (static_cast<juce::uint32> (p[3]) << 24);
}

bool hasPlausibleEndRecord (const juce::File& file)
{
    juce::FileInputStream input (file);
    const auto size = input.openedOk() ? input.getTotalLength() : 0;
    // A file that could not be opened counts as size 0 and is refused here too.
    if (size < endRecordBytes)
        return false;

    // A comment may follow the record, so the record can start up to 22 + 65535 = 65557 bytes
    // before the end.
    const auto tailBytes = juce::jmin (size, endRecordBytes + maxCommentBytes);
    juce::HeapBlock<juce::uint8> tail (static_cast<size_t> (tailBytes));
    if (!input.setPosition (size - tailBytes) ||
        input.read (tail.get(), static_cast<int> (tailBytes)) != tailBytes)
        return false;

    // Searches backwards, so the match nearest the end of the file decides alone; earlier ones are
    // not tried.
    for (auto i = tailBytes - endRecordBytes; i >= 0; --i)
    {
        const auto* record = tail.get() + i;
        if (readLittleEndian32 (record) != 0x06054b50)
            continue;
        const auto recordPosition = size - tailBytes + i;
        // Widened to 64 bits so that the sum of two large 32-bit values cannot wrap.
        const auto directoryBytes = static_cast<juce::int64> (readLittleEndian32 (record + 12));
        const auto directoryOffset = static_cast<juce::int64> (readLittleEndian32 (record + 16));
        return directoryOffset + directoryBytes <= recordPosition &&
               size - directoryOffset <= maxDirectoryBytes + endRecordBytes + maxCommentBytes;
    }
    return false;
}
} // namespace

std::unique_ptr<juce::ZipFile> openZipFile (const juce::File& file)
{
    if (!file.existsAsFile() || !hasPlausibleEndRecord (file))
        return nullptr;
    return std::make_unique<juce::ZipFile> (file);
}
} // namespace mirelo
