/*
 * Checks the header of a RIFF/WAVE file once, then turns byte ranges of its data chunk into float
 * stereo frames. The constructor checks the RIFF extent and walks the chunks, which sets the frame
 * size and the place of the data; readFrames relies on those values without checking them again.
 * File reads go through readInto, which remembers where the last one ended. That position, the
 * stream and the scratch buffer are shared without a lock, so one reader must not serve two
 * threads at once.
 */
#include "sampler/samples/WavReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace corvane::sampler
{
namespace
{
constexpr std::array<std::uint8_t, 16> pcmSubFormat { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

std::uint32_t le16 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8);
}

std::uint32_t le32 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16) |
           ((std::uint32_t) p[3] << 24);
}

[[noreturn]] void fail (const char* sentence)
{
    throw std::runtime_error (sentence);
}

template <int Bytes>
float decodeOne (const std::uint8_t* p)
{
    // 8-bit samples are unsigned around 128: byte 0 gives -1.0, 128 gives 0.0 and 255 gives
    // 127/128.
    if constexpr (Bytes == 1)
        return (float) ((int) p[0] - 128) * (1.0f / 128.0f);
    else if constexpr (Bytes == 2)
        return (float) (std::int16_t) le16 (p) * (1.0f / 32768.0f);
    else if constexpr (Bytes == 3)
    {
        // The bytes fill the top of the word so that the shift right by 8 extends the sign: FF FF
        // FF becomes 0xFFFFFF00, or -256, then -1, then -1/8388608.
        const auto raw = (std::int32_t) (((std::uint32_t) p[0] << 8) | ((std::uint32_t) p[1] << 16) |
                                         ((std::uint32_t) p[2] << 24));
        return (float) (raw >> 8) * (1.0f / 8388608.0f);
    }
    else
        return (float) ((double) (std::int32_t) le32 (p) * (1.0 / 2147483648.0));
}

template <int Bytes>
void decodeAll (const std::uint8_t* raw, int channels, StereoFrame* out, std::size_t count)
{
    if (channels == 1)
    {
        for (std::size_t i = 0; i < count; ++i, raw += Bytes)
            out[i].left = out[i].right = decodeOne<Bytes> (raw);
        return;
    }
    for (std::size_t i = 0; i < count; ++i, raw += 2 * Bytes)
    {
        out[i].left = decodeOne<Bytes> (raw);
        out[i].right = decodeOne<Bytes> (raw + Bytes);
    }
}
} // namespace

// The width is picked once per call, not per sample. Widths other than 8, 16 and 24 are read as 32
// bits, so callers must pass a checked one.
void decodePcmFrames (const std::uint8_t* raw, int bitsPerSample, int channels, StereoFrame* out,
                      std::size_t count)
{
    switch (bitsPerSample)
    {
        case 8:
            decodeAll<1> (raw, channels, out, count);
            break;
        case 16:
            decodeAll<2> (raw, channels, out, count);
            break;
        case 24:
            decodeAll<3> (raw, channels, out, count);
            break;
        default:
            decodeAll<4> (raw, channels, out, count);
            break;
    }
}

WavReader::WavReader (const std::filesystem::path& path)
{
    // Unbuffered: reads are whole blocks already, which a stream buffer would only copy, and a
    // seek would throw its contents away.
    stream.rdbuf()->pubsetbuf (nullptr, 0);
    stream.open (path, std::ios::binary);
    if (!stream.is_open())
        throw std::runtime_error ("Cannot open WAV: " + path.u8string());

    stream.seekg (0, std::ios::end);
    const auto end = stream.tellg();
    const std::uint64_t fileSize = end < 0 ? 0 : (std::uint64_t) end;
    if (fileSize < 12)
        fail ("Truncated WAV header");

    std::uint8_t head[12];
    readInto (0, head, sizeof (head));
    if (std::memcmp (head, "RIFF", 4) != 0 || std::memcmp (head + 8, "WAVE", 4) != 0)
        fail ("Expected RIFF WAVE");

    // The size field leaves out the first 8 bytes of the file; adding them in 64 bits cannot wrap.
    // Bytes beyond this extent are not walked.
    const std::uint64_t extent = (std::uint64_t) le32 (head + 4) + 8;
    if (extent < 12 || extent > fileSize)
        fail ("Invalid RIFF size");

    walkChunks (extent);

    // Checked after the walk because the format chunk may follow the data. A frameBytes of 0 means
    // that no format chunk was found; 4002 data bytes at 4 per frame are refused.
    if (frameBytes == 0 || dataBytes == 0 || dataBytes % (std::uint64_t) frameBytes != 0)
        fail ("Missing or incomplete PCM data");
    sampleInfo.frames = dataBytes / (std::uint64_t) frameBytes;
    scratch.reserve (std::size_t (1024) * (std::size_t) frameBytes);
}

