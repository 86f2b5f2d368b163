#pragma once

#include "effects/filter/FilterEngine.h"

#include <cmath>
#include <complex>
#include <vector>

namespace corvane::filter::test
{
inline constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (double frequency, double rate, int count, double amplitude = 0.5)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequency * i / rate));
    return out;
}

/** The amplitude of one frequency over samples [from, to), read by projection rather than peaks,
    so a steady sine's gain is exact to well below a hundredth of a decibel. */
inline double amplitudeAt (const std::vector<float>& x, double frequency, double rate, int from, int to)
{
    std::complex<double> sum;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * std::polar (1.0, -2.0 * pi * frequency * i / rate);
    return 2.0 * std::abs (sum) / (to - from);
}

inline double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** The gain in dB of a steady mono sine (a multiple of 20 Hz) through an engine prepared with the
    settings at 48 kHz, read over 0.25 s after as long to settle. */
inline double measuredGainDb (const FilterSettings& settings, double frequency)
{
    constexpr double rate = 48000.0;
    constexpr int settle = 12000, window = 12000;
    FilterEngine engine;
    engine.prepare (rate, settings);
    auto x = sine (frequency, rate, settle + window);
    engine.process (x.data(), nullptr, (int) x.size());
    return decibels (amplitudeAt (x, frequency, rate, settle, settle + window) / 0.5);
}

inline FilterSettings filterWith (double cutoff, double q, int type, int slope)
{
    FilterSettings s;
    s.cutoff = cutoff;
    s.resonance = q;
    s.type = type;
    s.slope = slope;
    return s;
}
} // namespace corvane::filter::test
