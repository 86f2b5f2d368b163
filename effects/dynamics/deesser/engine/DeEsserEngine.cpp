#include "effects/dynamics/deesser/engine/DeEsserEngine.h"

#include <limits>

namespace corvane::deesser
{
namespace
{
double sanitised (double value, double minimum, double maximum, double fallback)
{
    return std::isfinite (value) ? std::clamp (value, minimum, maximum) : fallback;
}

/** The settings held to their ranges at this rate; values that are not finite take the defaults. */
Settings sanitisedFor (const Settings& settings, double rate)
{
    const double top = std::min (0.45 * rate, 16000.0);
    Settings held = settings;
    held.frequency = sanitised (settings.frequency, 1000.0, top, std::min (0.45 * rate, 6200.0));
    held.q = sanitised (settings.q, 0.5, 10.0, 3.0);
    held.attack = sanitised (settings.attack, 0.0, 100.0, 1.0);
    held.release = sanitised (settings.release, 0.0, 1000.0, 80.0);
    held.threshold = sanitised (settings.threshold, -80.0, 0.0, -24.0);
    held.range = sanitised (settings.range, 0.0, 24.0, 6.0);
    held.intensity = sanitised (settings.intensity, 0.0, 1.0, 1.0);
    held.mix = sanitised (settings.mix, 0.0, 1.0, 1.0);
    held.trim = sanitised (settings.trim, -24.0, 24.0, 0.0);
    return held;
}

bool sameSettings (const Settings& a, const Settings& b)
{
    return a.frequency == b.frequency && a.q == b.q && a.attack == b.attack && a.release == b.release &&
           a.threshold == b.threshold && a.range == b.range && a.intensity == b.intensity && a.mix == b.mix &&
           a.trim == b.trim && a.wideBand == b.wideBand && a.sibilantDetector == b.sibilantDetector &&
           a.highPassFilter == b.highPassFilter;
}

double timeCoefficient (double milliseconds, double sampleRate)
{
    return milliseconds > 0.0 ? std::exp (-1.0 / (milliseconds * sampleRate * 0.001)) : 0.0;
}
} // namespace

Engine::Engine()
{
    prepare (48000.0);
}

void Engine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 768000.0) : 48000.0;
    for (auto* filter : { &mainBand, &keyBand })
    {
        filter->sampleRate = rate;
        filter->left = {};
        filter->right = {};
    }
    keyIsInput = true;
    follower = timeCoefficient (10.0, rate);
    bandSquareLeft = bandSquareRight = keySquareLeft = keySquareRight = 0.0;
    reduction = gainReduction = 0.0;
    reducedGain = 1.0;
    // The filters were cleared with their coefficients, and the rate may move the frequency's limit.
    current = sanitisedFor (current, rate);
    derive();
}

void Engine::setParameters (const Settings& settings)
{
    const Settings next = sanitisedFor (settings, rate);
    // The processor hands the same settings block after block; only a change costs the coefficients.
    if (sameSettings (next, current))
        return;
    current = next;
    derive();
}

void Engine::derive()
{
    const int type = current.highPassFilter ? 2 : 1;
    mainBand.bandCoefficients (type, current.frequency, current.q);
    keyBand.bandCoefficients (type, current.frequency, current.q);
    attackCoefficient = timeCoefficient (current.attack, rate);
    releaseCoefficient = timeCoefficient (current.release, rate);
    trimGain = std::pow (10.0, current.trim / 20.0);
    thresholdLinear = std::pow (10.0, current.threshold / 20.0);
    rangeReachedLinear = current.intensity > 0.0
                             ? std::pow (10.0, (current.threshold + current.range / current.intensity) / 20.0)
                             : std::numeric_limits<double>::infinity();
}
} // namespace corvane::deesser
