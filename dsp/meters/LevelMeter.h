#pragma once

#include "dsp/meters/MeterKernels.h"
#include "dsp/meters/MeterReadings.h"

#include <algorithm>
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
    /** Audio thread, before publishMeasured: the fall and smoothing factors of blocks of count
        samples. */
    void takeFactorsFor (int count)
    {
        if (count != factorsCount)
            takeFactorsOf (count);
    }
    /** Audio thread. A block whose level was measured already, by a pass shared with other meters,
        of the count the factors were taken for last; it makes no call. */
    void publishMeasured (const meterkernels::Level& level);

    std::atomic<float> peak { 0.0f };     ///< linear, falls 400 ms exponentially
    RootReading rms;                      ///< linear
    std::atomic<float> heldPeak { 0.0f }; ///< linear, held for the hold time, then falls like peak
    std::atomic<bool> clipped { false };  ///< a sample magnitude exceeded 1.0 since prepare

    double meanSquare() const { return rms.storedSquare(); }
    double rate() const { return sampleRate; }

private:
    void takeFactorsOf (int count);

    double sampleRate = 48000.0;
    float peakFall = 0.0f;
    float rmsCoefficient = 0.0f;
    double holdSeconds = 1.5;
    float holdRemaining = 0.0f;
    // The fall and smoothing factors of the last block's length: host block sizes rarely change.
    int factorsCount = 0;
    double squareDecay = 1.0;
    float blockSeconds = 0.0f;
    double reciprocal = 1.0;
    double length = 1.0; // the count as a double, taken once with the factors
    bool exactReciprocal = false;
};

inline void LevelMeter::publishMeasured (const meterkernels::Level& level)
{
    const float m = level.peak;
    if (m > 1.0f)
        clipped.store (true, std::memory_order_relaxed);

    peak.store (std::max (peak.load (std::memory_order_relaxed) * peakFall, m), std::memory_order_relaxed);

    // The block's mean square held for its samples: the one-pole's closed form. A power of two's
    // reciprocal is exact, so its product is the quotient, and costs far less.
    const double ms = exactReciprocal ? level.squares * reciprocal : level.squares / length;
    // The smoothed square lives only in the reading: one store a block rather than two.
    rms.storeSquare (meterkernels::smoothedTowards (ms, rms.storedSquare(), squareDecay));

    // Chosen rather than branched on: whether a block's peak reaches the held one is as good as random,
    // and a mispredicted branch would cost more than the whole update.
    const float held = heldPeak.load (std::memory_order_relaxed);
    const bool rises = m >= held, holding = holdRemaining > 0.0f;
    const float kept = holding ? held : held * peakFall;
    const float remaining = holding ? holdRemaining - blockSeconds : holdRemaining;
    heldPeak.store (rises ? m : kept, std::memory_order_relaxed);
    holdRemaining = rises ? (float) holdSeconds : remaining;
}
} // namespace corvane::dsp
