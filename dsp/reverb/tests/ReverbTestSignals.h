/*
 * Supplies FdnReverb tests with double-precision stereo buffers, repeatable noise, a prepared
 * reverb and a level measure. A test typically starts from wetOnly, passes the settings to
 * preparedReverb, runs a buffer through processInBlocks in place and measures a stretch of it with
 * rms.
 */
#pragma once

#include "dsp/reverb/FdnReverb.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace corvane::dsp::reverbtest
{
struct Stereo
{
    std::vector<double> left, right;

    explicit Stereo (std::size_t frames)
        : left (frames, 0.0)
        , right (frames, 0.0)
    {
    }
};

inline FdnReverb preparedReverb (double rate, FdnReverb::Settings settings)
{
    FdnReverb reverb;
    reverb.setParameters (settings);
    reverb.prepare (rate);
    return reverb;
}

// block must be at least 1, since the loop advances by it; the last piece is shortened to fit.
inline void processInBlocks (FdnReverb& reverb, Stereo& audio, std::size_t block)
{
    for (std::size_t at = 0; at < audio.left.size(); at += block)
    {
        double* channels[] = { audio.left.data() + at, audio.right.data() + at };
        reverb.process (channels, 2, (int) std::min (block, audio.left.size() - at));
    }
}

inline Stereo noise (std::size_t frames)
{
    Stereo audio (frames);
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-0.5, 0.5);
    for (std::size_t i = 0; i < frames; ++i)
    {
        audio.left[i] = value (random);
        audio.right[i] = value (random);
    }
    return audio;
}

// The range from..from + count must lie inside the signal, and count must not be 0, as it divides
// the sum.
inline double rms (const std::vector<double>& signal, std::size_t from, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt (sum / (double) count);
}

// Without dry signal or pre-delay, the output is the reverb alone; the other settings keep their
// defaults.
inline FdnReverb::Settings wetOnly()
{
    FdnReverb::Settings settings;
    settings.mix = 1.0;
    settings.preDelayMs = 0.0;
    return settings;
}
} // namespace corvane::dsp::reverbtest
