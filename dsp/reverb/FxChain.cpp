/*
 * Runs a fully wet hall beside the dry signal, adds it at a gliding gain and decides when that
 * work can stop. A change of mode or amount sets the target gain and wakes a sleeping hall; the
 * block routine then renders into scratch buffers, glides the gain and counts frames since the
 * send fell silent. Once the count passes the hall's tail, the hall is cleared and sleeps until
 * the send opens again. prepare must come first, as it sizes the scratch buffers, without which no
 * audio is processed.
 */
#include "dsp/reverb/FxChain.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
struct Hall
{
    double decay, size;
};

// Concert Hall, Chamber, Cathedral, Studio, Scoring Stage.
constexpr Hall halls[FxChain::modeCount] = {
    { 2.8, 1.2 }, { 1.5, 0.8 }, { 5.5, 1.8 }, { 0.9, 0.6 }, { 2.2, 1.0 }
};

// As a gain this is -100 dB; a send closed from unity glides below it in about 0.23 s (11.5 time
// constants of 20 ms).
constexpr double silenceLevel = 1e-5;
} // namespace

FdnReverb::Settings FxChain::hallSettings (int mode)
{
    FdnReverb::Settings settings;
    settings.decay = halls[mode].decay;
    settings.size = halls[mode].size;
    settings.damping = 6000.0;
    settings.preDelayMs = 20.0;
    settings.mix = 1.0;
    settings.width = 1.0;
    settings.diffusion = 0.9;
    return settings;
}

void FxChain::takeTailLength()
{
    // The limit of 9.0e18 lies just below the 64-bit maximum of about 9.22e18, so an infinite
    // length is never cast, which would be undefined.
    const double samples = std::ceil (tailLength() * rate);
    // A frozen hall never ends; the count then never reaches its tail.
    tailSamples = samples < 9.0e18 ? (std::int64_t) samples : std::numeric_limits<std::int64_t>::max();
}

void FxChain::prepare (double sampleRate, int maximumBlockSize)
{
    rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    const auto length = (std::size_t) std::max (1, maximumBlockSize);
    scratchLeft.assign (length, 0.0f);
    scratchRight.assign (length, 0.0f);
    reverb.prepare (rate);
    k20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    reverb.setParameters (hallSettings (0));
    currentMode = 0;
    takeTailLength();
    gain = targetGain = 0.0;
    silentSamples = 0;
    reverb.reset();
    active = false;
    // Makes the next setMode apply even if its arguments repeat, because the target gain was
    // zeroed above.
    requestedAmount = std::numeric_limits<double>::quiet_NaN();
}

double FxChain::applyMode (int mode, double amount)
{
    // Kept as given, before the clamp, so that a repeated out-of-range mode still matches in
    // setMode and skips this work.
    requestedMode = mode;
    requestedAmount = amount;
    mode = std::clamp (mode, 0, modeCount - 1);
    if (mode != currentMode)
    {
        // A running hall is reconfigured, not cleared: its tail carries on in the new room.
        reverb.setParameters (hallSettings (mode));
        currentMode = mode;
        takeTailLength();
    }
    // 0.3 dB per step: just above 0 is -30 dB, 100 is unity.
    targetGain = amount > 0.0
                     ? dynamics::dbToGain (std::min (amount, 100.0) * 0.3 - 30.0, dynamics::DbForm::pow)
                     : 0.0;
    if (targetGain > 0.0)
    {
        if (!active)
        {
            reverb.reset();
            gain = 0.0;
        }
        active = true;
        silentSamples = 0;
    }
    return targetGain;
}

void FxChain::processAwake (float* left, float* right, int count)
{
    if (left == nullptr || right == nullptr || count <= 0 || scratchLeft.empty())
        return;
    const int chunk = (int) scratchLeft.size();
    for (int done = 0; done < count; done += chunk)
    {
        const int n = std::min (chunk, count - done);
        float* const outLeft = left + done;
        float* const outRight = right + done;
        std::copy (outLeft, outLeft + n, scratchLeft.data());
        std::copy (outRight, outRight + n, scratchRight.data());
        float* wet[] = { scratchLeft.data(), scratchRight.data() };
        reverb.process (wet, 2, n);
        // Tries the glide step itself instead of comparing with the target, since rounding can
        // stop the gain just short of it.
        if (gain + (targetGain - gain) * k20 == gain)
        {
            // Settled: the glide no longer moves the gain, and without its chain the loop vectorises.
            const double g = gain;
            for (int i = 0; i < n; ++i)
            {
                outLeft[i] = (float) (outLeft[i] + g * scratchLeft[(std::size_t) i]);
                outRight[i] = (float) (outRight[i] + g * scratchRight[(std::size_t) i]);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                gain += (targetGain - gain) * k20;
                outLeft[i] = (float) (outLeft[i] + gain * scratchLeft[(std::size_t) i]);
                outRight[i] = (float) (outRight[i] + gain * scratchRight[(std::size_t) i]);
            }
        }
    }

    if (targetGain <= 0.0 && gain < silenceLevel)
    {
        silentSamples += count;
        if (silentSamples > tailSamples)
        {
            active = false;
            reverb.reset();
        }
    }
    else
    {
        silentSamples = 0;
    }
}

void FxChain::reset()
{
    reverb.reset();
    silentSamples = 0;
    // Jumps to the target without a glide; a closed send goes to sleep at once instead of waiting
    // out the tail.
    gain = targetGain;
    active = targetGain > 0.0;
}
} // namespace corvane::dsp
