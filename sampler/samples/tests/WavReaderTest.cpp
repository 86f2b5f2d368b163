/*
 * Checks WavReader against files written to disk and read back, both for exact sample values and
 * for the text of its errors. Good audio goes through soxWav at several depths and channel counts;
 * damaged or unusual headers are assembled byte by byte with RiffBuilder and plainWav. Both large
 * tests walk a table, write one file per row into a fresh folder and name it after the row, so row
 * names must be unique and usable as file names. Errors are expected as std::runtime_error with an
 * exact message.
 */
#include "sampler/samples/WavReader.h"
#include "sampler/samples/tests/WavFixtures.h"

#include <gtest/gtest.h>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

// One row of the decode table. raw holds sample bytes in little-endian order, interleaved by
// channel; expected has two floats per frame even for mono, where both sides repeat the same
// value.
struct DecodeCase
{
    const char* name;
    const char* encoding;
    int bits;
    int channels;
    Bytes raw;
    std::vector<float> expected; // left, right per frame
};

TEST (WavReader, DecodesEveryDepthExactly)
{
    // Full scale is divided by a power of two, so each expected value is exact in a float and can
    // be compared with EXPECT_EQ. Unsigned 8-bit is centred on 0x80: 0xFF gives (255 - 128) / 128
    // = 0.9921875. Signed 24-bit FF FF FF is -1, which gives -1 / 8388608.
    const std::vector<DecodeCase> cases {
        { "8-bit mono",
          "unsigned",
          8,
          1,
          { 0x00, 0xFF, 0x80 },
          { -1.0f, -1.0f, 0.9921875f, 0.9921875f, 0.0f, 0.0f } },
        { "16-bit mono",
          "signed",
          16,
          1,
          { 0x00, 0x80, 0xFF, 0x7F, 0x01, 0x00 },
          { -1.0f, -1.0f, 32767.0f / 32768.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, 1.0f / 32768.0f } },
        { "16-bit stereo", "signed", 16, 2, { 0x00, 0x80, 0x00, 0x40 }, { -1.0f, 0.5f } },
        { "24-bit stereo",
          "signed",
          24,
          2,
          { 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF },
          { -1.0f, 8388607.0f / 8388608.0f, 1.0f / 8388608.0f, -1.0f / 8388608.0f } },
        { "32-bit mono",
          "signed",
          32,
          1,
          { 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40 },
          { -1.0f, -1.0f, 0.5f, 0.5f } },
        { "32-bit stereo",
          "signed",
          32,
          2,
          { 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x20 },
          { -0.5f, 0.25f } },
    };
    const auto folder = freshFolder ("decode");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = folder / (std::string (c.name) + ".wav");
        soxWav (path, c.raw, c.encoding, c.bits, c.channels, 44100);

        WavReader reader (path);
        // Left and right both count in expected, so 6 floats mean 3 frames for mono and stereo
        // alike.
        const auto frames = c.expected.size() / 2;
        EXPECT_EQ (reader.info().frames, frames);
        EXPECT_EQ (reader.info().channels, c.channels);
        EXPECT_EQ (reader.info().sampleRate, 44100.0);
        EXPECT_EQ (reader.bitsPerSample(), c.bits);

        // One frame more than the file holds: the last one reads as silence.
        std::vector<StereoFrame> out (frames + 1, StereoFrame { 9.0f, 9.0f });
        // The buffer was filled with 9.0, a level outside -1..1, so a frame that readFrames leaves
        // unwritten cannot pass for audio or silence.
        reader.readFrames (0, out.data(), out.size());
        for (std::size_t f = 0; f < frames; ++f)
        {
            EXPECT_EQ (out[f].left, c.expected[2 * f]) << "frame " << f;
            EXPECT_EQ (out[f].right, c.expected[2 * f + 1]) << "frame " << f;
        }
        EXPECT_EQ (out[frames].left, 0.0f);
        EXPECT_EQ (out[frames].right, 0.0f);

        // Starts exactly at the end of the audio. out[0] still holds the first frame, which is
        // nonzero in each row, so a 0 here shows that silence was really written.
        reader.readFrames (frames, out.data(), 1);
        EXPECT_EQ (out[0].left, 0.0f);
        EXPECT_EQ (readWavInfo (path).frames, frames);
    }
}

