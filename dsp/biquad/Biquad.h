#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvane::dsp
{
/** b0, b1, b2, a1, a2, each divided by a0. Pass-through is { 1, 0, 0, 0, 0 }. */
using BiquadCoefficients = std::array<double, 5>;

inline constexpr BiquadCoefficients passThroughCoefficients { 1.0, 0.0, 0.0, 0.0, 0.0 };

/** What `Biquad::coefficients` builds: the filters of the Audio EQ Cookbook (R. Bristow-Johnson).
    The EQs' band types stop at the notch; the all-pass and the band-pass of 0 dB peak are built only
    by `Biquad::section`, for the fixed filters inside products. */
enum class BiquadShape : std::int32_t
{
    peak = 0,
    lowShelf = 1,
    highShelf = 2,
    lowPass = 3,
    highPass = 4,
    notch = 5,
    allPass = 6,
    bandPass = 7,
};

/** Where a design holds its frequency: lowestHz .. min (highestRatio x rate, highestHz). The
    defaults are the EQs' limits. */
struct FrequencyClamp
{
    double lowestHz = 10.0;
    double highestRatio = 0.495;
    double highestHz = 24000.0;
};

/** Up to the Nyquist frequency, for a filter at a fixed frequency that a rate never pushes past it. */
inline constexpr FrequencyClamp nyquistClamp { 10.0, 0.5, std::numeric_limits<double>::infinity() };

/** What `Biquad::design` builds: the filter that lets a listener hear the region of a band of the
    same number (a bell or notch its band, a shelf the side it moves). 3 and 4 take a shape number as
    it is, so a low-pass or high-pass band keeps its own response. */
enum class BiquadType : std::int32_t
{
    bandPass = 0,
    lowPass = 1,
    highPass = 2,
    lowPassShape = 3,
    highPassShape = 4,
    notchBandPass = 5,
};

/** One filter description. `type` is read as a BiquadShape by `coefficients` and as a BiquadType by
    `design`; numbers outside those enumerations are allowed and give pass-through. */
struct BiquadSettings
{
    std::int32_t type = 0;
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
    double q = 0.7071067811865476;
};

/** The cookbook's intermediate values: cos w, sin w / (2Q) and 10^(gain / 40). */
struct BiquadPrewarp
{
    double cosW = 1.0;
    double alpha = 0.0;
    double a = 1.0;
};

/** cos w and sin w of the last frequency a filter was designed at, so a design whose frequency has not
    moved (only its gain or Q glide) costs no sine; and alpha of the last Q there, so a design whose
    gain alone glides costs no division for it. */
struct BiquadAngle
{
    double frequencyHz = -1.0, sampleRate = 0.0;
    double cosW = 1.0, sinW = 0.0;
    double q = -1.0, alpha = 0.0;
};

/** One filter for one channel: its coefficients and its transposed-direct-form-II state. */
struct BiquadState
{
    BiquadCoefficients coefficients = passThroughCoefficients;
    double s1 = 0.0, s2 = 0.0;

    /** Audio thread. One sample through the filter. */
    double process (double x)
    {
        const auto& c = coefficients;
        const double y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }

    /** Audio thread. process, then a state below 1e-30 in magnitude set to 0, so that a filter left
        ringing into silence never runs on denormals, whatever the thread's floating-point mode. */
    double processFlushingTiny (double x)
    {
        const double y = process (x);
        if (std::abs (s1) < 1e-30)
            s1 = 0.0;
        if (std::abs (s2) < 1e-30)
            s2 = 0.0;
        return y;
    }

    /** Clears the history and keeps the coefficients. */
    void reset() { s1 = s2 = 0.0; }
};

/** The suite's one second-order filter design. Every function is pure, allocates nothing and may run
    on the audio thread; no input raises an error: invalid rates, shapes or a0 give pass-through and the
    frequency, Q and gain are clamped. */
struct Biquad
{
    /** The frequency clamped by `clamp` (10 Hz .. min(0.495 x rate, 24 kHz) unless given), Q to
        0.05..40 and the gain to -30..+30 dB, a not-a-number value taking the lower bound; then the
        cookbook's cos w, alpha, A. The rate must be a positive finite number. */
    static BiquadPrewarp prewarp (const BiquadSettings& settings, double sampleRate,
                                  FrequencyClamp clamp = {});

    /** prewarp, taking cos w and sin w from `angle` when its clamped frequency is the one `angle`
        holds at the same rate, and storing them there otherwise. The same values as prewarp. */
    static BiquadPrewarp prewarp (const BiquadSettings& settings, double sampleRate, BiquadAngle& angle,
                                  FrequencyClamp clamp = {});

    /** The five coefficients divided by a0; pass-through when a0 is 0 or not a number. */
    static BiquadCoefficients normalise (double b0, double b1, double b2, double a0, double a1, double a2);

    /** The cookbook filter of the shape (`settings.type` as a BiquadShape up to the notch) after
        `prewarp`; pass-through for another shape or a rate that is not a positive finite number. */
    static BiquadCoefficients coefficients (const BiquadSettings& settings, double sampleRate);

    /** coefficients through the prewarp that keeps `angle`. */
    static BiquadCoefficients coefficients (const BiquadSettings& settings, double sampleRate,
                                            BiquadAngle& angle);

    /** The cookbook formulas of a shape (any BiquadShape) on values already prewarped (no clamps). */
    static BiquadCoefficients coefficients (std::int32_t shape, const BiquadPrewarp& prewarped);

    /** A fixed filter inside a product: any BiquadShape, the frequency held by `clamp`; pass-through
        for a rate that is not a positive finite number. */
    static BiquadCoefficients section (BiquadShape shape, double frequencyHz, double gainDb, double q,
                                       double sampleRate, FrequencyClamp clamp);

    /** The Q that gives the cookbook's shelf of slope S (1 the steepest without overshoot) at a
        gain: 1/Q = sqrt ((A + 1/A)(1/S - 1) + 2). */
    static double shelfQ (double gainDb, double slope);

    /** The two stages of the K-weighting of loudness measurement (ITU-R BS.1770), a +4 dB shelf near
        1.68 kHz and a high-pass near 38 Hz, from their analogue prototypes by the bilinear transform,
        so that any rate gets the same curve. */
    static std::array<BiquadCoefficients, 2> kWeighting (double sampleRate);

    /** The same design as `coefficients`, under the name the instrument's EQ uses. */
    static BiquadCoefficients designEq (std::int32_t shape, double frequencyHz, double gainDb, double q,
                                        double sampleRate);

    /** The same design as `coefficients`, under the name the EQ effect uses. */
    static BiquadCoefficients designBand (std::int32_t shape, double frequencyHz, double gainDb, double q,
                                          double sampleRate);

    /** The listening filter of `settings.type` as a BiquadType, the gain ignored: types 0 and 5 the
        cookbook band-pass with 0 dB peak, 1 and 3 the low-pass, 2 and 4 the high-pass; pass-through for
        another type or a rate that is not a positive finite number. */
    static BiquadCoefficients design (const BiquadSettings& settings, double sampleRate);

    /** Moves each coefficient k of the way to its target, landing on it exactly once within 1e-9. */
    static void smoothTowards (BiquadCoefficients& current, const BiquadCoefficients& target, double k);

    /** True when the coefficients leave a signal unchanged (within 1e-9): pass-through, or a peak or
        shelf at 0 dB. */
    static bool isFlat (const BiquadCoefficients& c)
    {
        return std::abs (c[0] - 1.0) < 1e-9 && std::abs (c[1] - c[3]) < 1e-9 && std::abs (c[2] - c[4]) < 1e-9;
    }
};
} // namespace corvane::dsp
