// A settled run's steps around processRunWide: the inputs, the transient envelopes, the auto-gain
// followers and the frames, four frames at a time. The followers step as fusedFollow, one
// multiply-add each; every other sum here must round as processSample's, which fuses none, so this
// file is built with contraction off and fuses only where it says so.
#include "dsp/simd/WideKernels.h"
#include "effects/exciter/ExciterEngine.h"
#include "effects/exciter/ExciterFollow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#if CORVANE_DSP_WIDE
namespace corvane::exciter
{
namespace
{
/** transientOf on four frames; roots and quotients round the same in any width. */
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d transientsOf (__m256d fast, __m256d slow)
{
    const __m256d fastRoot = _mm256_sqrt_pd (fast);
    const __m256d level =
        _mm256_div_pd (_mm256_mul_pd (_mm256_sub_pd (fastRoot, _mm256_sqrt_pd (slow)), _mm256_set1_pd (4.0)),
                       _mm256_add_pd (fastRoot, _mm256_set1_pd (0.01)));
    // std::clamp's order: the bound where the value passes it, the value itself otherwise.
    return _mm256_min_pd (_mm256_set1_pd (1.0), _mm256_max_pd (_mm256_setzero_pd(), level));
}

/** Two one-pole followers side by side, each rounding as fusedFollow rounds it; their levels after
    each frame go to two arrays, padded with zeros to whole vectors. */
struct FollowerPair
{
    __m128d levels, poles;
    double *firsts, *seconds;
    __m128d stays = _mm_sub_pd (_mm_set1_pd (1.0), poles);

    /** A step whose levels nobody reads back, the inputs' shares, poles × inputs, worked out before. */
    CORVANE_DSP_TARGET_AVX2_FMA void advanceBy (__m128d shares)
    {
        levels = _mm_fmadd_pd (stays, levels, shares);
    }

    CORVANE_DSP_TARGET_AVX2_FMA void advance (__m128d inputs) { advanceBy (_mm_mul_pd (poles, inputs)); }

    CORVANE_DSP_TARGET_AVX2_FMA void step (int frame, __m128d inputs)
    {
        advance (inputs);
        _mm_storel_pd (firsts + frame, levels);
        _mm_storeh_pd (seconds + frame, levels);
    }

