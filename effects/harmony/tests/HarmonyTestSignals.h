#pragma once

#include "dsp/pitch/tests/PitchSignals.h"
#include "effects/harmony/HarmonyEngine.h"

#include <cmath>
#include <vector>

namespace corvane::harmony::test
{
constexpr double rate = 48000.0;
constexpr double e4 = 329.6275569128699;

/** The magnitude of the Hann-windowed spectrum of the newest `points` samples at `hz`. */
inline double magnitudeAt (const std::vector<float>& samples, std::size_t points, double hz)
{
    const std::size_t start = samples.size() - points;
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < points; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (dsp::pitch_test::twoPi * (double) i / (double) points);
        const double phase = dsp::pitch_test::twoPi * hz * (double) i / rate;
        re += samples[start + i] * w * std::cos (phase);
        im += samples[start + i] * w * std::sin (phase);
    }
    return std::hypot (re, im);
}

/** The strongest frequency within a semitone of `near`, to a twentieth of a cent: a shifted voice
    keeps the input's formant, so its fundamental need not be its strongest partial. */
inline double peakNear (const std::vector<float>& samples, double near)
{
    constexpr std::size_t points = 16384;
    auto best = [&] (double centre, double step, int count)
    {
        double found = centre, largest = -1.0;
        for (int k = -count; k <= count; ++k)
        {
            const double hz = centre * std::pow (2.0, k * step / 1200.0);
            const double m = magnitudeAt (samples, points, hz);
            if (m > largest)
            {
                largest = m;
                found = hz;
            }
        }
        return found;
    };
    return best (best (near, 2.0, 50), 0.05, 40);
}

inline double cents (double a, double b)
{
    return 1200.0 * std::log2 (a / b);
}

/** The engine's settings with the voices switched on and one voice sounding. */
inline Engine::Settings oneVoice (int mode, double interval)
{
    Engine::Settings s;
    s.enabled = true;
    s.voices = 1;
    s.mode = mode;
    s.interval[0] = interval;
    return s;
}

/** An engine set up and prepared as the processor does it. */
inline void start (Engine& engine, Engine::Settings s, unsigned maxBlock = 512)
{
    engine.setSettings (s);
    engine.prepare (rate, maxBlock);
}

/** Renders a mono signal in place in blocks of `block`, setting the same settings before each. */
inline void render (Engine& engine, Engine::Settings s, std::vector<float>& left, std::vector<float>* right,
                    unsigned block)
{
    for (std::size_t at = 0; at < left.size(); at += block)
    {
        const auto n = (unsigned) std::min<std::size_t> (block, left.size() - at);
        engine.setSettings (s);
        engine.process (left.data() + at, right != nullptr ? right->data() + at : nullptr, n, false);
    }
}
} // namespace corvane::harmony::test
