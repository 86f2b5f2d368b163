#pragma once

// Stereo test signals at 48 kHz and the measures the audio stages' tests read them with.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace corvane::qkeys::signals
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t frames = 0, float value = 0.0f)
        : left (frames, value)
        , right (frames, value)
    {
    }
    size_t size() const { return left.size(); }
};

inline Stereo sine (double hz, double amplitude, size_t frames)
{
    Stereo s (frames);
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = s.right[i] = static_cast<float> (amplitude * std::sin (twoPi * hz * (double) i / rate));
    return s;
}

/** Deterministic noise in -amplitude..amplitude, different on each channel. */
inline Stereo noise (double amplitude, size_t frames, unsigned seed = 1)
{
    Stereo s (frames);
    unsigned state = seed;
    const auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (amplitude * ((double) (state >> 8) / 8388608.0 - 1.0));
    };
    for (size_t i = 0; i < frames; ++i)
    {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

inline double peak (const std::vector<float>& x, size_t from, size_t to)
{
    double most = 0.0;
    for (auto i = from; i < to; ++i)
        most = std::max (most, (double) std::abs (x[i]));
    return most;
}

inline double db (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

/** Runs the stage over the signal in blocks of blockSize, calling set before each block. */
template <typename Stage, typename Set>
void runBlocks (Stage& stage, Stereo& s, int blockSize, Set&& set)
{
    for (size_t done = 0; done < s.size(); done += (size_t) blockSize)
    {
        const auto count = static_cast<int> (std::min<size_t> ((size_t) blockSize, s.size() - done));
        set();
        stage.process (s.left.data() + done, s.right.data() + done, count);
    }
}

template <typename Stage>
void runBlocks (Stage& stage, Stereo& s, int blockSize)
{
    runBlocks (stage, s, blockSize, [] {});
}

/** True when the stage gives back every sample of the signal bit for bit. */
template <typename Stage>
bool passesUnchanged (Stage& stage, const Stereo& input, int blockSize = 512)
{
    auto s = input;
    runBlocks (stage, s, blockSize);
    return s.left == input.left && s.right == input.right;
}
/** The largest difference between two signals of the same length. */
inline double largestDifference (const Stereo& a, const Stereo& b)
{
    double most = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max (
            { most, (double) std::abs (a.left[i] - b.left[i]), (double) std::abs (a.right[i] - b.right[i]) });
    return most;
}

/** The signal through a freshly made stage in blocks of blockSize, set before every block. */
template <typename Make, typename Set>
Stereo renderInBlocks (Make&& make, Set&& set, const Stereo& input, int blockSize)
{
    auto stage = make (blockSize);
    auto s = input;
    runBlocks (*stage, s, blockSize, [&] { set (*stage); });
    return s;
}
} // namespace corvane::qkeys::signals
