#pragma once

#include "effects/meter/LoudnessAnalyser.h"

#include <cmath>
#include <vector>

/** Signals for the Meter's tests, fed in 100 ms pieces as a host's blocks would bring them. */
namespace corvane::meter::testing
{
/** A sine of amplitude and frequency, from sample `first` on. */
inline std::vector<float> sine (double rate, double frequency, double amplitude, int length, long first = 0)
{
    std::vector<float> samples ((std::size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(std::size_t) i] =
            (float) (amplitude * std::sin (2.0 * M_PI * frequency * (double) (first + i) / rate));
    return samples;
}

/** Feeds the same samples to both channels of a stereo call, in pieces of 4800. */
inline void feedStereo (LoudnessAnalyser& analyser, const std::vector<float>& samples)
{
    for (std::size_t done = 0; done < samples.size(); done += 4800)
    {
        const int count = (int) std::min<std::size_t> (4800, samples.size() - done);
        analyser.process (samples.data() + done, samples.data() + done, 2, count);
    }
}

/** Feeds blocks of silence, one 100 ms block at a time at 48 kHz. */
inline void feedSilentBlocks (LoudnessAnalyser& analyser, int blocks, int channels = 2)
{
    const std::vector<float> silence (4800, 0.0f);
    for (int b = 0; b < blocks; ++b)
        analyser.process (silence.data(), channels > 1 ? silence.data() : nullptr, channels, 4800);
}
} // namespace corvane::meter::testing
