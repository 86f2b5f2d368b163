/*
 * Turns a WAV stream or file into a DecodedSample, or checks it without keeping its samples. Both
 * ways pass through openCheckedReader, which tests the size, has the chunk headers scanned, opens
 * JUCE's reader and bounds the frame count before sample memory is taken. Callers then read the
 * agreed number of frames and fill the output only after the reading succeeded. A null reader in
 * CheckedReader signals refusal, with the sentence already in error.
 */
#include "app/project/wav/WavDecoding.h"

#include "app/project/wav/WavChunkScan.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <vector>

namespace mirelo
{
namespace
{
// Counts samples over all channels, so stereo may have at most 33554432 frames.
constexpr int64_t maxDecodedSamples = 67108864; // 64 Mi floats, 256 MiB in memory
// Limits long takes at low rates, which the sample cap lets through: 25 minutes at 1000 Hz is only
// 1.5 million frames.
constexpr double maxWholeFileSeconds = 1200.0;
constexpr double previewSeconds = 10.0;

juce::String encodingLabel (const juce::AudioFormatReader& reader)
{
    const auto bits = (int) reader.bitsPerSample;
    if (bits == 0)
        return {};
    // Tested before the integer cases, as 32 bits can be either float or integer.
    if (reader.usesFloatingPointData)
        return "pcm_f" + juce::String (bits) + "le";
    if (bits == 8)
        return "pcm_u8";
    return "pcm_s" + juce::String (bits) + "le";
}

/** Whether the reader turns the file's samples into audio. JUCE's WAV reader opens files of any
    depth up to 32 bits (12 or 20, say) but fills nothing for the others, so the buffer's
    uninitialised memory would become the sample. */
bool hasDecodableSampleDepth (const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Returns false so that a caller can set the sentence and leave in one statement, or chain it
// after ||.
bool fail (juce::String& error, const char* sentence)
{
    error = sentence;
    return false;
}

/** A reader that passed every check before any sample is read, and the frames to read. */
struct CheckedReader
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    int64_t frames = 0;
};

CheckedReader refuse (juce::String& error, const char* sentence)
{
    fail (error, sentence);
    return {};
}

CheckedReader openCheckedReader (std::unique_ptr<juce::InputStream> stream, int64_t byteSize,
                                 juce::String& error, double maxSeconds)
{
    // Also covers a null stream, which createInputStream() gives for a file it cannot open.
    if (stream == nullptr || byteSize < 1 || byteSize > maxWavFileBytes)
        return refuse (error, "The WAV is empty or exceeds the 256 MB import limit.");

    auto readable = readableByWavReader (std::move (stream));
    if (readable == nullptr)
        return refuse (error, "The file must be a valid mono or stereo WAV.");

    juce::WavAudioFormat format;
    // The reader takes over the released stream; true makes createReaderFor delete it when opening
    // fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (readable.release(), true));
    // Written as !(rate > 0) so that a NaN rate is refused as well.
    if (reader == nullptr || !(reader->sampleRate > 0.0) ||
        (reader->numChannels != 1 && reader->numChannels != 2) || reader->lengthInSamples < 1 ||
        !hasDecodableSampleDepth (*reader))
        return refuse (error, "The file must be a valid mono or stereo WAV.");

    const auto channels = (int) reader->numChannels;
    const double sampleRate = reader->sampleRate;
    int64_t frames = reader->lengthInSamples;
    if (maxSeconds > 0.0)
    {
        // Compared as doubles before the cast, so a huge product is never converted. At 44100 Hz
        // and 10 seconds, wanted is 441000; a shorter file keeps its own length.
        const double wanted = std::ceil (sampleRate * maxSeconds);
        if (wanted < (double) frames)
            frames = (int64_t) wanted;
    }

    // The sample cap applies to the frames to be read, so a preview of a huge file can pass. The
    // duration limit looks at the whole file and is skipped for previews. Passing also means that
    // frames fits the int casts in decodeWav.
    if (frames > std::numeric_limits<int>::max() || frames > maxDecodedSamples / channels ||
        (maxSeconds <= 0.0 && (double) reader->lengthInSamples / sampleRate > maxWholeFileSeconds))
        return refuse (error, "The WAV is too large to load safely into the sampler.");
    return { std::move (reader), frames };
}

template <typename Facts> // DecodedSample or WavFacts
void describe (const juce::AudioFormatReader& reader, int64_t frames, Facts& out)
{
    out.sampleRate = reader.sampleRate;
    out.numChannels = (int) reader.numChannels;
    out.numFrames = frames;
    out.encoding = encodingLabel (reader);
}

bool isChosenWavFile (const juce::File& file, juce::String& error)
{
    return (file.existsAsFile() && file.hasFileExtension (".wav")) ||
           fail (error, "Choose an existing WAV file.");
}
} // namespace

bool decodeWav (std::unique_ptr<juce::InputStream> stream, int64_t byteSize, DecodedSample& out,
                juce::String& error, double maxSeconds)
{
    out = DecodedSample {};
    auto checked = openCheckedReader (std::move (stream), byteSize, error, maxSeconds);
    if (checked.reader == nullptr)
        return false;

    const auto& reader = *checked.reader;
    // Decoded into a local buffer so that out stays empty if the read fails.
    juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) checked.frames);
    if (!checked.reader->read (&audio, 0, (int) checked.frames, 0, true, true))
        return fail (error, "The WAV sample data could not be read.");

    out.audio = std::move (audio);
    describe (reader, checked.frames, out);
    error.clear();
    return true;
}

bool checkWavFile (const juce::File& file, WavFacts& out, juce::String& error)
{
    // Emptied first and filled only after the last chunk, so a failed check leaves no facts
    // behind.
    out = WavFacts {};
    if (!isChosenWavFile (file, error))
        return false;
    auto checked = openCheckedReader (file.createInputStream(), file.getSize(), error, 0.0);
    if (checked.reader == nullptr)
        return false;

    // The samples pass through a small buffer, as the reader gives them (no conversion to float):
    // the check must not cost the file's decoded size.
    constexpr int chunkFrames = 16384;
    auto& reader = *checked.reader;
    // Room for two channels of 16384 ints, 128 KiB; a mono file uses the first half.
    std::vector<int> chunk ((size_t) chunkFrames * 2);
    int* const channels[] = { chunk.data(), chunk.data() + chunkFrames };
    for (int64_t start = 0; start < checked.frames; start += chunkFrames)
    {
        // The last chunk may be shorter: 40000 frames are read as 16384, 16384 and 7232.
        const auto count = (int) std::min<int64_t> (chunkFrames, checked.frames - start);
        if (!reader.read (channels, (int) reader.numChannels, start, count, false))
            return fail (error, "The WAV sample data could not be read.");
    }
    describe (reader, checked.frames, out);
    error.clear();
    return true;
}

namespace
{
bool decodeChosenFile (const juce::File& file, DecodedSample& out, juce::String& error, double maxSeconds)
{
    if (!isChosenWavFile (file, error))
    {
        // decodeWav would empty out, but this path returns before reaching it.
        out = DecodedSample {};
        return false;
    }
    return decodeWav (file.createInputStream(), file.getSize(), out, error, maxSeconds);
}
} // namespace

bool validateWavFile (const juce::File& file, DecodedSample& out, juce::String& error)
{
    return decodeChosenFile (file, out, error, 0.0);
}

bool loadPreviewWav (const juce::File& file, DecodedSample& out, juce::String& error)
{
    return decodeChosenFile (file, out, error, previewSeconds);
}
} // namespace mirelo