Bytes formatAndData (const Bytes& format, const Bytes& data)
{
    return RiffBuilder().chunk ("fmt ", format).chunk ("data", data).build();
}

// Takes the file by value, so the caller's bytes stay as they were. The index is not checked: at
// must be less than file.size().
Bytes withByte (Bytes file, std::size_t at, std::uint8_t value)
{
    file[at] = value;
    return file;
}

struct HeaderCase
{
    const char* name;
    Bytes file;
    const char* error; // nullptr: the file is read
};

TEST (WavReader, HeaderChecks)
{
    // Four 16-bit mono samples, 1 to 4, low byte first: 8 bytes of data.
    const Bytes fourFrames { 1, 0, 2, 0, 3, 0, 4, 0 };
    const auto fmt16 = formatBody (1, 1, 48000, 16);
    auto withTrailing = plainWav (1, 48000, 16, fourFrames);
    // Appended after the header was built, so the RIFF size does not count these three bytes and
    // they lie outside the extent.
    withTrailing.insert (withTrailing.end(), { 0xDE, 0xAD, 0xBE });
    // The data chunk claims 32 bytes in a file that holds 8.
    const auto chunkPastExtent = withByte (plainWav (1, 48000, 16, fourFrames), 40, 0x20);

    // Neighbouring rows differ in one property, to pin down where a rule starts. An odd chunk
    // without its pad byte is refused when another chunk follows, but accepted when it ends
    // exactly at the extent. Extensible 24-bit PCM is accepted with 24 valid bits and refused with
    // 20. Seven data bytes fail in 16-bit stereo because a frame takes four.
    const std::vector<HeaderCase> cases {
        { "shorter than a header", { 'R', 'I', 'F', 'F', 4, 0, 0, 0 }, "Truncated WAV header" },
        { "not RIFF", withByte (plainWav (1, 48000, 16, fourFrames), 3, 'X'), "Expected RIFF WAVE" },
        { "not WAVE", withByte (plainWav (1, 48000, 16, fourFrames), 8, 'A'), "Expected RIFF WAVE" },
        { "RIFF size past the end", RiffBuilder().chunk ("fmt ", fmt16).chunk ("data", fourFrames).build (2),
          "Invalid RIFF size" },
        { "trailing bytes after the extent", withTrailing, nullptr },
        { "chunk past the extent", chunkPastExtent, "WAV chunk exceeds RIFF extent" },
        { "stray bytes before the extent",
          [&]
          {
              auto f = plainWav (1, 48000, 16, fourFrames);
              // Five zero bytes inside the extent: the size at offset 4 grows by the same amount,
              // so they count as the start of a chunk but are too few for its 8-byte header.
              f.insert (f.end(), 5, 0);
              f[4] += 5;
              return f;
          }(),
          "Truncated WAV chunk header" },
        { "odd chunk without its pad byte",
          RiffBuilder()
              .chunk ("fmt ", fmt16)
              .chunk ("note", { 1, 2, 3 }, false)
              .chunk ("data", fourFrames)
              .build(),
          "Missing WAV chunk padding" },
        { "odd chunk with its pad byte",
          RiffBuilder().chunk ("fmt ", fmt16).chunk ("note", { 1, 2, 3 }).chunk ("data", fourFrames).build(),
          nullptr },
        { "odd last chunk at the extent",
          RiffBuilder()
              .chunk ("fmt ", fmt16)
              .chunk ("data", fourFrames)
              .chunk ("note", { 1, 2, 3 }, false)
              .build(),
          nullptr },
        { "odd 8-bit data chunk at the extent",
          RiffBuilder().chunk ("fmt ", formatBody (1, 1, 8000, 8)).chunk ("data", { 1, 2, 3 }, false).build(),
          nullptr },
        { "duplicate data chunk",
          RiffBuilder().chunk ("fmt ", fmt16).chunk ("data", fourFrames).chunk ("data", fourFrames).build(),
          "Duplicate WAV data chunk" },
        { "second format chunk",
          RiffBuilder().chunk ("fmt ", fmt16).chunk ("fmt ", fmt16).chunk ("data", fourFrames).build(),
          "Invalid WAV format chunk" },
        { "short format chunk",
          RiffBuilder()
              .chunk ("fmt ", Bytes (fmt16.begin(), fmt16.begin() + 14))
              .chunk ("data", fourFrames)
              .build(),
          "Invalid WAV format chunk" },
        { "float format tag", formatAndData (formatBody (3, 1, 48000, 32), fourFrames),
          "WAV must contain integer PCM" },
        { "extensible float", formatAndData (extensibleBody (1, 48000, 32, 32, 3), fourFrames),
          "WAV must contain integer PCM" },
        { "extensible with fewer valid bits", formatAndData (extensibleBody (2, 48000, 24, 20, 1), Bytes (6)),
          "WAV must contain integer PCM" },
        { "extensible 24-bit PCM", formatAndData (extensibleBody (2, 48000, 24, 24, 1), Bytes (12)),
          nullptr },
        { "plain 24-bit PCM", formatAndData (formatBody (1, 1, 48000, 24), Bytes (6)), nullptr },
        { "three channels", formatAndData (formatBody (1, 3, 48000, 16), Bytes (6)),
          "Unsupported or inconsistent PCM format" },
        { "12-bit samples", formatAndData (formatBody (1, 1, 48000, 12), fourFrames),
          "Unsupported or inconsistent PCM format" },
        { "wrong byte rate", withByte (plainWav (1, 48000, 16, fourFrames), 28, 0x81),
          "Unsupported or inconsistent PCM format" },
        { "zero sample rate", formatAndData (formatBody (1, 1, 0, 16), fourFrames),
          "Unsupported or inconsistent PCM format" },
        { "7 data bytes in 16-bit stereo", plainWav (2, 48000, 16, Bytes (7)),
          "Missing or incomplete PCM data" },
        { "empty data chunk", plainWav (1, 48000, 16, {}), "Missing or incomplete PCM data" },
        { "no data chunk", RiffBuilder().chunk ("fmt ", fmt16).build(), "Missing or incomplete PCM data" },
        { "no format chunk", RiffBuilder().chunk ("data", fourFrames).build(),
          "Missing or incomplete PCM data" },
    };

    const auto folder = freshFolder ("headers");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto path = folder / (std::string (c.name) + ".wav");
        writeFile (path, c.file);
        if (c.error == nullptr)
        {
            // The braces matter: WavReader (path) as a statement would declare a variable named
            // path and open nothing.
            EXPECT_NO_THROW (WavReader { path });
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW, because the message has to be compared too:
        // several rows throw the same type and differ only in text.
        try
        {
            WavReader reader (path);
            ADD_FAILURE() << "read without error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), c.error);
        }
    }
}

