#pragma once

#include "app/engine/playback/PlaybackSnapshot.h"
#include "app/interchange/audio/AudioExportTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace mirelo
{
/** Writes rendered blocks through a WAV, FLAC or Ogg Vorbis writer; only 16-bit WAV gets
    triangular dither, from the same seed in every export so two exports are identical. */
class FormatSink final : public OfflineRenderSink
{
public:
    /** Lets a caller put a stream between the writer and the temporary file. */
    using StreamWrapper =
        std::function<std::unique_ptr<juce::OutputStream> (std::unique_ptr<juce::OutputStream>)>;

    FormatSink (std::unique_ptr<juce::AudioFormatWriter> writer, bool dither);

    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                juce::String& error) override;

    /** Checks the settings, renders the snapshot into a temporary file next to the destination and
        moves the checked file over it; whatever fails leaves the destination as it was. Worker
        thread. */
    static AudioFileExportResult& open (AudioFileExportResult& result, const PlaybackSnapshot& snapshot,
                                        const juce::File& destination, const AudioExportSettings& settings,
                                        const std::atomic<bool>* cancel,
                                        std::function<void (double)> progress, int blockSize,
                                        SampleRange range, const StreamWrapper& wrapStream = {});

    static constexpr std::uint32_t ditherSeed = 0x6d2b79f5u;

private:
    float nextDither() noexcept;

    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::AudioBuffer<float> work;
    std::uint32_t state = ditherSeed;
    bool dither = false;
};

/** True when the settings describe a WAV, FLAC or Ogg Vorbis file this writer can make. */
bool areValidFileSettings (const juce::File& destination, const AudioExportSettings& settings);
} // namespace mirelo
