#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Signals whose peaks fall between their samples, and a reading of those peaks apart from the
// limiter's own 4x detector.
namespace corvane::limiter::testing
{
/** The largest magnitude of the band-limited signal through its samples, read at eight points a
    sample with a 128-tap Blackman-Harris windowed sinc. */
inline double eightTimesPeak (const std::vector<float>& samples)
{
    constexpr int half = 64, points = 8;
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> taps ((size_t) (points * 2 * half));
    for (int m = 0; m < points; ++m)
        for (int j = 0; j < 2 * half; ++j)
        {
            const double x = (double) (j - half) + (double) m / points; // the point less the sample
            const double u = (x + half) / (2.0 * half);                 // 0 .. 1 across the window
            const double window = 0.35875 - 0.48829 * std::cos (2 * pi * u) +
                                  0.14128 * std::cos (4 * pi * u) - 0.01168 * std::cos (6 * pi * u);
            const double sinc = std::abs (x) < 1e-12 ? 1.0 : std::sin (pi * x) / (pi * x);
            taps[(size_t) (m * 2 * half + j)] = sinc * window;
        }
    const int length = (int) samples.size();
    double peak = 0.0;
    for (int n = 0; n < length; ++n)
        for (int m = 0; m < points; ++m)
        {
            // The point m / 8 after sample n, from the samples n - 63 .. n + 64.
            double sum = 0.0;
            for (int j = 0; j < 2 * half; ++j)
            {
                const int k = n + half - j;
                if (k >= 0 && k < length)
                    sum += samples[(size_t) k] * taps[(size_t) (m * 2 * half + j)];
            }
            peak = std::max (peak, std::abs (sum));
        }
    return peak;
}

/** Two seconds of a drum loop at 120 bpm, peaking near -6 dBFS: a falling kick, a snare of tone
    and noise and bright hats. */
inline std::vector<float> drumLoop (double rate, std::uint32_t seed = 1)
{
    const int length = (int) (2.0 * rate);
    std::vector<float> out ((size_t) length);
    constexpr double pi = 3.14159265358979323846;
    std::uint32_t state = seed;
    const auto noise = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (double) (state >> 8) / 8388608.0 - 1.0;
    };
    // The hats: noise above 6 kHz, rolling off again above 14 kHz as recorded cymbals do.
    const double highPass = std::exp (-2 * pi * 6000.0 / rate),
                 lowPass = 1.0 - std::exp (-2 * pi * 14000.0 / rate);
    // The snare's rattle: noise rolling off above 9 kHz.
    const double rattlePass = 1.0 - std::exp (-2 * pi * 9000.0 / rate);
    double previousNoise = 0.0, highPassed = 0.0, low1 = 0.0, low2 = 0.0, rattle1 = 0.0, rattle2 = 0.0,
           kickPhase = 0.0;
    const int beat = (int) (rate / 2.0), eighth = beat / 2;
    for (int i = 0; i < length; ++i)
    {
        const double n = noise();
        highPassed = highPass * (highPassed + n - previousNoise);
        previousNoise = n;
        low1 += (highPassed - low1) * lowPass;
        low2 += (low1 - low2) * lowPass;
        const double bright = 2.0 * low2;
        rattle1 += (n - rattle1) * rattlePass;
        rattle2 += (rattle1 - rattle2) * rattlePass;
        const int inBeat = i % beat, inBar = i % (4 * beat), inEighth = i % eighth;
        const double tk = inBeat / rate;
        kickPhase += 2 * pi * (45.0 + 95.0 * std::exp (-tk / 0.03)) / rate;
        if (inBeat == 0)
            kickPhase = 0.0;
        double x = 0.5 * std::exp (-tk / 0.15) * std::sin (kickPhase);
        if (inBar >= beat && (inBar < 2 * beat || inBar >= 3 * beat)) // the snare on two and four
        {
            const double ts = inBeat / rate;
            x += std::exp (-ts / 0.08) * (0.25 * std::sin (2 * pi * 185.0 * ts) + 0.3 * rattle2);
        }
        x += 0.15 * std::exp (-(inEighth / rate) / 0.03) * bright;
        out[(size_t) i] = (float) x;
    }
    return out;
}
} // namespace corvane::limiter::testing
