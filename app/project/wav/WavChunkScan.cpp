#include "app/project/wav/WavChunkScan.h"

#include <limits>
#include <vector>

namespace mirelo
{
namespace
{
int chunkName (const char* name)
{
    return (int) juce::ByteOrder::littleEndianInt (name);
}

/** Chunks the reader copies into a buffer of their claimed size or walks entry by entry. */
bool isLoadedByReader (int type)
{
    for (const auto* name : { "bext", "smpl", "inst", "INST", "cue ", "LIST" })
        if (type == chunkName (name))
            return true;
    return false;
}

bool isXmlChunk (int type)
{
    return type == chunkName ("axml") || type == chunkName ("iXML");
}

/** Chunks the reader understands; at any other chunk of no length it stops reading headers. */
bool isKnownToReader (int type)
{
    if (isLoadedByReader (type) || isXmlChunk (type))
        return true;
    for (const auto* name : { "fmt ", "data", "acid", "Trkn" })
        if (type == chunkName (name))
            return true;
    return false;
}

/** The reader reads each cue label, note and labelled text of an "adtl" list into memory and then
    goes on right after the sub-chunk's header, so a sub-chunk that claims more than the list holds
    (or too little to hold its own fields) makes it read the rest of the file again for every
    eight bytes: quadratic time and memory. The stream stands after the list's type. */
bool cueListFits (juce::InputStream& stream, juce::int64 listEnd)
{
    while (stream.getPosition() < listEnd)
    {
        const auto headerStart = stream.getPosition();
        const auto type = stream.readInt();
        const auto length = (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();
        if (bodyStart < headerStart + 8)
            return false; // cut off: the reader would stand still here for ever
        const bool isText = type == chunkName ("labl") || type == chunkName ("note");
        if ((isText || type == chunkName ("ltxt")) &&
            (length < (isText ? 4u : 20u) || bodyStart + (juce::int64) length > listEnd))
            return false;
        stream.setPosition (bodyStart + (juce::uint32) (length + (length & 1)));
    }
    return true;
}

/** Speaker bits a WAVE_FORMAT_EXTENSIBLE channel mask may set (front left to top back right). */
constexpr juce::uint32 definedSpeakers = 0x3ffff;
/** Unnamed channels the reader can number: its channel types end 128 past the first one. */
constexpr int maxUnnamedChannels = 127;

/** The format chunk's fields the reader trusts. The stream stands at the chunk's body. */
bool formatIsReadable (juce::InputStream& stream, juce::uint32 length)
{
    const auto formatTag = (juce::uint16) stream.readShort();
    const auto channels = (juce::uint16) stream.readShort();
    // For depths above 64 bits the reader divides the byte rate by the sample rate, which traps
    // for the most negative byte rate over a rate of -1. No rate below 1 is usable.
    if (stream.readInt() < 1)
        return false;
    if (formatTag != 0xfffe || length < 40)
        return true;

    stream.skipNextBytes (12); // byte rate, block align, depth, extension size and valid bits
    const auto mask = (juce::uint32) stream.readInt();
    if ((mask & ~definedSpeakers) != 0)
        return false;
    const auto named = juce::countNumberOfBits (mask);
    return (int) channels - named <= maxUnnamedChannels;
}

struct Scan
{
    bool safe = true;
    std::vector<juce::int64> xmlChunkStarts; ///< where the type of each XML chunk stands
};

Scan scanChunks (juce::InputStream& stream, juce::int64 totalBytes)
{
    Scan scan;
    const auto refuse = [&scan]
    {
        scan.safe = false;
        return scan;
    };

    bool rf64 = false;
    juce::uint64 end = 0;
    const auto first = stream.readInt();
    if (first == chunkName ("RF64"))
    {
        stream.skipNextBytes (4);
        rf64 = true;
    }
    else if (first == chunkName ("RIFF"))
    {
        end = (juce::uint64) (juce::uint32) stream.readInt() + (juce::uint64) stream.getPosition();
    }
    else
    {
        return scan;
    }

    const auto riffStart = stream.getPosition();
    if (stream.readInt() != chunkName ("WAVE"))
        return scan;

    juce::int64 rf64DataBytes = 0;
    if (rf64)
    {
        if (stream.readInt() != chunkName ("ds64"))
            return scan;
        const auto length = (juce::uint32) stream.readInt();
        if (length < 28)
            return scan;
        const auto chunkEnd = stream.getPosition() + length + (length & 1);
        end = (juce::uint64) stream.readInt64() + (juce::uint64) riffStart;
        rf64DataBytes = stream.readInt64();
        // The reader adds the length, rounded up to even, to a position in the file.
        if (rf64DataBytes > std::numeric_limits<juce::int64>::max() - totalBytes - 1)
            return refuse();
        stream.setPosition (chunkEnd);
    }

    while ((juce::uint64) stream.getPosition() < end && !stream.isExhausted())
    {
        const auto headerStart = stream.getPosition();
        const auto type = stream.readInt();
        const auto length = (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();
        auto chunkEnd = bodyStart + length + (length & 1);

        if (type == chunkName ("data"))
        {
            // A claim past the end leaves nothing after the data for the reader to parse.
            if (rf64 && rf64DataBytes > 0)
                chunkEnd = rf64DataBytes > totalBytes - bodyStart
                               ? totalBytes
                               : bodyStart + rf64DataBytes + (rf64DataBytes & 1);
        }
        else if (type == chunkName ("fmt "))
        {
            if (!formatIsReadable (stream, length))
                return refuse();
        }
        else if (isXmlChunk (type))
        {
            // Hidden, an empty chunk would end the reader's walk as unknown chunks of no length do.
            if (length > 0)
                scan.xmlChunkStarts.push_back (headerStart);
        }
        else if (isLoadedByReader (type))
        {
            if (bodyStart + (juce::int64) length > totalBytes)
                return refuse();
            // An odd list ending with the file pads past it, where the reader's walk stands still.
            if (type == chunkName ("LIST") && stream.readInt() == chunkName ("adtl") &&
                (chunkEnd > totalBytes || !cueListFits (stream, chunkEnd)))
                return refuse();
        }
        else if (!isKnownToReader (type) && chunkEnd <= bodyStart)
        {
            break;
        }
        stream.setPosition (chunkEnd);
    }
    return scan;
}

Scan scanFromHere (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto totalBytes = stream.getTotalLength();
    auto scan = totalBytes < 0 ? Scan {} : scanChunks (stream, totalBytes);
    stream.setPosition (start);
    return scan;
}

/** A stream that reads as its source except that the four bytes at each given position read
    "JUNK", a chunk type the reader skips. */
class ChunksHiddenStream final : public juce::InputStream
{
public:
    ChunksHiddenStream (std::unique_ptr<juce::InputStream> sourceToUse,
                        std::vector<juce::int64> typePositions)
        : source (std::move (sourceToUse))
        , hidden (std::move (typePositions))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    int read (void* destination, int maxBytes) override
    {
        const auto from = source->getPosition();
        const auto got = source->read (destination, maxBytes);
        auto* bytes = static_cast<char*> (destination);
        for (const auto at : hidden)
            for (int k = 0; k < 4; ++k)
                if (at + k >= from && at + k < from + got)
                    bytes[at + k - from] = "JUNK"[k];
        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<juce::int64> hidden;
};
} // namespace

bool wavHeadersAreSafeToRead (juce::InputStream& stream)
{
    const auto scan = scanFromHere (stream);
    return scan.safe && scan.xmlChunkStarts.empty();
}

std::unique_ptr<juce::InputStream> readableByWavReader (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;
    auto scan = scanFromHere (*stream);
    if (!scan.safe)
        return nullptr;
    if (scan.xmlChunkStarts.empty())
        return stream;
    return std::make_unique<ChunksHiddenStream> (std::move (stream), std::move (scan.xmlChunkStarts));
}
} // namespace mirelo
