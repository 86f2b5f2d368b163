/*
 * Shapes transients sample by sample with one detector for both channels. The larger magnitude of
 * the pair feeds a fast and a slow envelope; their relative difference becomes the attack or
 * sustain share, which weights the two gains before the smoothed sum is applied with the output
 * gain and the mix. setSettings moves only targets and coefficients, so these gains and the mix
 * glide inside process, whereas prepare jumps to them and clears the detector. Meanwhile process
 * gathers peaks into the ring of chart points.
 */
#include "effects/dynamics/transient/engine/TransientEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::transient
{
namespace
{
struct ModeTimes
{
    double fastRiseMs, slowRiseMs;
};

constexpr ModeTimes modeTimes[] = { { 0.5, 20.0 }, { 1.0, 40.0 }, { 0.25, 10.0 } }; // Precise, Smooth, Punch

double snapped (double value, double to) noexcept
{
    return std::abs (value - to) < 0.0005 ? to : value;
}
} // namespace

// After this time the distance to the target has shrunk to 1/e. At 48000 Hz, 20 ms is 960 samples
// and gives exp (-1/960), about 0.99896; a value nearer 1 moves more slowly.
double TransientEngine::coefficient (double milliseconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (sampleRate * milliseconds * 0.001));
}

void TransientEngine::setSettings (TransientSettings& s) noexcept
{
    s.attackDb = dsp::dynamics::sanitised (s.attackDb, 0.0, { -24.0, 24.0 });
    s.sustainDb = dsp::dynamics::sanitised (s.sustainDb, 0.0, { -24.0, 24.0 });
    s.outputDb = dsp::dynamics::sanitised (s.outputDb, 0.0, { -24.0, 24.0 });
    s.sensitivityDb = snapped (dsp::dynamics::sanitised (s.sensitivityDb, 0.0, { -18.0, 12.0 }), 0.0);
    s.mix = dsp::dynamics::sanitised (s.mix, 1.0, { 0.0, 1.0 });
    if (s.mix > 0.999995)
        s.mix = 1.0;
    s.mode = std::clamp (s.mode, 0, 2);
    s.listen = std::clamp (s.listen, 0, 2);
    s.attackTimeMs = snapped (dsp::dynamics::sanitised (s.attackTimeMs, 10.0, { 1.0, 50.0 }), 10.0);
    s.sustainTimeMs = snapped (dsp::dynamics::sanitised (s.sustainTimeMs, 120.0, { 20.0, 500.0 }), 120.0);

    current = s;
    sensitivityGain = dsp::dynamics::dbToGain (current.sensitivityDb, dsp::dynamics::DbForm::pow);
    updateCoefficients();
}

void TransientEngine::updateCoefficients() noexcept
{
    // The index relies on setSettings holding mode to 0 … 2.
    const auto& times = modeTimes[current.mode];
    envelope.fastRise = coefficient (times.fastRiseMs, rate);
    // Both fall times scale with their settings: the defaults of 10 ms and 120 ms give 20 ms here
    // and 200 ms for the slow envelope.
    envelope.fastFall = coefficient (current.attackTimeMs / 10.0 * 20.0, rate);
    envelope.slowRise = coefficient (times.slowRiseMs, rate);
    envelope.slowFall = coefficient (current.sustainTimeMs / 120.0 * 200.0, rate);
}

void TransientEngine::prepare (double sampleRate) noexcept
{
    rate = std::clamp (dsp::dynamics::finiteOr (sampleRate, 48000.0), 8000.0, 384000.0);
    updateCoefficients();
    parameterSmoothing = coefficient (20.0, rate);
    gainSmoothing = coefficient (0.25, rate);
    interval = std::max (1, (int) std::lround (rate * 0.01));

    smoothedAttackDb = current.attackDb;
    smoothedSustainDb = current.sustainDb;
    smoothedOutputDb = current.outputDb;
    smoothedMix = current.mix;

    fast = slow = attack = sustain = gainDb = 0.0;
    pointAttack = pointSustain = pointInput = pointOutput = 0.0;
    pointSamples = 0;
    produced = 0;
    ring.fill ({});
}

