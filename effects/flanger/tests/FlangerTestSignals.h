#pragma once

#include "effects/flanger/FlangerEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace corvane::flanger::test
{
inline constexpr double sampleRate = 48000.0;

/** A small ramp through a wet-only, feedback-free, through-zero flanger comes out as the ramp at
    the modulated delay, so the output gives the delay of every sample back. */
inline constexpr float rampStep = 1e-5f;

/** The default settings with a change. */
inline Settings with (const std::function<void (Settings&)>& change)
{
    Settings s;
    change (s);
    return s;
}

inline Settings delayProbe()
{
    Settings s;
    s.mix = 1.0;
    s.feedback = 0.0;
    s.depth = 1.0;
    s.throughZero = true;
    return s;
}

/** The delays in samples a ramp met on each channel, block by block through `process`. */
template <typename Process>
std::array<std::vector<double>, 2> delaysOfRamp (int length, int blockSize, Process&& process)
{
    std::vector<float> left ((size_t) length), right ((size_t) length);
    for (int i = 0; i < length; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) i * rampStep;
    for (int start = 0; start < length; start += blockSize)
        process (left.data() + start, right.data() + start, std::min (blockSize, length - start));
    std::array<std::vector<double>, 2> delays;
    for (int c = 0; c < 2; ++c)
    {
        const auto& out = c == 0 ? left : right;
        delays[(size_t) c].resize ((size_t) length);
        for (int i = 0; i < length; ++i)
            delays[(size_t) c][(size_t) i] = i - out[(size_t) i] / (double) rampStep;
    }
    return delays;
}

/** The engine's delays for a ramp, run from a fresh prepare in blocks of 512. */
inline std::array<std::vector<double>, 2> engineDelays (Settings settings, int length)
{
    Engine engine;
    engine.setParameters (settings);
    engine.prepare (sampleRate);
    return delaysOfRamp (length, 512, [&] (float* l, float* r, int n) { engine.process (l, r, n, false); });
}

/** The mean time between upward crossings of the middle of the delay's swing, in seconds. */
inline double periodOf (const std::vector<double>& delays, int skip)
{
    double low = 1e9, high = -1e9;
    for (size_t i = (size_t) skip; i < delays.size(); ++i)
    {
        low = std::min (low, delays[i]);
        high = std::max (high, delays[i]);
    }
    const double middle = (low + high) / 2.0;
    std::vector<double> crossings;
    for (size_t i = (size_t) skip + 1; i < delays.size(); ++i)
        if (delays[i - 1] < middle && delays[i] >= middle)
            crossings.push_back ((double) i);
    if (crossings.size() < 2)
        return 0.0;
    return (crossings.back() - crossings.front()) / (double) (crossings.size() - 1) / sampleRate;
}
} // namespace corvane::flanger::test
