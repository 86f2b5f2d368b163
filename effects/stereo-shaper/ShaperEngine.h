#pragma once

#include "dsp/stereo/BandSplitter.h"
#include "effects/stereo-shaper/ShaperSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::shaper
{
/** The Stereo Shaper's signal path, one stereo sample at a time in the mid/side domain. Settings
    glide to their targets over 20 ms. Allocates nothing; audio thread. */
class Engine
{
public:
    Engine();

    void prepare (double sampleRate) noexcept;
    /** Sanitises and stores the settings and moves the smoothers' targets. */
    void setSettings (const Settings& s) noexcept;
    void reset() noexcept;
    BandSplit::Pair process (float inLeft, float inRight) noexcept;

    const Settings& settings() const noexcept { return current; }
    /** A break frequency's allpass coefficient at the rate; breaks are held at 0.45 of it. */
    static double allpassCoefficient (double hz, double sampleRate) noexcept;
    /** Chain 0 or 1, section 0 .. 2, as prepared. */
    double sectionCoefficient (int chain, int section) const noexcept
    {
        return (chain == 0 ? chainA : chainB)[(std::size_t) section].coefficient;
    }
    double sampleRate() const noexcept { return rate; }

private:
    struct Allpass
    {
        double coefficient = 0.0, state = 0.0;

        double process (double x) noexcept
        {
            const double y = coefficient * x + state;
            state = x - coefficient * y;
            return y;
        }
    };
    using Chain = std::array<Allpass, 3>;
    static double runChain (Chain& chain, double x) noexcept;

    double rate = 48000.0;
    Chain chainA, chainB;
    double stereoiseCoefficient = 0.0, stereoiseLow = 0.0;
    BandSplitter splitter;
    Settings current;
    float smoothing = 1.0f;
    float width = 1.2f, leftGain = 1.0f, rightGain = 1.0f, outputGain = 1.0f;
    float leftTarget = 1.0f, rightTarget = 1.0f, outputTarget = 1.0f;
};

/** A 400 ms sliding window of the output's squares and product, for levels and correlation, with
    peaks that fall 24 dB a second. The window is sized in prepare; push allocates nothing. */
class StereoMeter
{
public:
    void prepare (double sampleRate);
    void push (float left, float right) noexcept;
    MeterSnapshot read() const noexcept;
    void reset() noexcept;

    std::size_t windowLength() const noexcept { return window.size(); }

private:
    struct Entry
    {
        double left = 0.0, right = 0.0, product = 0.0;
    };
    std::vector<Entry> window;
    double sumLeft = 0.0, sumRight = 0.0, sumProduct = 0.0;
    std::uint64_t writeIndex = 0, fill = 0;
    std::int64_t nonzeroLeft = 0, nonzeroRight = 0;
    double peakLeft = 0.0, peakRight = 0.0, decay = 1.0;
};
} // namespace corvane::shaper
