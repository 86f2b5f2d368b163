#pragma once

#include "dsp/eq/EqEngine.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace corvane::dsp::eqtest
{
constexpr double pi = 3.14159265358979323846;

/** Stereo float audio, one vector per channel. */
using Audio = std::vector<std::vector<float>>;

/** Uniform white noise in -0.5..0.5 from a fixed seed, so every run hears the same signal. */
inline Audio noise (int channels, int samples, std::uint32_t seed = 12345)
{
    Audio audio (static_cast<std::size_t> (channels),
                 std::vector<float> (static_cast<std::size_t> (samples)));
    for (auto& channel : audio)
        for (auto& sample : channel)
        {
            seed = seed * 1664525u + 1013904223u;
            sample = static_cast<float> ((seed >> 8) * (1.0 / 16777216.0) - 0.5);
        }
    return audio;
}

inline Audio sine (int channels, int samples, double frequencyHz, double sampleRate, double amplitude = 0.5)
{
    Audio audio (static_cast<std::size_t> (channels),
                 std::vector<float> (static_cast<std::size_t> (samples)));
    for (auto& channel : audio)
        for (std::size_t i = 0; i < channel.size(); ++i)
            channel[i] =
                static_cast<float> (amplitude * std::sin (2.0 * pi * frequencyHz * double (i) / sampleRate));
    return audio;
}

/** Runs the whole of `audio` through the engine in blocks of `blockSize` samples. */
inline void process (EqEngine& engine, Audio& audio, int blockSize)
{
    const int length = static_cast<int> (audio[0].size());
    for (int start = 0; start < length; start += blockSize)
    {
        float* pointers[2] = {};
        for (std::size_t c = 0; c < audio.size() && c < 2; ++c)
            pointers[c] = audio[c].data() + start;
        engine.processBlock (pointers, static_cast<int> (audio.size()), std::min (blockSize, length - start));
    }
}

/** The amplitude of the component at `frequencyHz` in samples [from, from + count) of a channel,
    read by correlation (count should hold whole cycles). */
inline double amplitudeAt (const std::vector<float>& channel, int from, int count, double frequencyHz,
                           double sampleRate)
{
    std::complex<double> sum;
    for (int i = 0; i < count; ++i)
        sum += double (channel[static_cast<std::size_t> (from + i)]) *
               std::polar (1.0, -2.0 * pi * frequencyHz * double (from + i) / sampleRate);
    return 2.0 * std::abs (sum) / count;
}

/** The level of a sine of `frequencyHz` through the engine, in dB relative to its input, once the
    filters have settled (one second). */
inline double measuredGainDb (EqEngine& engine, double frequencyHz, double sampleRate, int channels = 2)
{
    const int settle = static_cast<int> (sampleRate), window = static_cast<int> (sampleRate / 10);
    auto audio = sine (channels, settle + window, frequencyHz, sampleRate);
    process (engine, audio, 512);
    const double in = amplitudeAt (sine (1, settle + window, frequencyHz, sampleRate)[0], settle, window,
                                   frequencyHz, sampleRate);
    return 20.0 * std::log10 (amplitudeAt (audio[0], settle, window, frequencyHz, sampleRate) / in);
}
} // namespace corvane::dsp::eqtest
