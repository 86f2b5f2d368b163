#pragma once

#include "dsp/stereo/BandSplitter.h"
#include "effects/stereo-shaper/ShaperSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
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
    dsp::BandSplit::Pair process (float inLeft, float inRight) noexcept;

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
    static double runChain (Chain& chain, double x) noexcept
    {
        for (auto& section : chain)
            x = section.process (x);
        return x;
    }

    double rate = 48000.0;
    Chain chainA, chainB;
    double stereoiseCoefficient = 0.0, stereoiseLow = 0.0;
    dsp::BandSplitter splitter;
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
/** Non-finite becomes 0, the rest is held within ±1e12. */
inline float sanitiseSample (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0e12f, 1.0e12f) : 0.0f;
}

// Defined here so the processor's sample loop inlines them.
inline dsp::BandSplit::Pair Engine::process (float inLeft, float inRight) noexcept
{
    const float l = sanitiseSample (inLeft), r = sanitiseSample (inRight);
    auto bands = splitter.split (l, r);
    const float mid = (l + r) * 0.5f;
    const double a = runChain (chainA, mid), b = runChain (chainB, mid);
    double d = (a - b) * 0.5;

    const float k = smoothing;
    width += (current.width - width) * k;
    leftGain += (leftTarget - leftGain) * k;
    rightGain += (rightTarget - rightGain) * k;
    outputGain += (outputTarget - outputGain) * k;
    stereoiseLow += (d - stereoiseLow) * stereoiseCoefficient;

    if (!current.lowEnd)
        bands = { mid, (l - r) * 0.5f, 0.0f, 0.0f };
    float midGain = 1.0f;
    if (current.mode == 0)
        midGain = std::min (2.0f - width, 1.0f);
    else if (current.mode == 2)
    {
        midGain = 0.0f;
        bands.lowMid = 0.0f;
    }
    auto out = bands.combine (midGain, width, 0.0f);
    if (current.mode == 3)
    {
        if (current.lowEnd)
            d -= stereoiseLow;
        const float h = ((float) d + bands.side) * width;
        out = { mid + h, mid - h };
    }
    out.left *= outputGain * leftGain;
    out.right *= outputGain * rightGain;
    if (current.monoCheck)
        out.left = out.right = (out.left + out.right) * 0.5f;
    if (!current.active)
        return { l, r };
    return out;
}

inline void StereoMeter::push (float left, float right) noexcept
{
    if (window.empty())
        return;
    const double l = std::isfinite (left) ? left : 0.0;
    const double r = std::isfinite (right) ? right : 0.0;
    const Entry entry { l * l, r * r, l * r };
    auto& old = window[(size_t) writeIndex];
    sumLeft += entry.left - old.left;
    sumRight += entry.right - old.right;
    sumProduct += entry.product - old.product;
    nonzeroLeft += (entry.left > 0.0 ? 1 : 0) - (old.left > 0.0 ? 1 : 0);
    nonzeroRight += (entry.right > 0.0 ? 1 : 0) - (old.right > 0.0 ? 1 : 0);
    // Silence wipes what rounding left in the running sums.
    if (nonzeroLeft == 0)
        sumLeft = sumProduct = 0.0;
    if (nonzeroRight == 0)
        sumRight = sumProduct = 0.0;
    old = entry;
    if (++writeIndex == window.size())
        writeIndex = 0;
    fill = std::min<std::uint64_t> (window.size(), fill + 1);
    peakLeft = std::max (decay * peakLeft, std::abs (l));
    peakRight = std::max (decay * peakRight, std::abs (r));
}

} // namespace corvane::shaper
