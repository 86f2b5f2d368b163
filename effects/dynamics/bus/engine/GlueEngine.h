#pragma once

#include "dsp/drive/ToneBlock.h"
#include "effects/dynamics/bus/engine/GlueSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::bus
{
/** A glue compressor: an RMS detector over the louder channel, a 6 dB soft knee, a fast envelope
    and a slow one weighted by glue, then the oversampled tone block (blended in for Warm alone)
    and the output gain. Everything comes out 32 samples late, bypassed or not. Keeps one history
    point of levels and mean reduction per 50 ms. Double precision per sample; allocates nothing. */
class GlueEngine
{
public:
    static constexpr int historySize = 400;
    static constexpr int latencySamples = dsp::ToneBlock::latencySamples;

    struct HistoryPoint
    {
        float inputDb = -120.0f, outputDb = -120.0f, reductionDb = 0.0f;
    };

    GlueEngine();

    /** A rate that is not finite is 48 kHz; others are limited to 8 … 384 kHz. Clears the state. */
    void prepare (double sampleRate);
    /** Limits the settings (a value that is not finite takes its default) and sets the style's
        time constants and the tone block's blend. */
    void setParameters (const GlueSettings& settings) noexcept;
    void reset() noexcept;
    /** Audio thread. Processes the first two channels in place; further channels are left alone. */
    void process (float* const* channels, int channelCount, int sampleCount) noexcept;

    const GlueSettings& settings() const noexcept { return current; }
    double gainReductionDb() const noexcept { return reduction; }
    double fastEnvelopeDb() const noexcept { return fast; }
    double slowEnvelopeDb() const noexcept { return slow; }
    double inputPeak (int channel) const noexcept { return inputPeaks[(std::size_t) channel]; }
    double outputPeak (int channel) const noexcept { return outputPeaks[(std::size_t) channel]; }
    int windowLength() const noexcept { return window; }

    /** History points written since the last reset. */
    std::uint64_t historyCount() const noexcept { return points; }
    /** The point with that 0-based index, while it is among the newest historySize. */
    const HistoryPoint& historyPoint (std::uint64_t index) const noexcept
    {
        return history[(std::size_t) (index % historySize)];
    }

private:
    struct AlignedFrame
    {
        float left = 0.0f, right = 0.0f;
        double reductionDb = 0.0;
    };

    void wakeTone() noexcept;
    void processChunks (float* left, float* right, int sampleCount) noexcept;
    void processWide (float* left, float* right, int sampleCount) noexcept;
    /** The detector's levels (dB) of a chunk to its reduction, the tone block's inputs and each
        frame's smoothed output gain. */
    void reduceChunk (const double* levelDb, const float* dryLeft, const float* dryRight, int frames,
                      float* toneLeft, float* toneRight, double* frameReduction, double* outputDb) noexcept;
    /** The chunk's output, the input aligned with it, meters and history. right is null for mono. */
    void writeChunk (float* left, float* right, int frames, const float* dryLeft, const float* dryRight,
                     const float* toneLeft, const float* toneRight, const double* frameReduction,
                     const double* outputDb) noexcept;

    // The tone block's inputs of the last 66 frames, to restore its state after it was skipped.
    static constexpr std::size_t toneHistory = 2 * latencySamples + 2;

    GlueSettings current;
    double sampleRate = 48000.0;
    double smoothing = 0.0, detector = 0.0;
    double fastAttack = 0.0, fastRelease = 0.0, slowAttack = 0.0, slowRelease = 0.0;
    double meterDecay = 0.0;
    double threshold = -12.0, ratio = 2.0, glue = 0.5, output = 0.0;
    double meanSquare = 0.0, fast = 0.0, slow = 0.0, reduction = 0.0;
    dsp::ToneBlock tone;
    std::array<std::array<float, toneHistory>, 2> toneInputs {};
    std::size_t toneIndex = 0;
    bool toneDormant = false;              // skipped while its blend has settled at nothing
    double gainDb = 0.0, outputGain = 1.0; // the output gain, recomputed only on change
    std::array<double, 2> inputPeaks {}, outputPeaks {};
    std::array<AlignedFrame, latencySamples + 1> ring {};
    std::uint64_t ringIndex = 0;
    std::array<HistoryPoint, historySize> history {};
    std::uint64_t points = 0;
    double inputPower = 0.0, outputPower = 0.0, reductionSum = 0.0;
    int window = 2400, windowCounter = 0;
};
} // namespace corvane::bus
