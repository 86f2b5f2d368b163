#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/spectrum/Fft.h"
#include "dsp/truepeak/TruePeakDetector.h"
#include "effects/meter/Readings.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace corvane::meter
{
/** The Meter's measuring engine over one or two channels, updating its readings at the end of
    every 100 ms block: K-weighted loudness (momentary 400 ms, short-term 3 s, an ungated integrated
    mean, a loudness range gated only at -100 LUFS), RMS, sample peak with a fall rate, held true
    peak, correlation and width, scope points, a decimated momentary history and a 128-band
    spectrum. Allocates nothing after prepare. Audio thread (prepare on the preparing thread). */
class LoudnessAnalyser
{
public:
    static constexpr int spectrumSize = 4096;
    static constexpr int shortTermBlocks = 30;
    static constexpr int rangeBins = 1201; // 0.1 LU steps from -100 to +20 LUFS

    LoudnessAnalyser();

    /** A rate outside 8 to 384 kHz, or not finite, leaves the engine unprepared (rate 0), so that
        every block is ignored. Always resets. */
    void prepare (double sampleRate);

    /** Clears every measurement; the rate, the history decimation and the fall rate stay. */
    void reset();

    /** Analyses count frames; right may be null, and is used only with channels above 1. */
    void process (const float* left, const float* right, int channels, int count) noexcept;

    /** 0 Fast (24 dB in 0.3 s), 2 Slow (3 s), anything else Standard (1 s). */
    void setBallistics (int index) noexcept;

    /** History points of factor blocks each, 1 to 20 (not finite counts as 1); a new factor clears
        the history. */
    void setHistoryLength (double factor) noexcept;

    const Readings& readings() const noexcept { return current; }
    bool hasNewReadings() const noexcept { return fresh; }
    void clearNewReadings() noexcept { fresh = false; }
    double sampleRate() const noexcept { return fs; }

private:
    struct Channel
    {
        /** K-weighting: a shelf, then a high-pass. */
        dsp::BiquadState shelf, highPass;
        std::array<float, spectrumSize> ring {};
        double sumOfSquares = 0.0, peak = 0.0, truePeak = 0.0;
    };

    void analyse (const float* left, const float* right, bool stereo, int count) noexcept;
    void finishBlock() noexcept;
    void computeSpectrum() noexcept;
    void addHistory (double momentary) noexcept;

    double fs = 0.0;
    int blockLength = 1;
    int scopeDecimation = 1;
    std::uint64_t analysedFrames = 0, completedBlocks = 0;
    int samplesInBlock = 0;
    int channelCount = 1;
    double fallFactor = 0.0;
    int ballisticsIndex = -1; // the index fallFactor was made for; -1 after prepare

    double historyDecimation = 1.0, historyAccumulator = 0.0, historySum = 0.0;
    int historyWaiting = 0;

    Channel channels[2];
    limiter::TruePeakDetector detector; // each channel apart
    double sumLeftRight = 0.0, weightedSum = 0.0, integratedSum = 0.0;
    std::array<double, shortTermBlocks> blockMeans {};
    std::array<std::uint64_t, rangeBins> rangeHistogram {};
    std::uint64_t rangeEntries = 0;
    std::array<std::array<float, 2>, Readings::scopePoints> scope {};
    int scopeCount = 0;

    dsp::Fft fft;
    std::vector<std::complex<double>> spectrumBuffer;
    std::vector<double> power; // of the channels' mean
    // Frame and Hann weight of each transform slot, in the order the transform reads them.
    std::vector<std::uint16_t> reversedFrame;
    std::vector<double> reversedWindow;
    double windowSum = 1.0;
    std::array<int, Readings::bands> bandFirst {}, bandLast {}; // power bins of each band, inclusive

    // Frames sanitised at once, ending where a block ends.
    static constexpr int chunk = 256;
    float sanitised[2][chunk] {};

    Readings current;
    bool fresh = false;
};
} // namespace corvane::meter
