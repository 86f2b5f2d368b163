#pragma once

#include <cmath>

namespace corvane::flanger
{
/** Least-squares fit of sin (2π y) / y in y² over a quarter turn, within 4e-14. */
inline constexpr double sineTerms[] = { 6.283185307177224,  -41.34170223898749, 81.60524903179346,
                                        -76.70584111534498, 42.057963490447506, -15.079289990400332,
                                        3.6550596721300614 };

/** sin (2π p) for a phase 0 <= p <= 1 in turns: one odd polynomial after folding into a quarter
    turn, with no branch, so that its vector forms can take the same steps and give the same bits. */
inline double sineOfPhase (double p) noexcept
{
    // sin (2π p) = sin (2π (0.5 - p)), and the half turn folds onto the quarter around 0.
    const double x = 0.5 - p;
    const double y = std::copysign (0.25 - std::abs (0.25 - std::abs (x)), x);
    // In pairs of terms (Estrin's scheme) rather than one long chain of steps.
    const double u = y * y, u2 = u * u, u4 = u2 * u2;
    const double low = (sineTerms[0] + sineTerms[1] * u) + (sineTerms[2] + sineTerms[3] * u) * u2;
    const double high = (sineTerms[4] + sineTerms[5] * u) + sineTerms[6] * u2;
    return y * (low + high * u4);
}

/** The fraction of a phase that is not negative (below 2^31), without a call. */
inline double fractionOf (double x) noexcept
{
    return x - (double) (int) x;
}

/** The LFO's phase, worked out from where the rate last changed rather than summed sample by
    sample, so a still stretch of phases is known ahead without a chain of additions. */
struct LfoPhase
{
    /** Whole steps before the reckoning starts again from the current phase: keeps the product
        small, so the phase stays precise over hours. */
    static constexpr int longestCount = 1 << 20;

    double phase = 0.0;  ///< this sample's phase, in turns
    double anchor = 0.0; ///< the phase where the count started
    double step = -1.0;  ///< the increment counted, turns per sample
    int count = 0;       ///< steps of step since anchor

    /** The phase count + k steps after the anchor. */
    double at (int k) const noexcept { return fractionOf (anchor + (double) (count + k) * step); }

    /** Starts the reckoning again from the current phase when the increment changes or the
        count runs long. */
    void rebase (double increment) noexcept
    {
        if (increment != step || count >= longestCount)
        {
            anchor = phase;
            step = increment;
            count = 0;
        }
    }

    /** Moves to the next sample at increment turns per sample. */
    void advance (double increment) noexcept
    {
        rebase (increment);
        ++count;
        phase = at (0);
    }

    /** How many samples ahead, this one first, at (k) holds without a rebase. */
    int stillFor() const noexcept { return longestCount - count + 1; }
};
} // namespace corvane::flanger
