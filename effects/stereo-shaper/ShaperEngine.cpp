#include "effects/stereo-shaper/ShaperEngine.h"

#include <algorithm>
#include <cmath>

namespace corvane::shaper
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr std::array<double, 3> breaksA { 180.0, 1100.0, 6500.0 };
constexpr std::array<double, 3> breaksB { 430.0, 2700.0, 12000.0 };

float sanitise (float x) noexcept
{
    return std::isfinite (x) ? std::clamp (x, -1.0e12f, 1.0e12f) : 0.0f;
}

float finiteOr (float x, float fallback, float low, float high) noexcept
{
    return std::isfinite (x) ? std::clamp (x, low, high) : fallback;
}

double validRate (double fs) noexcept
{
    return (std::isfinite (fs) && fs > 0.0) ? fs : 48000.0;
}
} // namespace

Engine::Engine()
{
    setSettings (current);
    reset();
}

void Engine::prepare (double sampleRate) noexcept
{
    rate = validRate (sampleRate);
    const auto tune = [this] (Chain& chain, const std::array<double, 3>& breaks)
    {
        for (size_t i = 0; i < chain.size(); ++i)
            chain[i].coefficient = allpassCoefficient (breaks[i], rate);
    };
    tune (chainA, breaksA);
    tune (chainB, breaksB);
    smoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * rate)));
    splitter.prepare (rate);
    setSettings (current);
    reset();
}

void Engine::setSettings (const Settings& s) noexcept
{
    current = s;
    current.width = finiteOr (s.width, 1.0f, 0.0f, 2.0f);
    current.balance = finiteOr (s.balance, 0.0f, -24.0f, 24.0f);
    current.focus = finiteOr (s.focus, 120.0f, 20.0f, 500.0f);
    current.output = finiteOr (s.output, 0.0f, -24.0f, 12.0f);
    if (current.mode < 0 || current.mode > 3)
        current.mode = 0;
    leftTarget = std::pow (10.0f, -std::max (current.balance, 0.0f) / 20.0f);
    rightTarget = std::pow (10.0f, std::min (current.balance, 0.0f) / 20.0f);
    outputTarget = std::pow (10.0f, current.output / 20.0f);
    splitter.setFrequency (current.focus);
    stereoiseCoefficient = 1.0 - std::exp (-2.0 * pi * current.focus / rate);
}

void Engine::reset() noexcept
{
    splitter.reset();
    for (auto* chain : { &chainA, &chainB })
        for (auto& section : *chain)
            section.state = 0.0;
    stereoiseLow = 0.0;
    width = current.width;
    leftGain = leftTarget;
    rightGain = rightTarget;
    outputGain = outputTarget;
}

double Engine::allpassCoefficient (double hz, double sampleRate) noexcept
{
    const double t = std::tan (pi * std::min (0.45 * sampleRate, hz) / sampleRate);
    return (t - 1.0) / (t + 1.0);
}

double Engine::runChain (Chain& chain, double x) noexcept
{
    for (auto& section : chain)
        x = section.process (x);
    return x;
}

BandSplit::Pair Engine::process (float inLeft, float inRight) noexcept
{
    const float l = sanitise (inLeft), r = sanitise (inRight);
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

void StereoMeter::prepare (double sampleRate)
{
    const double fs = validRate (sampleRate);
    window.assign ((size_t) std::max (1.0, std::round (0.4 * fs)), Entry {});
    decay = std::pow (10.0, -24.0 / (20.0 * fs));
    reset();
}

void StereoMeter::push (float left, float right) noexcept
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
    writeIndex = (writeIndex + 1) % window.size();
    fill = std::min<std::uint64_t> (window.size(), fill + 1);
    peakLeft = std::max (decay * peakLeft, std::abs (l));
    peakRight = std::max (decay * peakRight, std::abs (r));
}

MeterSnapshot StereoMeter::read() const noexcept
{
    MeterSnapshot s;
    if (fill == 0)
        return s;
    const double msLeft = std::max (sumLeft / (double) fill, 0.0);
    const double msRight = std::max (sumRight / (double) fill, 0.0);
    s.rmsLeft = (float) std::sqrt (msLeft);
    s.rmsRight = (float) std::sqrt (msRight);
    s.peakLeft = (float) peakLeft;
    s.peakRight = (float) peakRight;
    s.valid = msLeft > 1e-12 && msRight > 1e-12;
    if (s.valid)
        s.correlation =
            (float) std::clamp ((sumProduct / (double) fill) / std::sqrt (msLeft * msRight), -1.0, 1.0);
    return s;
}

void StereoMeter::reset() noexcept
{
    std::fill (window.begin(), window.end(), Entry {});
    sumLeft = sumRight = sumProduct = 0.0;
    writeIndex = fill = 0;
    nonzeroLeft = nonzeroRight = 0;
    peakLeft = peakRight = 0.0;
}
} // namespace corvane::shaper
