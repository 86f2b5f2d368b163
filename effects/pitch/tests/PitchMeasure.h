/*
 * Measures the pitch of rendered sound for the tests: peakFrequency() finds a tone's strongest
 * frequency near a guess, and centsBetween() turns two frequencies into a signed distance in
 * cents.
 */
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace corvane::pitch::test
{
/** The strongest frequency within 40 Hz of `guessHz`: the Hann-windowed spectrum sampled every
    0.5 Hz, its peak refined by a parabola through the log magnitudes around it. */
inline double peakFrequency (const float* samples, std::size_t count, double rate, double guessHz)
{
    constexpr double twoPi = 6.283185307179586476925;
    std::vector<double> windowed (count);
    // Dividing by count - 1 brings the window to zero on the last sample and needs at least two
    // samples.
    for (std::size_t i = 0; i < count; ++i)
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos (twoPi * (double) i / (double) (count - 1)));
    auto magnitude = [&] (double hz)
    {
        const double step = twoPi * hz / rate;
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < count; ++i)
        {
            re += windowed[i] * std::cos (step * (double) i);
            im -= windowed[i] * std::sin (step * (double) i);
        }
        // The small offset keeps the logarithm finite for silence.
        return std::log (std::hypot (re, im) + 1.0e-30);
    };
    constexpr double spacing = 0.5;
    double best = guessHz, bestValue = -1.0e300;
    for (double hz = guessHz - 40.0; hz <= guessHz + 40.0; hz += spacing)
        if (const auto value = magnitude (hz); value > bestValue)
        {
            bestValue = value;
            best = hz;
        }
    const double below = magnitude (best - spacing), above = magnitude (best + spacing);
    const double curve = below - 2.0 * bestValue + above;
    // Log magnitudes 1, 3, 2 give curve -3 and a shift of +0.083 Hz. Without a downward curve the
    // grid point is returned.
    return curve < 0.0 ? best + 0.5 * spacing * (below - above) / curve : best;
}

inline double centsBetween (double fromHz, double toHz)
{
    return 1200.0 * std::log2 (toHz / fromHz);
}
} // namespace corvane::pitch::test
