#include "instruments/qkeys/audio/PerformanceStage.h"

#include "instruments/qkeys/audio/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace corvane::qkeys
{
PerformanceTargets performanceTargets (int mode, double character, const std::array<double, 6>& macros)
{
    const auto x = std::clamp (character, 0.0, 1.0);
    const auto [d, w, v, a, p, b] = macros;

    PerformanceTargets t;
    switch (mode)
    {
        case 1: // Synth
            t = { d, w + 0.2 + 0.4 * x, v + 0.1 + 0.1 * x, a + 0.15 + 0.1 * x, p, b + 0.1 + 0.4 * x };
            break;
        case 2: // Orchestral
            t = { d - 0.1, w + 0.3 + 0.5 * x, v, a + 0.05 + 0.1 * x, p + 0.1 * x, b + 0.3 + 0.5 * x };
            break;
        case 3: // Energy
            t = { d + 0.15,          w + 0.1 + 0.3 * x,  v + 0.2 + 0.2 * x,
                  a + 0.1 + 0.1 * x, p + 0.35 + 0.2 * x, b + 0.2 * x };
            break;
        default: // Piano
            t = { d, w + 0.3 * x, v, a + 0.1 * x, p, b + 0.3 * x };
            break;
    }

    t.dynamics = std::clamp (t.dynamics, 0.0, 1.0);
    t.width = std::clamp (t.width, 0.0, 2.0);
    t.drive = std::clamp (t.drive, 0.0, 1.0);
    t.air = std::clamp (t.air, 0.0, 1.0);
    t.punch = std::clamp (t.punch, 0.0, 1.0);
    t.bloom = std::clamp (t.bloom, 0.0, 1.0);
    return t;
}

void PerformanceStage::prepare (double sampleRate, int blockSize)
{
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    peakDecay = std::exp (-1.0 / (0.06 * rate));
    fastCoefficient = 1.0 - std::exp (-1.0 / (0.005 * rate));
    slowCoefficient = 1.0 - std::exp (-1.0 / (0.08 * rate));
    drive.prepare (rate);
    reset();
}

void PerformanceStage::apply (double width, double driveAmount, double airAmount, double punch)
{
    widthGiven = width;
    driveGiven = driveAmount;
    airGiven = airAmount;
    punchGiven = punch;
    // A value that is not a number leaves that part neutral.
    const auto clamped = [] (double value, double high, double neutral)
    { return std::isfinite (value) ? std::clamp (value, 0.0, high) : neutral; };
    widthSetting = clamped (width, 2.0, 1.0);
    driveSetting = clamped (driveAmount, 1.0, 0.0);
    airSetting = clamped (airAmount, 1.0, 0.0);
    punchSetting = clamped (punch, 1.0, 0.0);
    drive.setParameters (driveSetting, 1.0, 0.0);
    refreshTails();
}

void PerformanceStage::reset()
{
    widthCurrent = widthSetting;
    driveTail = 0;
    punchTail = 0;
    airCurrentDb = 0.0;
    airStates = {};
    punchSmoothed = peak = fast = slow = 0.0;
    drive.reset();
}

void PerformanceStage::processActive (float* left, float* right, int count)
{
    zeroNonFinite (left, right, count);
    if (punchSetting > 0.0 || punchTail != 0 || punchSmoothed > 0.0001)
        processPunch (left, right, count);

    if (driveSetting > 0.0 || driveTail != 0)
    {
        drive.process (left, right, count, false);
        if (driveSetting <= 0.0)
            driveTail -= std::min<std::uint64_t> (driveTail, static_cast<std::uint64_t> (count));
    }

    if (airSetting > 0.0 || std::abs (airCurrentDb) >= 0.001)
        processAir (left, right, count);

    if (std::abs (widthSetting - 1.0) >= 0.001 || std::abs (widthCurrent - 1.0) >= 0.0001)
        processWidth (left, right, count);
}

void PerformanceStage::processPunch (float* left, float* right, int count)
{
    // At most about +12 dB on attacks.
    static const double most = std::pow (10.0, 0.6) - 1.0;
    for (int i = 0; i < count; ++i)
    {
        punchSmoothed += (punchSetting - punchSmoothed) * smoothing;
        peak = std::max (peak * peakDecay, (double) std::max (std::abs (left[i]), std::abs (right[i])));
        fast += (peak - fast) * fastCoefficient;
        slow += (peak - slow) * slowCoefficient;
        const auto t = std::clamp (std::max (fast - slow, 0.0) / (slow + 0.0001) - 0.3, 0.0, 1.0);
        const auto gain = most * punchSmoothed * t + 1.0;
        left[i] = static_cast<float> (left[i] * gain);
        right[i] = static_cast<float> (right[i] * gain);
    }

    if (punchSetting <= 0.0)
    {
        punchTail -= std::min<std::uint64_t> (punchTail, static_cast<std::uint64_t> (count));
        if (punchTail == 0)
            punchSmoothed = 0.0;
    }
}

void PerformanceStage::processAir (float* left, float* right, int count)
{
    const auto corner = std::min (0.45 * rate, 7000.0);
    for (int i = 0; i < count; ++i)
    {
        airCurrentDb += (9.0 * airSetting - airCurrentDb) * smoothing;
        // The cookbook high shelf of slope 1, redesigned every 16 samples as the gain glides.
        if (sampleCounter++ % 16 == 0)
            air = dsp::Biquad::section (dsp::BiquadShape::highShelf, corner, airCurrentDb, 0.7071067811865476,
                                        rate, dsp::nyquistClamp);
        airStates[0].coefficients = air;
        airStates[1].coefficients = air;
        left[i] = static_cast<float> (airStates[0].processFlushingTiny (left[i]));
        right[i] = static_cast<float> (airStates[1].processFlushingTiny (right[i]));
    }

    if (airSetting <= 0.0 && std::abs (airCurrentDb) <= 0.001)
    {
        airCurrentDb = 0.0;
        airStates = {};
    }
}

void PerformanceStage::processWidth (float* left, float* right, int count)
{
    for (int i = 0; i < count; ++i)
    {
        widthCurrent += (widthSetting - widthCurrent) * smoothing;
        const auto mid = (left[i] + (double) right[i]) * 0.5;
        const auto side = (left[i] - (double) right[i]) * 0.5 * widthCurrent;
        left[i] = static_cast<float> (mid + side);
        right[i] = static_cast<float> (mid - side);
    }

    if (std::abs (widthSetting - 1.0) < 0.001 && std::abs (widthCurrent - 1.0) < 0.0001)
        widthCurrent = 1.0;
}
} // namespace corvane::qkeys