TEST (WavReader, FloatFileFromSoxIsRefused)
{
    const auto path = freshFolder ("float") / "float.wav";
    // Eight zero bytes are two 32-bit mono samples. The refusal must come from the format, since
    // the data is complete, and must read the same as for the float headers built by hand above.
    soxWav (path, Bytes (8), "floating-point", 32, 1);
    try
    {
        WavReader reader (path);
        ADD_FAILURE() << "read without error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "WAV must contain integer PCM");
    }
}

TEST (WavReader, MissingFileAndShortReads)
{
    const auto folder = freshFolder ("missing");
    try
    {
        WavReader reader (folder / "gone.wav");
        ADD_FAILURE() << "opened a missing file";
    }
    catch (const std::runtime_error& e)
    {
        // The message carries the whole path, so it is built from the same folder instead of being
        // a fixed string.
        EXPECT_EQ (std::string (e.what()), "Cannot open WAV: " + (folder / "gone.wav").u8string());
    }

    const auto path = folder / "short.wav";
    writeFile (path, plainWav (1, 48000, 16, { 1, 0, 2, 0 }));
    WavReader reader (path);
    // Offset 0 is the start of the file, not of the audio. The extra parentheses keep the commas
    // of the braced list from splitting the macro's arguments.
    EXPECT_EQ (reader.readBytes (0, 4), (Bytes { 'R', 'I', 'F', 'F' }));
    EXPECT_THROW (
        {
            try
            {
                // The file has 44 header bytes and 4 data bytes, 48 in all; 40 + 10 asks for bytes
                // up to 50.
                reader.readBytes (40, 10);
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ (e.what(), "Truncated WAV read");
                // Thrown on so that EXPECT_THROW sees it; swallowed here, the outer check would
                // report that nothing was thrown.
                throw;
            }
        },
        std::runtime_error);
}
} // namespace
} // namespace corvane::sampler
