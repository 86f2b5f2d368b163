/*
 * Walks the chunk headers of a WAV stream without loading the bodies, and refuses the stream at
 * the first metadata chunk whose claimed length runs past its end. The public function supplies
 * the total length and restores the position around chunksFit, which settles where the RIFF or
 * RF64 form ends and then hops from header to header.
 */
#include "app/engine/WavChunkScan.h"

namespace mirelo
{
namespace
{
// Packs four characters as readInt does, first byte lowest, so that names compare as integers. A
// name must fill all four, hence the space in "cue ".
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
        // This size counts from the WAVE tag, so it is added to riffStart and not to the current
        // position.
        end = (juce::uint64) stream.readInt64() + (juce::uint64) riffStart;
        rf64DataBytes = stream.readInt64();
        stream.setPosition (chunkEnd);
    }

    while ((juce::uint64) stream.getPosition() < end && !stream.isExhausted())
    {
        const auto type = stream.readInt();
        const auto length = (juce::uint32) stream.readInt();
        const auto bodyStart = stream.getPosition();
        // Bodies are padded to an even size: a length of 5 at position 20 puts the next header at
        // 26. The length is unsigned, so a huge claim never becomes a backward jump.
        auto chunkEnd = bodyStart + length + (length & 1);

        if (type == chunkName ("data"))
        {
            // The 32-bit length in the header gives way to the 64-bit one from ds64.
            if (rf64 && rf64DataBytes > 0)
                chunkEnd = bodyStart + rf64DataBytes + (rf64DataBytes & 1);
        }
        else if (isLoadedByReader (type))
        {
            // The pad byte is not counted, so an odd chunk may end exactly where the stream does.
            if (bodyStart + (juce::int64) length > totalBytes)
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

bool wavMetadataChunksFitStream (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto totalBytes = stream.getTotalLength();
    // A negative total means the length is unknown: there is nothing to compare with, so the
    // stream passes unread.
    const bool fits = totalBytes < 0 || chunksFit (stream, totalBytes);
    stream.setPosition (start);
    return fits;
}
} // namespace mirelo
