/*
 * Prepares the shaper's engine and its output meter and turns the meter's running sums into a
 * reading; the per-sample work is inline in the header. Settings become target gains and filter
 * coefficients, and the sample loop glides towards those targets. The rate has to be stored before
 * any coefficient is computed, and reset comes last because it copies the targets into the gliding
 * values.
 */
#include "effects/stereo-shaper/ShaperEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace corvane::shaper
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr std::array<double, 3> breaksA { 180.0, 1100.0, 6500.0 };
constexpr std::array<double, 3> breaksB { 430.0, 2700.0, 12000.0 };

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
    // At 48000 Hz this is about 0.00104 per sample, which covers some 63 % of a step in 20 ms.
    smoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * rate)));
    splitter.prepare (rate);
    setSettings (current);
    reset();
}

void Engine::setSettings (const Settings& s) noexcept
{
    current = s;
    current.width = static_cast<float> (dsp::dynamics::sanitised (s.width, 1.0, { 0.0, 2.0 }));
    current.balance = static_cast<float> (dsp::dynamics::sanitised (s.balance, 0.0, { -24.0, 24.0 }));
    current.focus = static_cast<float> (dsp::dynamics::sanitised (s.focus, 120.0, { 20.0, 500.0 }));
    current.output = static_cast<float> (dsp::dynamics::sanitised (s.output, 0.0, { -24.0, 12.0 }));
    if (current.mode < 0 || current.mode > 3)
        current.mode = 0;
    // Balance only lowers one side: +6 targets -6 dB on the left and 0 dB on the right, and -6
    // does the reverse.
    leftTarget = dsp::dynamics::dbToGain (-std::max (current.balance, 0.0f), dsp::dynamics::DbForm::pow);
    rightTarget = dsp::dynamics::dbToGain (std::min (current.balance, 0.0f), dsp::dynamics::DbForm::pow);
    outputTarget = dsp::dynamics::dbToGain (current.output, dsp::dynamics::DbForm::pow);
    splitter.setFrequency (current.focus);
    // Depends on the rate as well as on focus, so prepare calls this method again after a rate
    // change.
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
    // The tangent grows without bound towards half the rate. At 8000 Hz the 12000 Hz break is held
    // at 3600 Hz, so t is 6.31 and the coefficient 0.727.
    const double t = std::tan (pi * std::min (0.45 * sampleRate, hz) / sampleRate);
    return (t - 1.0) / (t + 1.0);
}

void StereoMeter::prepare (double sampleRate)
{
    const double fs = validRate (sampleRate);
    window.assign ((size_t) std::max (1.0, std::round (0.4 * fs)), Entry {});
    decay = dsp::dynamics::gainPerSample (-24.0, fs);
    reset();
}

MeterSnapshot StereoMeter::read() const noexcept
{
    MeterSnapshot s;
    if (fill == 0)
        return s;
    // Adding and subtracting squares can leave a sum slightly below zero, and its square root
    // would be NaN.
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
    // Entries are cleared together with the sums, because push subtracts the entry it overwrites.
    std::fill (window.begin(), window.end(), Entry {});
    sumLeft = sumRight = sumProduct = 0.0;
    writeIndex = fill = 0;
    nonzeroLeft = nonzeroRight = 0;
    peakLeft = peakRight = 0.0;
}
} // namespace corvane::shaper