    void finish (double& first, double& second, int count, int whole) const
    {
        _mm_storel_pd (&first, levels);
        _mm_storeh_pd (&second, levels);
        for (int j = count; j < whole; ++j)
            firsts[j] = seconds[j] = 0.0;
    }
};

/** Stores eight inputs as finiteOrZero gives them and returns their magnitudes. */
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256 finiteMagnitudes (const float* from, float* to)
{
    const __m256 x = _mm256_loadu_ps (from);
    const __m256 magnitudes = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    // NaN fails the comparison too.
    const __m256 finite =
        _mm256_cmp_ps (magnitudes, _mm256_set1_ps (std::numeric_limits<float>::infinity()), _CMP_LT_OQ);
    _mm256_storeu_ps (to, _mm256_and_ps (x, finite));
    return _mm256_and_ps (magnitudes, finite);
}

/** gainTargetOf on four frames. */
CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_INLINE __m256d gainTargetsOf (__m256d in, __m256d out)
{
    const __m256d floor = _mm256_set1_pd (1e-16);
    const __m256d silent =
        _mm256_or_pd (_mm256_cmp_pd (in, floor, _CMP_LT_OQ), _mm256_cmp_pd (out, floor, _CMP_LT_OQ));
    const __m256d ratio =
        _mm256_min_pd (_mm256_set1_pd (4.0),
                       _mm256_max_pd (_mm256_set1_pd (0.25), _mm256_sqrt_pd (_mm256_div_pd (in, out))));
    return _mm256_blendv_pd (ratio, _mm256_set1_pd (1.0), silent);
}
} // namespace

CORVANE_DSP_TARGET_AVX2_FMA void Engine::processSettledRunWide (const float* left, const float* right,
                                                                int count, bool bypassed, Frame* frames)
{
    // Rounded up to whole vectors; the lanes past count are worked out and never read.
    constexpr int padded = (runLength + 3) / 4 * 4;
    const int whole = (count + 3) / 4 * 4;
    float lefts[runLength], rights[runLength];
    alignas (32) double squares[runLength], fasts[padded], slows[padded], levels[padded];
    // Eight frames' inputs cleared and squared at once, as finiteOrZero and peakSquare do it: the
    // larger magnitude and the bound taken before widening, which the widening keeps exactly.
    int first = 0;
    for (; first + 8 <= count; first += 8)
    {
        const __m256 p = _mm256_min_ps (_mm256_max_ps (finiteMagnitudes (left + first, lefts + first),
                                                       finiteMagnitudes (right + first, rights + first)),
                                        _mm256_set1_ps (16.0f));
        const __m256d early = _mm256_cvtps_pd (_mm256_castps256_ps128 (p)),
                      late = _mm256_cvtps_pd (_mm256_extractf128_ps (p, 1));
        _mm256_store_pd (squares + first, _mm256_mul_pd (early, early));
        _mm256_store_pd (squares + first + 4, _mm256_mul_pd (late, late));
    }
    for (; first < count; ++first)
    {
        lefts[first] = std::isfinite (left[first]) ? left[first] : 0.0f;
        rights[first] = std::isfinite (right[first]) ? right[first] : 0.0f;
        squares[first] = peakSquare (lefts[first], rights[first]);
    }
    // The envelopes chain from frame to frame, both in one vector. Where no transient level is
    // heard they are stepped beside the level followers below, so the two chains overlap.
    FollowerPair envelopes { _mm_setr_pd (fastEnvelope, slowEnvelope), _mm_setr_pd (fast10, slow60), fasts,
                             slows };
    const bool transientsHeard = now.modes[transients] != 0.0;
    if (transientsHeard)
    {
        for (int j = 0; j < count; ++j)
            envelopes.step (j, _mm_set1_pd (squares[j]));
        envelopes.finish (fastEnvelope, slowEnvelope, count, whole);
        for (int j = 0; j < count; j += 4)
            _mm256_store_pd (levels + j,
                             transientsOf (_mm256_load_pd (fasts + j), _mm256_load_pd (slows + j)));
    }

    const auto [lowWeight, highWeight] = bandWeights();
    PairOutput outputs[runLength];
    alignas (64) float wets[2 * runLength];
    processRunWide (lefts, rights, count, currentShaper (0.0), levels, lowWeight, highWeight, outputs, wets);

    // outputFrame for both channels at once.
    const bool passing = passesDry (bypassed);
    const __m128d mix = _mm_set1_pd (now.mix);
    __m128d sums[runLength];
    // The gain follower's targets, and each times the follower's pole: its share of the step.
    alignas (32) double targets[padded], targetShares[padded];
    const __m256d gainPoles = _mm256_set1_pd (follower250);
    const double gainStays = 1.0 - follower250;
    double follower = gain;
    const auto writeFrame = [&] (int j) CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        fusedFollow (follower, targets[j], follower250);
        const __m128d g = _mm_set1_pd (1.0 + (follower - 1.0) * now.autoGain);
        const __m128d dry = _mm_loadu_pd (&outputs[j].dryLeft);
        const __m128 dryOut = _mm_cvtpd_ps (dry);
        const __m128 out = passing ? dryOut
                                   : _mm_cvtpd_ps (_mm_add_pd (
                                         dry, _mm_mul_pd (_mm_sub_pd (_mm_mul_pd (sums[j], g), dry), mix)));
        static_assert (offsetof (Frame, dryLeft) == offsetof (Frame, outputLeft) + 2 * sizeof (float));
        _mm_storeu_ps (&frames[j].outputLeft, _mm_movelh_ps (out, dryOut));
        _mm_storel_pi (reinterpret_cast<__m64*> (&frames[j].addedLeft), _mm_sub_ps (out, dryOut));
    };
    // writeFrame of four frames: the follower steps frame by frame, the rest two frames to a vector,
    // each lane rounding as writeFrame's.
    const __m256d mixes = _mm256_set1_pd (now.mix);
    const auto writeFour = [&] (int j) CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        // Gathered in registers: four scalar stores read back as one vector would wait for the
        // stores to retire, which costs more than the whole follower chain.
        double followers[4];
        for (int f = 0; f < 4; ++f)
        {
            follower = std::fma (gainStays, follower, targetShares[j + f]);
            followers[f] = follower;
        }
        const __m256d gains = _mm256_add_pd (
            _mm256_set1_pd (1.0), _mm256_mul_pd (_mm256_sub_pd (_mm256_setr_pd (followers[0], followers[1],
                                                                                followers[2], followers[3]),
                                                                _mm256_set1_pd (1.0)),
                                                 _mm256_set1_pd (now.autoGain)));
        for (int f = 0; f < 4; f += 2)
        {
            const __m256d g =
                f == 0 ? _mm256_permute4x64_pd (gains, 0x50) : _mm256_permute4x64_pd (gains, 0xfa);
            const __m256d dry = _mm256_set_m128d (_mm_loadu_pd (&outputs[j + f + 1].dryLeft),
                                                  _mm_loadu_pd (&outputs[j + f].dryLeft));
            const __m256d sum = _mm256_loadu_pd (reinterpret_cast<const double*> (sums + j + f));
            const __m128 dryOut = _mm256_cvtpd_ps (dry);
            const __m128 out =
                passing ? dryOut
                        : _mm256_cvtpd_ps (_mm256_add_pd (
                              dry, _mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (sum, g), dry), mixes)));
            const __m128 added = _mm_sub_ps (out, dryOut);
            _mm_storeu_ps (&frames[j + f].outputLeft, _mm_movelh_ps (out, dryOut));
            _mm_storeu_ps (&frames[j + f + 1].outputLeft, _mm_movehl_ps (dryOut, out));
            _mm_storel_pi (reinterpret_cast<__m64*> (&frames[j + f].addedLeft), added);
            _mm_storeh_pi (reinterpret_cast<__m64*> (&frames[j + f + 1].addedLeft), added);
        }
    };
    const auto storeTargets = [&] (int j, __m256d fourTargets)
                                  CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        _mm256_store_pd (targets + j, fourTargets);
        _mm256_store_pd (targetShares + j, _mm256_mul_pd (gainPoles, fourTargets));
    };

    // The input and output level followers side by side, each rounding as stepLevels rounds it.
    alignas (32) double ins[padded], outs[padded];
    FollowerPair levelFollowers { _mm_setr_pd (inLevel, outLevel), _mm_set1_pd (level60), ins, outs };
    const __m256d levelPoles = _mm256_set1_pd (level60);
    const __m128d amount = _mm_set1_pd (4.0 * now.excitement * now.harmonics);
    // Whether the envelopes step here is chosen once a run, in a loop of each kind, not tested each frame;
    // the envelopes stepped here are read only as they finish.
    const auto envelopesAt = [&] (int j, auto withEnvelopes)
                                 CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        if constexpr (decltype (withEnvelopes)::value)
            envelopes.advance (_mm_set1_pd (squares[j]));
    };
    // The levels go to memory only for the last frames short of a four, whose gain targets come
    // from there.
    const auto stepLevelsOf = [&] (int j, auto withEnvelopes)
                                  CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        const __m128d dry = _mm_loadu_pd (&outputs[j].dryLeft);
        const __m128d wet =
            _mm_cvtps_pd (_mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (wets + 2 * j))));
        sums[j] = _mm_add_pd (dry, _mm_mul_pd (amount, wet));
        const __m128d drySquares = _mm_mul_pd (dry, dry), sumSquares = _mm_mul_pd (sums[j], sums[j]);
        // std::max of each pair: the right one where it is larger.
        const __m128d larger =
            _mm_max_pd (_mm_unpackhi_pd (drySquares, sumSquares), _mm_unpacklo_pd (drySquares, sumSquares));
        levelFollowers.step (j, larger);
        envelopesAt (j, withEnvelopes);
    };
    // The larger squares of two frames at once, each lane as stepLevelsOf rounds it, times the
    // followers' pole: their shares of the two steps.
    const __m256d amounts = _mm256_set1_pd (4.0 * now.excitement * now.harmonics);
    const auto sharesOfTwo = [&] (int j) CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        const auto pairOf = [&] (double PairOutput::*member)
                                CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE {
                                    return _mm256_set_m128d (_mm_loadu_pd (&(outputs[j + 1].*member)),
                                                             _mm_loadu_pd (&(outputs[j].*member)));
                                };
        const __m256d dry = pairOf (&PairOutput::dryLeft);
        const __m256d sum =
            _mm256_add_pd (dry, _mm256_mul_pd (amounts, _mm256_cvtps_pd (_mm_load_ps (wets + 2 * j))));
        _mm256_storeu_pd (reinterpret_cast<double*> (sums + j), sum);
        const __m256d drySquares = _mm256_mul_pd (dry, dry), sumSquares = _mm256_mul_pd (sum, sum);
        return _mm256_mul_pd (levelPoles, _mm256_max_pd (_mm256_unpackhi_pd (drySquares, sumSquares),
                                                         _mm256_unpacklo_pd (drySquares, sumSquares)));
    };
    // Four frames at a time, each step a four behind the one it waits on: the shares of the next four,
    // the levels of this one, the gain targets of the last and the frames of the four before that
    // three, whose targets' divide and root are long done. The steps' values are ready as each is
    // issued, so no long chain holds the core's queue: the followers' chains set the pace.
    const int fours = count / 4 * 4;
    const auto levelsAndFrames = [&] (auto withEnvelopes)
                                     CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
    {
        __m256d early = _mm256_setzero_pd(), late = _mm256_setzero_pd();
        if (fours > 0)
        {
            early = sharesOfTwo (0);
            late = sharesOfTwo (2);
        }
        __m256d lastIns = _mm256_setzero_pd(), lastOuts = _mm256_setzero_pd();
        const auto stepFour = [&] (int j, auto targetsDue, auto framesDue)
                                  CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
        {
            // The last four takes its own shares again rather than reading past the run.
            const int ahead = std::min (j + 4, fours - 4);
            const __m256d nextEarly = sharesOfTwo (ahead), nextLate = sharesOfTwo (ahead + 2);
            const auto advanceBy = [&] (int frame, __m128d shares)
                                       CORVANE_DSP_TARGET_AVX2_FMA CORVANE_DSP_ALWAYS_INLINE
            {
                levelFollowers.advanceBy (shares);
                envelopesAt (frame, withEnvelopes);
                return levelFollowers.levels;
            };
            const __m128d l0 = advanceBy (j, _mm256_castpd256_pd128 (early)),
                          l1 = advanceBy (j + 1, _mm256_extractf128_pd (early, 1)),
                          l2 = advanceBy (j + 2, _mm256_castpd256_pd128 (late)),
                          l3 = advanceBy (j + 3, _mm256_extractf128_pd (late, 1));
            if (targetsDue)
                storeTargets (j - 4, gainTargetsOf (lastIns, lastOuts));
            if (framesDue)
                writeFour (j - 12);
            lastIns = _mm256_set_m128d (_mm_unpacklo_pd (l2, l3), _mm_unpacklo_pd (l0, l1));
            lastOuts = _mm256_set_m128d (_mm_unpackhi_pd (l2, l3), _mm_unpackhi_pd (l0, l1));
            early = nextEarly;
            late = nextLate;
        };
        int j = 0;
        for (; j < std::min (fours, 12); j += 4)
            stepFour (j, j >= 4, false);
        for (; j < fours; j += 4)
            stepFour (j, std::true_type(), std::true_type());
        if (fours > 0)
            storeTargets (fours - 4, gainTargetsOf (lastIns, lastOuts));
        for (j = fours; j < count; ++j)
            stepLevelsOf (j, withEnvelopes);
    };
    if (transientsHeard)
        levelsAndFrames (std::false_type());
    else
        levelsAndFrames (std::true_type());
    levelFollowers.finish (inLevel, outLevel, count, whole);
    if (!transientsHeard)
        envelopes.finish (fastEnvelope, slowEnvelope, count, whole);
    if (fours < count)
        storeTargets (fours, gainTargetsOf (_mm256_load_pd (ins + fours), _mm256_load_pd (outs + fours)));
    for (int j = std::max (0, fours - 12); j < fours; j += 4)
        writeFour (j);
    for (int j = fours; j < count; ++j)
        writeFrame (j);
    gain = follower;
    gainTarget = targets[count - 1];
}
} // namespace corvane::exciter
#endif