void WavReader::walkChunks (std::uint64_t extent)
{
    bool seenData = false;
    bool padded = false; // the previous chunk was odd and a pad byte was skipped after it
    std::uint64_t position = 12;

    // An odd chunk written without its pad byte leaves the next header one byte early; name that
    // fault rather than the garbage the misaligned header gives.
    const auto unpaddedHeaderFits = [&] (std::uint64_t at)
    {
        // With 7 bytes left after the pad, starting one byte earlier gives the 8 that a header
        // needs.
        if (!padded || extent - (at - 1) < 8)
            return false;
        std::uint8_t header[8];
        readInto (at - 1, header, sizeof (header));
        return le32 (header + 4) <= extent - (at - 1) - 8;
    };

    while (position < extent)
    {
        if (extent - position < 8)
        {
            if (unpaddedHeaderFits (position))
                fail ("Missing WAV chunk padding");
            fail ("Truncated WAV chunk header");
        }
        std::uint8_t header[8];
        readInto (position, header, sizeof (header));
        const std::uint64_t body = position + 8;
        const std::uint64_t size = le32 (header + 4);
        if (size > extent - body)
        {
            if (unpaddedHeaderFits (position))
                fail ("Missing WAV chunk padding");
            fail ("WAV chunk exceeds RIFF extent");
        }

        if (std::memcmp (header, "fmt ", 4) == 0)
        {
            // readFormat leaves frameBytes at 1 or more, so a nonzero value here means a second
            // format chunk.
            if (frameBytes != 0 || size < 16)
                fail ("Invalid WAV format chunk");
            readFormat (body, size);
        }
        else if (std::memcmp (header, "data", 4) == 0)
        {
            if (seenData)
                fail ("Duplicate WAV data chunk");
            seenData = true;
            dataStart = body;
            dataBytes = size;
        }

        std::uint64_t next = body + size;
        // A body of 5 bytes at offset 20 ends at 25, so the next header is at 26. If the extent is
        // also 25, no pad byte is needed.
        padded = (size % 2 == 1) && next != extent;
        if (padded)
            ++next;
        if (next > extent)
            fail ("Missing WAV chunk padding");
        position = next;
    }
}

void WavReader::readFormat (std::uint64_t bodyOffset, std::uint64_t bodySize)
{
    std::uint8_t format[40] {};
    const auto length = (std::size_t) std::min<std::uint64_t> (bodySize, sizeof (format));
    readInto (bodyOffset, format, length);

    const auto tag = le16 (format);
    const auto channels = le16 (format + 2);
    const auto rate = le32 (format + 4);
    const auto byteRate = le32 (format + 8);
    const auto align = le16 (format + 12);
    const auto bitsPerSample = le16 (format + 14);

    if (tag != 1)
    {
        // The length is tested first so that the later fields come from the file, not from the
        // zero fill. 20 valid bits in a 24-bit container are refused.
        const bool extensiblePcm = tag == 0xFFFE && length >= 40 && le16 (format + 16) >= 22 &&
                                   std::memcmp (format + 24, pcmSubFormat.data(), 16) == 0 &&
                                   le16 (format + 18) == bitsPerSample;
        if (!extensiblePcm)
            fail ("WAV must contain integer PCM");
    }
    const bool bitsOk =
        bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    // 24-bit stereo at 48000 Hz needs an align of 6 and a byte rate of 288000. readFrames sizes
    // its reads by align while the decoder steps by channels and width, so a mismatch would take
    // the decoder off the frame boundaries.
    if ((channels != 1 && channels != 2) || rate == 0 || !bitsOk || align != channels * bitsPerSample / 8 ||
        (std::uint64_t) byteRate != (std::uint64_t) align * rate)
        fail ("Unsupported or inconsistent PCM format");

    sampleInfo.channels = (int) channels;
    sampleInfo.sampleRate = (double) rate;
    bits = (int) bitsPerSample;
    frameBytes = (int) align;
}

void WavReader::readInto (std::uint64_t offset, std::uint8_t* destination, std::size_t count)
{
    // Blocks are mostly read in order: a read that goes on where the last one ended needs no seek.
    if (offset != streamPosition || !stream)
    {
        // A seek on a stream whose last read failed has no effect until the error flags are
        // cleared.
        stream.clear();
        stream.seekg ((std::streamoff) offset);
    }
    // Marked unknown before the read, so that after a throw the next call seeks afresh.
    streamPosition = ~std::uint64_t {};
    stream.read (reinterpret_cast<char*> (destination), (std::streamsize) count);
    if (!stream || (std::size_t) stream.gcount() != count)
        fail ("Truncated WAV read");
    streamPosition = offset + count;
}

std::vector<std::uint8_t> WavReader::readBytes (std::uint64_t offset, std::size_t count)
{
    std::vector<std::uint8_t> bytes (count);
    readInto (offset, bytes.data(), count);
    return bytes;
}

void WavReader::readFrames (std::uint64_t first, StereoFrame* buffer, std::size_t n)
{
    // Comparing first keeps the subtraction from wrapping. With 5000 frames, 1024 asked for from
    // 4096 give 904 from the file and 120 silent ones.
    const auto count = first >= sampleInfo.frames
                           ? std::size_t { 0 }
                           : (std::size_t) std::min<std::uint64_t> (sampleInfo.frames - first, n);
    std::fill (buffer + count, buffer + n, StereoFrame {}); // the decoder writes the others
    if (count == 0)
        return;
    scratch.resize (count * (std::size_t) frameBytes);
    // If this throws, the first count frames of buffer keep their old contents, as just the tail
    // has been filled.
    readInto (dataStart + first * (std::uint64_t) frameBytes, scratch.data(), scratch.size());
    decodePcmFrames (scratch.data(), bits, sampleInfo.channels, buffer, count);
}

SampleInfo readWavInfo (const std::filesystem::path& path)
{
    return WavReader (path).info();
}
} // namespace corvane::sampler
