#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

/** Reading the LFO's rate back from what the phaser does to a steady tone. */
namespace corvane::phaser::sweep
{
/** A 700 Hz sine of amplitude 0.5: away from the default centre, so the notch passes it
    unevenly and its loudness repeats once a sweep, not twice. */
inline std::vector<float> tone (double sampleRate, int count)
{
    std::vector<float> samples ((size_t) count);
    for (int i = 0; i < count; ++i)
        samples[(size_t) i] = (float) (0.5 * std::sin (2.0 * 3.141592653589793 * 700.0 * i / sampleRate));
    return samples;
}

/** The sweep rate in Hz: the loudness per millisecond is compared with itself shifted; the first
    shift past the first disagreement where it agrees again is one cycle. 0 when none is found. */
inline double rateOf (const std::vector<float>& output, double sampleRate)
{
    const int window = (int) std::lround (sampleRate / 1000.0);
    std::vector<double> loudness;
    for (size_t start = 0; start + (size_t) window <= output.size(); start += (size_t) window)
    {
        double sum = 0.0;
        for (int i = 0; i < window; ++i)
            sum += (double) output[start + (size_t) i] * output[start + (size_t) i];
        loudness.push_back (std::sqrt (sum / window));
    }
    const int lags = (int) loudness.size() / 2;
    std::vector<double> mismatch ((size_t) lags, 0.0);
    for (int lag = 1; lag < lags; ++lag)
    {
        double sum = 0.0;
        for (size_t n = 0; n + (size_t) lag < loudness.size(); ++n)
            sum += std::abs (loudness[n] - loudness[n + (size_t) lag]);
        mismatch[(size_t) lag] = sum / (double) (loudness.size() - (size_t) lag);
    }
    const double most = *std::max_element (mismatch.begin(), mismatch.end());
    int lag = 1;
    while (lag < lags && mismatch[(size_t) lag] < 0.5 * most)
        ++lag;
    while (lag < lags && mismatch[(size_t) lag] > 0.15 * most)
        ++lag;
    if (lag >= lags)
        return 0.0;
    while (lag + 1 < lags && mismatch[(size_t) lag + 1] < mismatch[(size_t) lag])
        ++lag;
    return sampleRate / (lag * window);
}
} // namespace corvane::phaser::sweep