void TransientEngine::process (float* const* channels, int channelCount, int samples) noexcept
{
    if (channels == nullptr || channelCount < 1)
        return;
    const int n = std::min (channelCount, 2);
    constexpr double largest = std::numeric_limits<float>::max();
    const double k = parameterSmoothing;

    for (int i = 0; i < samples; ++i)
    {
        double x[2] = { 0.0, 0.0 };
        double peak = 0.0;
        for (int c = 0; c < n; ++c)
        {
            const double v = channels[c][i];
            // The envelopes are recursive, so a single NaN let through would stay in them until
            // the next prepare.
            x[c] = std::isfinite (v) ? v : 0.0;
            peak = std::max (peak, std::abs (x[c]));
        }

        fast = (fast - peak) * (peak > fast ? envelope.fastRise : envelope.fastFall) + peak;
        slow = (slow - peak) * (peak > slow ? envelope.slowRise : envelope.slowFall) + peak;
        // Dividing by the larger envelope makes the shares independent of level, and at most one
        // of them is above 0. Fast 0.5 and slow 0.1 give an attack share of 0.8 at a sensitivity
        // gain of 1; a gain of 2 gives 1.6, held to 1.
        const double d = std::max (fast, slow);
        if (d <= 0.0)
            attack = sustain = 0.0;
        else
        {
            attack = std::min (std::max ((fast - slow) / d, 0.0) * sensitivityGain, 1.0);
            sustain = std::min (std::max ((slow - fast) / d, 0.0) * sensitivityGain, 1.0);
        }

        smoothedMix = (smoothedMix - current.mix) * k + current.mix;
        smoothedAttackDb = (smoothedAttackDb - current.attackDb) * k + current.attackDb;
        smoothedSustainDb = (smoothedSustainDb - current.sustainDb) * k + current.sustainDb;
        smoothedOutputDb = (smoothedOutputDb - current.outputDb) * k + current.outputDb;
        const double target = smoothedSustainDb * sustain + smoothedAttackDb * attack;
        gainDb = (gainDb - target) * gainSmoothing + target;
        const double g =
            current.bypass ? 1.0
                           : dsp::dynamics::dbToGain (smoothedOutputDb + gainDb, dsp::dynamics::DbForm::pow);

        double outPeak = 0.0;
        for (int c = 0; c < n; ++c)
        {
            // Listen outputs the input times one share, leaving out gain and mix. The detector and
            // the smoothing above run in bypass and listen too, so leaving either continues from
            // current values.
            double y = x[c];
            if (!current.bypass)
                y = current.listen == 1   ? x[c] * attack
                    : current.listen == 2 ? x[c] * sustain
                                          : x[c] * g * smoothedMix + (1.0 - smoothedMix) * x[c];
            // The limit must come before the cast, because converting a double beyond float's
            // range is undefined.
            const float written = (float) std::clamp (y, -largest, largest);
            channels[c][i] = written;
            outPeak = std::max (outPeak, (double) std::abs (written));
        }

        pointAttack = std::max (pointAttack, attack);
        pointSustain = std::max (pointSustain, sustain);
        pointInput = std::max (pointInput, peak);
        pointOutput = std::max (pointOutput, outPeak);
        // The count runs on across calls, so a point may span several blocks.
        if (++pointSamples >= interval)
        {
            // The slot wraps while the count keeps growing: point 400 overwrites point 0.
            ring[(std::size_t) (produced % ringSize)] = { (float) pointAttack, (float) pointSustain,
                                                          (float) pointInput, (float) pointOutput };
            ++produced;
            pointAttack = pointSustain = pointInput = pointOutput = 0.0;
            pointSamples = 0;
        }
    }
}
} // namespace corvane::transient
