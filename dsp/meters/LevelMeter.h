#pragma once

#include "dsp/meters/MeterKernels.h"
#include "dsp/meters/MeterReadings.h"

#include <atomic>

namespace corvane::dsp
{
/** One channel's falling peak, held peak, 300 ms RMS and a sticky clip flag, fed block by block on
    the audio thread. The published values are relaxed atomics that any thread may read. Allocates
    nothing. */
class LevelMeter
{
public:
    /** A rate not above 0 becomes 48000 Hz; clears every value and the clip flag. */
    void prepare (double sampleRate, double holdTimeSeconds);
    /** Audio thread. One block; an empty one changes nothing; non-finite samples count as 0. */
    void process (const float* samples, int count);
    /** Audio thread. A block of count (above 0) samples whose level was measured already, by a pass
        shared with other meters. */
    void publish (const meterkernels::Level& level, int count);

    std::atomic<float> peak { 0.0f };     ///< linear, falls 400 ms exponentially
    RootReading rms;                      ///< linear
    std::atomic<float> heldPeak { 0.0f }; ///< linear, held for the hold time, then falls like peak
    std::atomic<bool> clipped { false };  ///< a sample magnitude exceeded 1.0 since prepare

    double meanSquare() const { return smoothedSquare; }
    double rate() const { return sampleRate; }

private:
    double sampleRate = 48000.0;
    float peakFall = 0.0f;
    float rmsCoefficient = 0.0f;
    float holdFall = 0.0f;
    double holdSeconds = 1.5;
    float holdRemaining = 0.0f;
    double smoothedSquare = 0.0;
    // The fall and smoothing factors of the last block's length: host block sizes rarely change.
    int factorsCount = 0;
    double squareDecay = 1.0;
    float blockSeconds = 0.0f;
};
} // namespace corvane::dsp
