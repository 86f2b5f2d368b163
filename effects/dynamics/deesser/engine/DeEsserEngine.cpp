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
    setParameters (current);
}

void Engine::setParameters (const Settings& settings)
{
    const double top = std::min (0.45 * rate, 16000.0);
    current = settings;
    current.frequency = sanitised (settings.frequency, 1000.0, top, std::min (0.45 * rate, 6200.0));
    current.q = sanitised (settings.q, 0.5, 10.0, 3.0);
    current.attack = sanitised (settings.attack, 0.0, 100.0, 1.0);
    current.release = sanitised (settings.release, 0.0, 1000.0, 80.0);
    current.threshold = sanitised (settings.threshold, -80.0, 0.0, -24.0);
    current.range = sanitised (settings.range, 0.0, 24.0, 6.0);
    current.intensity = sanitised (settings.intensity, 0.0, 1.0, 1.0);
    current.mix = sanitised (settings.mix, 0.0, 1.0, 1.0);
    current.trim = sanitised (settings.trim, -24.0, 24.0, 0.0);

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
