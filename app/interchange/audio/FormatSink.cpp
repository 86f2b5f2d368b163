/*
 * Exports a playback snapshot to an audio file on disk. open() checks the settings, stacks streams
 * under a JUCE writer and gives a FormatSink to renderOffline(), which feeds its write() block by
 * block on the calling thread. Destroying the sink closes the writer, and only then can
 * holdsFrames() compare the temporary file with the byte extent and frame count gathered on the
 * way. The destination is touched last, by the final replace, so every earlier return just drops
 * the temporary file.
 */
#include "app/interchange/audio/FormatSink.h"

#include "app/interchange/audio/OfflineRender.h"

#include <cmath>

namespace mirelo
{
namespace
{
// A code outside 0 to 2 gives null, which open() reports as an unavailable format.
std::unique_ptr<juce::AudioFormat> formatFor (int format)
{
    switch (format)
    {
        case 0:
            return std::make_unique<juce::WavAudioFormat>();
        case 1:
            return std::make_unique<juce::FlacAudioFormat>();
        case 2:
            return std::make_unique<juce::OggVorbisAudioFormat>();
        default:
            return nullptr;
    }
}

/** Remembers how far the writer wrote, so the finished file can be measured against it. */
class ExtentStream final : public juce::OutputStream
{
public:
    ExtentStream (std::unique_ptr<juce::OutputStream> target, juce::int64& furthest)
        : inner (std::move (target))
        , extent (furthest)
    {
    }
    void flush() override { inner->flush(); }
    bool setPosition (juce::int64 position) override { return inner->setPosition (position); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool write (const void* data, size_t size) override
    {
        const bool written = inner->write (data, size);
        // A WAV writer goes back to complete its header, so the position can fall. After 1044
        // bytes, a seek to 0 and a 44-byte rewrite leave the position at 44, while the maximum
        // keeps the extent at 1044.
        extent = std::max (extent, inner->getPosition());
        return written;
    }

private:
    std::unique_ptr<juce::OutputStream> inner;
    // Refers to a local of open() that must outlive this stream, because it is read after the
    // stream is destroyed.
    juce::int64& extent;
};

/** A writer's last flush fails silently on a full disk, so the closed file is read back: it must
    be as long as what was written and decode to every frame. */
bool holdsFrames (juce::AudioFormat& format, const juce::File& file, std::int64_t frames, juce::int64 extent)
{
    if (file.getSize() != extent)
        return false;
    // Passing true makes JUCE delete the released stream even when no reader can be made from it.
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr && reader->lengthInSamples == frames;
}
} // namespace

bool areValidFileSettings (const juce::File& destination, const AudioExportSettings& settings)
{
    // A root folder is its own parent, which is what the comparison with the parent catches.
    if (destination == juce::File() || destination.getParentDirectory().getFullPathName().isEmpty() ||
        destination.getParentDirectory() == destination || destination.isDirectory())
        return false;
    if (!std::isfinite (settings.tailCapSeconds) || settings.tailCapSeconds <= 0.0)
        return false;
    if (settings.format == 3)
        return false;
    if (settings.format == 2)
        return !settings.floatingPoint && settings.oggQualityIndex >= 0 && settings.oggQualityIndex <= 10;
    // Floating point exists only as 32-bit WAV; integer WAV and FLAC take 16 or 24 bits.
    if (settings.floatingPoint)
        return settings.format == 0 && settings.bitsPerSample == 32;
    return settings.bitsPerSample == 16 || settings.bitsPerSample == 24;
}

FormatSink::FormatSink (std::unique_ptr<juce::AudioFormatWriter> formatWriter, bool addDither)
    : writer (std::move (formatWriter))
    , dither (addDither)
{
}

// Draws two xorshift numbers and returns their difference, which has a triangular distribution
// within one 16-bit step either way. The state starts from a non-zero seed and so never reaches
// zero, where xorshift would stick.
float FormatSink::nextDither() noexcept
{
    const auto advance = [this]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    // Separate statements fix the order of the two draws; inside one expression the compiler could
    // choose it, and the noise could differ between builds.
    const auto r1 = advance();
    const auto r2 = advance();
    constexpr float scale = 1.0f / 16777216.0f;
    // The shift leaves 24 bits, which a float holds exactly. Shifted values of 12582912 and
    // 4194304 scale to 0.75 and 0.25, so the result is 0.5 / 32768, half a 16-bit step.
    return ((float) (r1 >> 8) * scale - (float) (r2 >> 8) * scale) / 32768.0f;
}

bool FormatSink::write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                        juce::String& error)
{
    if (writer == nullptr || startSample < 0 || numSamples < 0 ||
        startSample + numSamples > buffer.getNumSamples())
    {
        error = "The export writer received an invalid audio block.";
        return false;
    }

    bool written = false;
    if (dither)
    {
        const int channels = buffer.getNumChannels();
        // The scratch buffer only grows for a given channel count, so shorter blocks reuse it and
        // numSamples, not its size, limits what is written.
        if (work.getNumChannels() != channels || work.getNumSamples() < numSamples)
            work.setSize (channels, numSamples, false, false, true);
        for (int c = 0; c < channels; ++c)
        {
            if (buffer.hasBeenCleared())
                juce::FloatVectorOperations::clear (work.getWritePointer (c), numSamples);
            else
                juce::FloatVectorOperations::copy (work.getWritePointer (c),
                                                   buffer.getReadPointer (c, startSample), numSamples);
        }
        // Frames outside, channels inside: the noise sequence then depends only on the frame
        // position. With the loops swapped, another block size would give different samples.
        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < channels; ++c)
                work.getWritePointer (c)[i] += nextDither();
        written = writer->writeFromAudioSampleBuffer (work, 0, numSamples);
    }
    else
    {
        written = writer->writeFromAudioSampleBuffer (buffer, startSample, numSamples);
    }
    if (!written)
        error = "The export destination could not be written.";
    return written;
}

