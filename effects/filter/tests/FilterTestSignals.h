#pragma once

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
} // namespace corvane::filter::test
