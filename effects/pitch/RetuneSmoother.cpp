/*
 * Turns the distance from a detected pitch to its target into a correction in cents that glides
 * one step per hop. The pole, recomputed from hop length and retune time, sets how much of the
 * previous state stays, while the amount scales the result and never the stored state.
 */
#include "effects/pitch/RetuneSmoother.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::pitch
{
void RetuneSmoother::prepare (const Settings& next)
{
    if (!(next.sampleRate > 0.0))
        throw std::invalid_argument ("RetuneSmoother::prepare: sample rate must be positive");
    if (next.hopSize == 0)
        throw std::invalid_argument ("RetuneSmoother::prepare: hop size must be positive");
    settings = next;
    setAmount (next.amount);
    setRetuneMs (next.retuneMs);
    reset();
}

void RetuneSmoother::setRetuneMs (double milliseconds)
{
    settings.retuneMs = milliseconds > 0.0 ? milliseconds : 0.0;
    updateCoefficient();
}

void RetuneSmoother::setAmount (double share)
{
    settings.amount = share > 0.0 ? std::min (share, 1.0) : 0.0;
}

// A hop of 128 at 48000 Hz with 20 ms gives exp(-2.667 / 20), about 0.875. A time of 0 gives 0, so
// the state jumps to the target; an infinite time gives 1, which holds it.
void RetuneSmoother::updateCoefficient()
{
    if (!(settings.retuneMs > 0.0) || !std::isfinite (settings.retuneMs))
        pole = settings.retuneMs > 0.0 ? 1.0 : 0.0;
    else
        pole = std::exp (-((double) settings.hopSize / settings.sampleRate) / (settings.retuneMs * 0.001));
}

double RetuneSmoother::process (double detectedHz, double targetHz)
{
    if (!(detectedHz > 0.0) || !(targetHz > 0.0))
    {
        smoothed *= pole;
        return detectedHz;
    }
    smoothed = pole * smoothed + (1.0 - pole) * 1200.0 * std::log2 (targetHz / detectedHz);
    return detectedHz * std::exp2 (smoothed * settings.amount / 1200.0);
}

double RetuneSmoother::decay()
{
    smoothed *= pole;
    return smoothed;
}
} // namespace corvane::pitch