AudioFileExportResult& FormatSink::open (AudioFileExportResult& result, const PlaybackSnapshot& snapshot,
                                         const juce::File& destination, const AudioExportSettings& settings,
                                         const std::atomic<bool>* cancel,
                                         std::function<void (double)> progress, int blockSize,
                                         SampleRange range, const StreamWrapper& wrapStream)
{
    result = {};
    result.destination = destination;
    result.format = settings.format;

    if (!areValidFileSettings (destination, settings))
    {
        result.message = "The export file settings are invalid.";
        return result;
    }
    if (!destination.getParentDirectory().isDirectory())
    {
        result.message = "The export folder does not exist.";
        return result;
    }
    auto format = formatFor (settings.format);
    if (format == nullptr)
    {
        result.message = "The requested export format is unavailable.";
        return result;
    }

    // Declared before the stream and the writer, so on any return those close the file before this
    // object deletes it.
    juce::TemporaryFile temporary (destination, juce::TemporaryFile::useHiddenFile);
    auto fileStream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 32768);
    if (!fileStream->openedOk())
    {
        result.message = "The export temporary file could not be opened.";
        return result;
    }
    std::unique_ptr<juce::OutputStream> stream = std::move (fileStream);
    if (wrapStream)
        stream = wrapStream (std::move (stream));
    juce::int64 extent = 0;
    // Sits outermost, directly under the writer, so it also measures what passes through a
    // caller's wrapper.
    stream = std::make_unique<ExtentStream> (std::move (stream), extent);

    // Ogg Vorbis is controlled by its quality index, so the bit depth setting is ignored. For WAV,
    // 32 bits makes JUCE write floating point, so no separate flag is passed.
    const int bits = settings.format == 2 ? 16 : settings.bitsPerSample;
    // The writer takes the raw stream only on success. Until the release below, the unique_ptr
    // still owns it and frees it on the failure path.
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), (double) snapshot.sampleRate, 2, bits, {}, settings.oggQualityIndex));
    if (writer == nullptr)
    {
        result.message = "The requested export encoder could not be created.";
        return result;
    }
    stream.release(); // the writer owns it now

    OfflineRenderSettings render;
    render.blockSize = blockSize;
    // -90 dB as a linear level, 10^-4.5 or about 0.0000316; the tail ends after half a second
    // below it.
    render.silenceThreshold = (float) std::pow (10.0, -90.0 / 20.0);
    render.silenceSeconds = 0.5;
    render.tailCapSeconds = settings.tailCapSeconds;
    render.range = range;
    render.cancel = cancel;
    render.progress = std::move (progress);

    {
        FormatSink sink (std::move (writer), settings.format == 0 && !settings.floatingPoint && bits == 16);
        result.takeRender (renderOffline (snapshot, sink, render));
    } // closing the writer completes the file

    if (!result.ok)
        return result;
    // Must follow the scope above: before the writer closes, buffered audio and the final header
    // may not be in the file yet.
    if (!holdsFrames (*format, temporary.getFile(), result.framesWritten, extent))
    {
        result.ok = false;
        result.message = "The export destination could not be written.";
        return result;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        result.ok = false;
        result.message = "The completed export could not replace the destination file.";
    }
    return result;
}
} // namespace mirelo
