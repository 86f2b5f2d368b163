#include "app/engine/wav/WavChunkScan.h"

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

/** Chunks the reader understands; at any other chunk of no length it stops reading headers. */
bool isKnownToReader (int type)
{
    if (isLoadedByReader (type))
        return true;
    for (const auto* name : { "fmt ", "data", "axml", "iXML", "acid", "Trkn" })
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
        const auto type = stream.readInt();
        const auto length = (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();
        const bool isText = type == chunkName ("labl") || type == chunkName ("note");
        if ((isText || type == chunkName ("ltxt")) &&
            (length < (isText ? 4u : 20u) || bodyStart + (juce::int64) length > listEnd))
            return false;
        stream.setPosition (bodyStart + (juce::uint32) (length + (length & 1)));
    }
    return true;
}

bool chunksFit (juce::InputStream& stream, juce::int64 totalBytes)
{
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
        return true;
    }

    const auto riffStart = stream.getPosition();
    if (stream.readInt() != chunkName ("WAVE"))
        return true;

    juce::int64 rf64DataBytes = 0;
    if (rf64)
    {
        if (stream.readInt() != chunkName ("ds64"))
            return true;
        const auto length = (juce::uint32) stream.readInt();
        if (length < 28)
            return true;
        const auto chunkEnd = stream.getPosition() + length + (length & 1);
        end = (juce::uint64) stream.readInt64() + (juce::uint64) riffStart;
        rf64DataBytes = stream.readInt64();
        stream.setPosition (chunkEnd);
    }

    while ((juce::uint64) stream.getPosition() < end && !stream.isExhausted())
    {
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
            // For depths above 64 bits the reader divides the byte rate by the sample rate, which
            // traps for the most negative byte rate over a rate of -1. No rate below 1 is usable.
            stream.skipNextBytes (4); // format tag and channel count
            if (stream.readInt() < 1)
                return false;
        }
        else if (isLoadedByReader (type))
        {
            if (bodyStart + (juce::int64) length > totalBytes)
                return false;
            if (type == chunkName ("LIST") && stream.readInt() == chunkName ("adtl") &&
                !cueListFits (stream, chunkEnd))
                return false;
        }
        else if (!isKnownToReader (type) && chunkEnd <= bodyStart)
        {
            break;
        }
        stream.setPosition (chunkEnd);
    }
    return true;
}
} // namespace

bool wavHeadersAreSafeToRead (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto totalBytes = stream.getTotalLength();
    const bool fits = totalBytes < 0 || chunksFit (stream, totalBytes);
    stream.setPosition (start);
    return fits;
}
} // namespace mirelo
