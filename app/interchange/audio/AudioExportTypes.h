#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace mirelo
{
/** What the export dialog chose. */
struct AudioExportSettings
{
    std::int32_t format = 0; ///< 0 WAV, 1 FLAC, 2 Ogg Vorbis, 3 MP3
    std::int32_t bitsPerSample = 24;
    bool floatingPoint = false; ///< 32-bit float, WAV only
    std::int32_t oggQualityIndex = 6;
    std::int32_t mp3Mode = 0; ///< 0 constant 320 kbit/s, 1 variable at quality 2
    double tailCapSeconds = 30.0;
};

/** A stretch of timeline samples; ignored unless present. */
struct SampleRange
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool present = false;
};

struct OfflineRenderSettings
{
    std::int32_t blockSize = 512;
    float silenceThreshold = 3.1622776e-5f; ///< -90 dBFS
    double silenceSeconds = 0.5;
    double tailCapSeconds = 30.0;
    SampleRange range;
    const std::atomic<bool>* cancel = nullptr;
    std::function<void (double)> progress;
};

struct OfflineRenderResult
{
    bool ok = false;
    bool cancelled = false;
    bool tailCapReached = false; ///< stopped at the cap while still audible
    std::int64_t framesWritten = 0;
    std::int64_t tailFrames = 0; ///< written after the end of the song
    float peak = 0.0f;
    juce::String message;
};

struct AudioFileExportResult
{
    bool ok = false;
    bool cancelled = false;
    bool tailCapReached = false;
    std::int64_t framesWritten = 0;
    std::int64_t tailFrames = 0;
    float peak = 0.0f;
    juce::String message;
    juce::File destination;
    std::int32_t format = 0;

    void takeRender (const OfflineRenderResult& render);
};

/** Receives the rendered blocks of an offline render, in order. */
class OfflineRenderSink
{
public:
    virtual ~OfflineRenderSink() = default;

    /** Takes numSamples frames of buffer from startSample; false (with a reason, when it has one)
        stops the render. */
    virtual bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                        juce::String& error) = 0;
};

/** ".wav", ".flac", ".ogg" or ".mp3"; ".wav" for an unknown format. */
juce::String exportFormatExtension (int format);

/** The file with the format's extension, kept when it already has it in any case. */
juce::File withExportExtension (const juce::File& file, int format);

/** "1 audio clip is missing or undecodable." and its plural. */
juce::String missingClipsText (int count);
} // namespace mirelo
