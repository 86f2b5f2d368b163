#include "app/project/archive/ArchiveZipOpening.h"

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

juce::uint32 readLittleEndian32 (const char* p)
{
    const auto* b = reinterpret_cast<const juce::uint8*> (p);
    return static_cast<juce::uint32> (b[0]) | (static_cast<juce::uint32> (b[1]) << 8) |
           (static_cast<juce::uint32> (b[2]) << 16) | (static_cast<juce::uint32> (b[3]) << 24);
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

std::unique_ptr<juce::ZipFile> openZipFile (const juce::File& file)
{
    if (!file.existsAsFile() || !hasPlausibleEndRecord (file))
        return nullptr;
    return std::make_unique<juce::ZipFile> (file);
}
} // namespace mirelo
