/*
 * Makes test audio, runs it through a CompressorEngine and measures levels in it. A Stereo owns
 * the samples; stereoSine fills one and processInBlocks hands the engine pointers into those same
 * buffers, one block at a time, so rms and db can read the buffers afterwards. An engine from
 * preparedEngine already has its parameters and sample rate set.
 */
#pragma once

#include "dsp/dynamics/CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace corvane::dsp::testsignals
{
/** Two channels of float samples and the pointer array the engine takes. */
struct Stereo
{
    explicit Stereo (std::size_t frames, float value = 0.0f)
        : left (frames, value)
        , right (frames, value)
    {
    }

    float* const* pointers()
    {
        // The pointers are taken afresh on each call because copying a Stereo also copies this
        // array, which would then still point into the source's vectors.
        channels[0] = left.data();
        channels[1] = right.data();
        return channels;
    }

    std::size_t frames() const { return left.size(); }

    std::vector<float> left, right;
    float* channels[2] = { nullptr, nullptr };
};

inline std::vector<float> sine (double frequency, double amplitude, double rate, std::size_t frames)
{
    std::vector<float> samples (frames);
    constexpr double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < frames; ++i)
        samples[i] = (float) (amplitude * std::sin (twoPi * frequency * (double) i / rate));
    return samples;
}

inline Stereo stereoSine (double frequency, double amplitude, double rate, std::size_t frames)
{
    Stereo audio (frames);
    audio.left = sine (frequency, amplitude, rate, frames);
    audio.right = audio.left;
    return audio;
}

// Covers [from, to), so `to` must be above `from` and within the vector: an empty range divides 0
// by 0 and gives NaN. A sine of amplitude 1 over whole periods gives about 0.7071.
inline double rms (const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / (double) (to - from));
}

// Takes an amplitude ratio, hence 20 and not 10: 2 gives about 6.02 dB and 0 gives minus infinity.
// fromDb is the inverse.
inline double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

inline double fromDb (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

/** Feeds the audio through in blocks of `block` frames; `key` (two channels or null) alongside. */
inline void processInBlocks (CompressorEngine& engine, Stereo& audio, std::size_t block, int channels = 2,
                             Stereo* key = nullptr, int keyChannels = 0)
{
    // `block` must be at least 1 or the loop never moves on. The last block is cut to what is
    // left: 1000 frames in blocks of 512 run as 512 and 488.
    for (std::size_t at = 0; at < audio.frames(); at += block)
    {
        const std::size_t count = std::min (block, audio.frames() - at);
        float* pointers[] = { audio.left.data() + at, audio.right.data() + at };
        const float* keyPointers[] = { nullptr, nullptr };
        if (key != nullptr)
        {
            // The key moves in step with the audio, and its length is not looked at, so it needs
            // at least as many frames as the audio.
            keyPointers[0] = key->left.data() + at;
            keyPointers[1] = key->right.data() + at;
        }
        engine.process (pointers, channels, count, key != nullptr ? keyPointers : nullptr, keyChannels);
    }
}

inline CompressorEngine preparedEngine (const CompressorEngine::Parameters& parameters, double rate = 48000.0)
{
    CompressorEngine engine;
    engine.setParameters (parameters);
    engine.prepare (rate);
    return engine;
}
} // namespace corvane::dsp::testsignals
