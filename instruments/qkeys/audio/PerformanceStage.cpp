#include "instruments/qkeys/audio/PerformanceStage.h"

#include "dsp/simd/WideKernels.h"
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
    settle();
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    tailSamples = static_cast<std::uint64_t> (0.5 * rate + 0.5);
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    peakDecay = std::exp (-1.0 / (0.06 * rate));
    fastCoefficient = 1.0 - std::exp (-1.0 / (0.005 * rate));
    slowCoefficient = 1.0 - std::exp (-1.0 / (0.08 * rate));
    drive.prepare (rate);
    // The design depends on the rate too.
    airDesignedDb = std::numeric_limits<double>::quiet_NaN();
    reset();
}

void PerformanceStage::apply()
{
    pending = false;
    // A value that is not a number leaves that part neutral.
    const auto clamped = [] (double value, double high, double neutral)
    { return std::isfinite (value) ? std::clamp (value, 0.0, high) : neutral; };
    widthSetting = clamped (widthGiven, 2.0, 1.0);
    driveSetting = clamped (driveGiven, 1.0, 0.0);
    airSetting = clamped (airGiven, 1.0, 0.0);
    punchSetting = clamped (punchGiven, 1.0, 0.0);
    drive.setParameters (driveSetting, 1.0, 0.0);
    refreshTails();
    resting = settledIdle();
}

void PerformanceStage::reset()
{
    settle();
    widthCurrent = widthSetting;
    driveTail = 0;
    punchTail = 0;
    airCurrentDb = 0.0;
    airStates = {};
    keepAirDesign();
    punchSmoothed = peak = fast = slow = 0.0;
    drive.reset();
    resting = settledIdle();
}

void PerformanceStage::processActive (float* left, float* right, int count)
{
    if (pending)
    {
        apply();
        if (resting)
            return;
    }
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
    resting = settledIdle();
}

void PerformanceStage::processPunch (float* left, float* right, int count)
{
    // At most about +12 dB on attacks.
    static const double most = std::pow (10.0, 0.6) - 1.0;
    // In chunks: the followers run sample by sample, and the transient's share, with its division,
    // is taken for the whole chunk after them, where the compiler can take several samples a step.
    constexpr int chunk = 64;
    double amounts[chunk], fasts[chunk], slows[chunk];
    inChunks<chunk> (
        left, right, count,
        [&] (float* l, float* r, int n)
        {
            // Each follower as a weighted sum of its last value and its input: a multiply and an add
            // from one sample to the next, where the difference form took three steps.
            const auto smoothedPart = punchSetting * smoothing;
            for (int i = 0; i < n; ++i)
            {
                punchSmoothed = punchSmoothed * (1.0 - smoothing) + smoothedPart;
                amounts[i] = most * punchSmoothed;
                peak = std::max (peak * peakDecay, (double) std::max (std::abs (l[i]), std::abs (r[i])));
                fast = fast * (1.0 - fastCoefficient) + peak * fastCoefficient;
                slow = slow * (1.0 - slowCoefficient) + peak * slowCoefficient;
                fasts[i] = fast;
                slows[i] = slow;
            }
            for (int i = 0; i < n; ++i)
            {
                const auto t =
                    std::clamp (std::max (fasts[i] - slows[i], 0.0) / (slows[i] + 0.0001) - 0.3, 0.0, 1.0);
                const auto gain = amounts[i] * t + 1.0;
                l[i] = static_cast<float> (l[i] * gain);
                r[i] = static_cast<float> (r[i] * gain);
            }
        });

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
    // Both channels' filters side by side in one register pair where SSE2 is there. The output is
    // taken off the states' recurrence: each state follows from the last states and the input alone
    // (the output's terms folded into the input's coefficients), so a sample waits on a multiply and
    // two adds where it waited on four steps; the same filter within rounding.
#if CORVANE_DSP_WIDE
    const auto tiny = _mm_set1_pd (1e-30);
    const auto magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    __m128d c0 {}, k1 {}, k2 {}, c3 {}, c4 {};
    const auto loadCoefficients = [&]
    {
        c0 = _mm_set1_pd (air[0]);
        k1 = _mm_set1_pd (air[1] - air[3] * air[0]);
        k2 = _mm_set1_pd (air[2] - air[4] * air[0]);
        c3 = _mm_set1_pd (air[3]);
        c4 = _mm_set1_pd (air[4]);
    };
    loadCoefficients();
    auto s1 = _mm_set_pd (airStates[1].s1, airStates[0].s1);
    auto s2 = _mm_set_pd (airStates[1].s2, airStates[0].s2);
#endif
    // A gain on its target with its design made glides no further: the filter alone runs.
    const auto goalDb = 9.0 * airSetting;
    const bool gliding = !(airCurrentDb == goalDb && airDesignedDb == goalDb);
    if (!gliding)
        sampleCounter += (std::uint64_t) count;
    for (int i = 0; i < count; ++i)
    {
        // The cookbook high shelf of slope 1, redesigned every 16 samples as the gain glides. A
        // settled gain gives the same design again, so it is kept.
        if (gliding && (airCurrentDb += (goalDb - airCurrentDb) * smoothing, sampleCounter++ % 16 == 0) &&
            airCurrentDb != airDesignedDb)
        {
            air = dsp::Biquad::section (dsp::BiquadShape::highShelf, corner, airCurrentDb, 0.7071067811865476,
                                        rate, dsp::nyquistClamp);
            airDesignedDb = airCurrentDb;
            keepAirDesign();
#if CORVANE_DSP_WIDE
            loadCoefficients();
#endif
        }
#if CORVANE_DSP_WIDE
        const auto x = _mm_set_pd (right[i], left[i]);
        const auto y = _mm_add_pd (_mm_mul_pd (c0, x), s1);
        const auto next = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (k1, x), s2), _mm_mul_pd (c3, s1));
        s2 = _mm_sub_pd (_mm_mul_pd (k2, x), _mm_mul_pd (c4, s1));
        s1 = next;
        const auto narrowed = _mm_cvtpd_ps (y);
        left[i] = _mm_cvtss_f32 (narrowed);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (narrowed, narrowed, 1));
