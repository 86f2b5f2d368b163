#pragma once

#include "dsp/reverb/FdnReverb.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace corvane::dsp
{
/** The hall send of the orchestral instruments: a fully wet FdnReverb fed from the output and added
    back at a smoothed send level. Once the send is closed and the hall's tail has died away it
    sleeps, so a closed send costs nothing. Audio thread only; allocates only in prepare. */
class FxChain
{
public:
    static constexpr int modeCount = 5;

    /** Rates that are not positive or not finite run as 48000; the block size is at least 1. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Hall 0..4 (clamped) and send amount 0..100; amounts above 100 count as 100, 0 or less (or
        not a number) closes the send. Returns the target gain. Instruments call it every block, so
        a repeat of the last call returns at once: it would change nothing. */
    double setMode (int mode, double amount)
    {
        if (mode == requestedMode && amount == requestedAmount)
            return targetGain;
        return applyMode (mode, amount);
    }
    /** Adds the wet signal in place; needs both channels. Asleep, it returns before any call. */
    void process (float* left, float* right, int count)
    {
        if (active)
            processAwake (left, right, count);
    }
    void reset();

    /** Seconds the hall rings after its input stops. */
    double tailLength() const { return reverb.tailLengthSeconds(); }
    bool isActive() const { return active; }
    double currentGain() const { return gain; }
    int mode() const { return currentMode; }
    const FdnReverb& hall() const { return reverb; }

private:
    static FdnReverb::Settings hallSettings (int mode);
    double applyMode (int mode, double amount);
    void processAwake (float* left, float* right, int count);
    void takeTailLength();

    // What a sleeping send reads every block comes first, in one cache line.
    bool active = false;
    /** The last setMode arguments as given; a NaN amount never matches, so the next call applies. */
    int requestedMode = -1;
    double requestedAmount = std::numeric_limits<double>::quiet_NaN();
    double targetGain = 0.0;
    double rate = 48000.0;
    double k20 = 0.0;
    double gain = 0.0;
    std::int32_t currentMode = -1;
    std::int64_t silentSamples = 0, tailSamples = 0;
    std::vector<float> scratchLeft, scratchRight;
    FdnReverb reverb;
};
} // namespace corvane::dsp
