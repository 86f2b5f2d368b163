/*
 * Turns the user's settings into linear thresholds, smoothing coefficients and sample counts,
 * which the inline per-sample code then reads as they are. prepare fixes the rate, clears the
 * detector and sizes the delay line, but leaves the rate-dependent levels stale until setSettings
 * follows. Both ways of moving the delay end in setLookaheadSamples, which keeps it within the
 * line.
 */
#include "effects/dynamics/gate/engine/GateEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::gate
{
namespace
{
constexpr double pi = 3.14159265358979323846;

/** exp (-1 / (ms x rate)), 0 for no time at all. */
double timeCoefficient (double ms, double rate) noexcept
{
    // The smoother computes (gain - wanted) x c + wanted, so c = 0 lands on the goal in one
    // sample. 1 ms at 48000 Hz gives exp (-1 / 48), about 0.979.
    return ms <= 0.0 ? 0.0 : std::exp (-1.0 / (ms * rate * 0.001));
}

double onePoleCoefficient (double hz, double rate) noexcept
{
    // At 44100 Hz the limit is 19845 Hz, so a 20000 Hz corner is lowered to that.
    return 1.0 - std::exp (-2.0 * pi * std::min (0.45 * rate, hz) / rate);
}
} // namespace

void GateEngine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 1000.0, 768000.0) : 48000.0;
    filter.sampleRate = rate;
    filter.left = {};
    filter.right = {};
    meanSquareLeft = meanSquareRight = 0.0;
    rmsCoefficient = std::exp (-1.0 / (rate * 10.0 * 0.001));
    gain = floor;
    holdCounter = 0;
    open = false;
    // The extra frame lets the longest delay reach back without landing on the frame just written:
    // 882 + 1 at 44100 Hz.
    line.assign ((std::size_t) std::ceil (0.02 * rate) + 1, { 0.0f, 0.0f });
    writePosition = 0;
    // The delays outlive a prepare, and a lower rate shortens the line; the tap wraps just once,
    // so both must stay below its size.
    delaySamples = std::min (delaySamples, (int) line.size() - 1);
    previousDelay = std::min (previousDelay, (int) line.size() - 1);
}

void GateEngine::workOutLevels (const GateSettings& s) noexcept
{
    const double threshold = dsp::dynamics::sanitised (s.threshold, -40.0, { -100.0, 0.0 });
    openLevel = dsp::dynamics::dbToGain (threshold, dsp::dynamics::DbForm::pow);
    // -24 dB with 6 dB of hysteresis opens at 0.0631 and closes at -30 dB, 0.0316.
    closeLevel = dsp::dynamics::dbToGain (
        threshold - dsp::dynamics::sanitised (s.hysteresis, 6.0, { 0.0, 24.0 }), dsp::dynamics::DbForm::pow);
    floor = dsp::dynamics::dbToGain (-dsp::dynamics::sanitised (s.range, 80.0, { 0.0, 96.0 }),
                                     dsp::dynamics::DbForm::pow);
    attackCoefficient = timeCoefficient (dsp::dynamics::sanitised (s.attack, 1.0, { 0.0, 200.0 }), rate);
    releaseCoefficient = timeCoefficient (dsp::dynamics::sanitised (s.release, 100.0, { 0.0, 2000.0 }), rate);
    holdSamples =
        (std::uint64_t) std::llrint (rate * dsp::dynamics::sanitised (s.hold, 30.0, { 0.0, 2000.0 }) * 0.001);
    // Both clamps come before the 0.45 x rate limit, so the key filter never runs above 20 kHz.
    const double highPass = dsp::dynamics::sanitised (s.keyHighpass, 0.0, { 0.0, 20000.0 });
    const double lowPass = dsp::dynamics::sanitised (s.keyLowpass, 20000.0, { 20.0, 20000.0 });
    filter.highPassCoefficient =
        s.keyFilterEnabled && highPass > 0.0 ? onePoleCoefficient (highPass, filter.sampleRate) : 0.0;
    filter.lowPassCoefficient =
        s.keyFilterEnabled && lowPass < 20000.0 ? onePoleCoefficient (lowPass, filter.sampleRate) : 0.0;
}

void GateEngine::setSettings (const GateSettings& s) noexcept
{
    // A NaN field compares unequal to itself, so such settings are worked out again on each call.
    if (s != worked || rate != workedRate)
    {
        worked = s;
        workedRate = rate;
        workOutLevels (s);
    }
    holdCounter = std::min (holdCounter, holdSamples);
    if (filter.type != 0)
    {
        filter.type = 0;
        filter.left = {};
        filter.right = {};
    }

    expander = s.expander;
    rms = s.rms;
    channel = s.channel;
    ratio = dsp::dynamics::sanitised (s.ratio, 2.0, { 1.0, 20.0 });

    // Worked out even when the delay is moved from outside, so targetLookahead still tells what
    // the setting asks for.
    target =
        s.lookaheadEnabled
            ? (int) std::llrint (dsp::dynamics::sanitised (s.lookahead, 1.0, { 0.0, 20.0 }) * rate * 0.001)
            : 0;
    if (!lookaheadFromOutside)
        setLookaheadSamples (target, false);
}

void GateEngine::setLookaheadSamples (int samples, bool crossfade) noexcept
{
    // Before prepare the line is empty, and the limit is 0 rather than -1.
    const int limit = std::max (0, (int) line.size() - 1);
    const int wanted = std::clamp (samples, 0, limit);
    if (wanted == delaySamples)
        return;
    if (crossfade)
    {
        previousDelay = delaySamples;
        crossfadeCountdown = crossfadeLength;
    }
    else
    {
        crossfadeCountdown = 0;
    }
    delaySamples = wanted;
}
} // namespace corvane::gate