#else
        left[i] = static_cast<float> (airStates[0].processFlushingTiny (left[i]));
        right[i] = static_cast<float> (airStates[1].processFlushingTiny (right[i]));
#endif
    }
#if CORVANE_DSP_WIDE
    // Tiny states are cleared once a block, not a sample: a state falls from 1e-30 to a denormal over
    // far more than a block, and the per-sample test sat on the filter's critical path.
    s1 = _mm_and_pd (s1, _mm_cmpnlt_pd (_mm_and_pd (s1, magnitude), tiny));
    s2 = _mm_and_pd (s2, _mm_cmpnlt_pd (_mm_and_pd (s2, magnitude), tiny));
    airStates[0].s1 = _mm_cvtsd_f64 (s1);
    airStates[1].s1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
    airStates[0].s2 = _mm_cvtsd_f64 (s2);
    airStates[1].s2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
#endif

    // The glide's last steps round to nothing short of its goal; within 1e-9 dB it lands.
    if (std::abs (goalDb - airCurrentDb) < 1e-9)
        airCurrentDb = goalDb;
    if (airSetting <= 0.0 && std::abs (airCurrentDb) <= 0.001)
    {
        airCurrentDb = 0.0;
        airStates = {};
        keepAirDesign();
    }
}

void PerformanceStage::processWidth (float* left, float* right, int count)
{
    if (widthCurrent == widthSetting)
    {
        // Settled: one width for the block, which the compiler can take several samples at a time.
        const double width = widthCurrent;
        for (int i = 0; i < count; ++i)
        {
            const auto mid = (left[i] + (double) right[i]) * 0.5;
            const auto side = (left[i] - (double) right[i]) * 0.5 * width;
            left[i] = static_cast<float> (mid + side);
            right[i] = static_cast<float> (mid - side);
        }
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        widthCurrent += (widthSetting - widthCurrent) * smoothing;
        const auto mid = (left[i] + (double) right[i]) * 0.5;
        const auto side = (left[i] - (double) right[i]) * 0.5 * widthCurrent;
        left[i] = static_cast<float> (mid + side);
        right[i] = static_cast<float> (mid - side);
    }

    // Likewise the width lands on its goal, so the settled loop takes over.
    if (std::abs (widthSetting - widthCurrent) < 1e-9)
        widthCurrent = widthSetting;
    if (std::abs (widthSetting - 1.0) < 0.001 && std::abs (widthCurrent - 1.0) < 0.0001)
        widthCurrent = 1.0;
}
} // namespace corvane::qkeys
