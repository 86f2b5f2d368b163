/*
 * Holds the settings to their ranges, turns them into coefficients and runs the de-esser over
 * short runs of samples. The ranges depend on the rate, so a change of rate or settings sanitises
 * first and then calls derive for the filter coefficients, time constants and linear levels.
 * processChunk works in stages: filter advances the filters and mean squares, the roots and
 * quotients are taken over whole arrays, and reduce smooths the reduction and forms the output.
 * Filter states, mean squares and the reduction carry on from chunk to chunk until prepare clears
 * them.
 */
#include "effects/dynamics/deesser/engine/DeEsserEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <limits>

namespace corvane::deesser
{
namespace
{
/** The settings held to their ranges at this rate; values that are not finite take the defaults. */
Settings sanitisedFor (const Settings& settings, double rate)
{
    const double top = std::min (0.45 * rate, 16000.0);
    Settings held = settings;
    // The fallback shrinks with the rate so that it stays inside the range: at 8 kHz both it and
    // the upper limit are 3600 Hz.
    held.frequency =
        dsp::dynamics::sanitised (settings.frequency, std::min (0.45 * rate, 6200.0), { 1000.0, top });
    held.q = dsp::dynamics::sanitised (settings.q, 3.0, { 0.5, 10.0 });
    held.attack = dsp::dynamics::sanitised (settings.attack, 1.0, { 0.0, 100.0 });
    held.release = dsp::dynamics::sanitised (settings.release, 80.0, { 0.0, 1000.0 });
    held.threshold = dsp::dynamics::sanitised (settings.threshold, -24.0, { -80.0, 0.0 });
    held.range = dsp::dynamics::sanitised (settings.range, 6.0, { 0.0, 24.0 });
    held.intensity = dsp::dynamics::sanitised (settings.intensity, 1.0, { 0.0, 1.0 });
    held.mix = dsp::dynamics::sanitised (settings.mix, 1.0, { 0.0, 1.0 });
    held.trim = dsp::dynamics::sanitised (settings.trim, 0.0, { -24.0, 24.0 });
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
    // The share of the old value kept per sample: 1 ms at 48 kHz gives exp (-1/48), about 0.979.
    // Zero keeps nothing, so the reduction jumps straight to its target.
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
    // Valid only because both filters were just cleared to the same state; filter runs mainBand
    // alone until a different key arrives.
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
    // Sanitised before comparing: a NaN never equals itself, so a raw one would force derive on
    // every block.
    const Settings next = sanitisedFor (settings, rate);
    // The processor hands the same settings block after block; only a change costs the coefficients.
    if (sameSettings (next, current))
        return;
    current = next;
    derive();
}

void Engine::processChunk (const float* inLeft, const float* inRight, const float* keyLeft,
                           const float* keyRight, int count, bool bypassed, SampleResult* results) noexcept
{
    const auto n = (std::size_t) std::clamp (count, 0, chunkSize);
    // Each run holds the left channel's n values, then the right's: band squares, then key squares.
    Filtered filtered[chunkSize];
    double* squares = chunk.squares;
    double* roots = chunk.roots;
    double* ratios = chunk.ratios;
    double* overs = chunk.overs;
    for (std::size_t i = 0; i < n; ++i)
    {
        filtered[i] = filter (inLeft[i], inRight[i], keyLeft[i], keyRight[i]);
        squares[i] = bandSquareLeft;
        squares[n + i] = bandSquareRight;
        squares[2 * n + i] = keySquareLeft;
        squares[3 * n + i] = keySquareRight;
    }
    dsp::dynamics::squareRoots (squares, roots, 4 * n);
    // The second half of the roots. The floor below turns a silent key into a ratio of 0 / 1e-9 =
    // 0 instead of 0 / 0.
    double* keyLoudness = roots + 2 * n;
    for (std::size_t i = 0; i < 2 * n; ++i)
        keyLoudness[i] = std::max (keyLoudness[i], 1e-9);
    dsp::dynamics::quotients (roots, keyLoudness, ratios, 2 * n);
    if (current.sibilantDetector)
    {
        // The squares and key loudness are spent: they hold the excess and its tenth.
        for (std::size_t i = 0; i < 2 * n; ++i)
        {
            // A ratio of 0.15 leaves 0.05, which over 0.1 gives a weight of 0.5; reduce clamps
            // what falls outside 0 .. 1.
            squares[i] = ratios[i] - 0.1;
            keyLoudness[i] = 0.1;
        }
        dsp::dynamics::quotients (squares, keyLoudness, overs, 2 * n);
    }
    else
        std::fill (overs, overs + 2 * n, 1.0);
    // In sample order, since each reduction is smoothed from the one before.
    for (std::size_t i = 0; i < n; ++i)
        results[i] = reduce (filtered[i], { roots[i], roots[n + i] }, { ratios[i], ratios[n + i] },
                             { overs[i], overs[n + i] }, bypassed);
}

void Engine::derive()
{
    const int type = current.highPassFilter ? 2 : 1;
    // Both filters need equal coefficients, because mainBand's output stands in for the key band
    // while the key is the input.
    mainBand.bandCoefficients (type, current.frequency, current.q);
    keyBand.bandCoefficients (type, current.frequency, current.q);
    attackCoefficient = timeCoefficient (current.attack, rate);
    releaseCoefficient = timeCoefficient (current.release, rate);
    trimGain = dsp::dynamics::dbToGain (current.trim, dsp::dynamics::DbForm::pow);
    thresholdLinear = dsp::dynamics::dbToGain (current.threshold, dsp::dynamics::DbForm::pow);
    // With a threshold of -24 dB, a range of 6 dB and an intensity of 0.5, the full range is
    // reached at -24 + 12 = -12 dB. At zero intensity no level reaches it, and infinity also
    // avoids the division.
    rangeReachedLinear = current.intensity > 0.0
                             ? dsp::dynamics::dbToGain (current.threshold + current.range / current.intensity,
                                                        dsp::dynamics::DbForm::pow)
                             : std::numeric_limits<double>::infinity();
}
} // namespace corvane::deesser
