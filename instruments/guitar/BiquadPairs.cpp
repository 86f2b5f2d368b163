/*
 * Runs stereo audio through a series of biquads, left and right each with their own states. Both
 * entry points limit the stage count and then choose between a kernel compiled for exactly that
 * count, where the processor has AVX2 and FMA, and a plain loop. Either way the states are written
 * back at the end, so the next block continues from them.
 */
#include "instruments/guitar/BiquadPairs.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

namespace corvane::guitar
{
namespace
{
// One channel after the other, with each sample going through the whole chain in double and
// rounded to float once, after the gain.
void processBaseline (dsp::BiquadState* leftStages, dsp::BiquadState* rightStages, int stages, float* left,
                      float* right, int n, double gain)
{
    for (auto [io, chain] : { std::pair { left, leftStages }, std::pair { right, rightStages } })
        for (int i = 0; i < n; ++i)
        {
            double x = io[i];
            for (int s = 0; s < stages; ++s)
                x = chain[s].processFlushingTiny (x);
            io[i] = (float) (x * gain);
        }
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
// The stage count is fixed per instance so that the compiler keeps every state in a register:
// held in memory, each recursion waited on a store and a load as well.
template <int Stages>
void processWide (dsp::BiquadState* leftStages, dsp::BiquadState* rightStages, float* left, float* right,
                  int n, double gain)
{
    using Pair = std::conditional_t<Stages == 1, ChainedPair, FusedPair>;
    // With no stages the array is empty and the loop below only applies the gain.
    std::array<Pair, Stages> pairs;
    for (int s = 0; s < Stages; ++s)
        pairs[(size_t) s] = Pair::load (leftStages[s], rightStages[s]);
    const auto g = _mm_set1_pd (gain);
    for (int i = 0; i < n; ++i)
    {
        // Left goes in the low lane and right in the high one, matching the order in which load
        // and store take the two states.
        auto x = _mm_set_pd (right[i], left[i]);
        for (auto& pair : pairs)
            x = pair.step (x);
        const auto y = _mm_cvtpd_ps (_mm_mul_pd (x, g));
        left[i] = _mm_cvtss_f32 (y);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
    }
    // The kernel works on copies, so without this step the next block would start from the old
    // states.
    for (int s = 0; s < Stages; ++s)
        pairs[(size_t) s].store (leftStages[s], rightStages[s]);
}

template <int Stages>
void processRoundedWide (dsp::BiquadState* const* leftStages, dsp::BiquadState* const* rightStages,
                         float* left, float* right, int n)
{
    // One pass keeps every stage's recursion in flight at once where a pass per stage waited on
    // one at a time.
    using Pair = std::conditional_t<Stages == 1, ChainedPair, FusedPair>;
    std::array<Pair, Stages> pairs;
    // The states must all be different objects: they are loaded together before the first sample,
    // so one given twice would run as two separate copies, and only the last one stored would
    // remain.
    for (int s = 0; s < Stages; ++s)
        pairs[(size_t) s] = Pair::load (*leftStages[s], *rightStages[s]);
    for (int i = 0; i < n; ++i)
    {
        auto x = _mm_set_pd (right[i], left[i]);
        for (auto& pair : pairs)
            x = pair.step (x);
        const auto y = _mm_cvtpd_ps (x);
        left[i] = _mm_cvtss_f32 (y);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
    }
    for (int s = 0; s < Stages; ++s)
        pairs[(size_t) s].store (*leftStages[s], *rightStages[s]);
}
CORVANE_DSP_END_AVX2_FMA

template <int... Counts>
constexpr auto wideKernels (std::integer_sequence<int, Counts...>)
{
    using Plain = void (*) (dsp::BiquadState*, dsp::BiquadState*, float*, float*, int, double);
    using Rounded = void (*) (dsp::BiquadState* const*, dsp::BiquadState* const*, float*, float*, int);
    // first holds the plain kernels and second the rounded ones, both indexed directly by stage
    // count.
    return std::pair { std::array<Plain, sizeof...(Counts)> { &processWide<Counts>... },
                       std::array<Rounded, sizeof...(Counts)> { &processRoundedWide<Counts>... } };
}
// The extra entry is for a count of 0, so counts 0 to 8 are all valid indices.
const auto kernels = wideKernels (std::make_integer_sequence<int, maxBiquadStages + 1> {});
#endif
} // namespace

void processRoundedBiquadPairs (dsp::BiquadState* const* leftStages, dsp::BiquadState* const* rightStages,
                                int stages, float* left, float* right, int n)
{
    // The limit keeps the table index in range: 10 stages run as the first 8, and a negative count
    // runs none.
    stages = std::clamp (stages, 0, maxBiquadStages);
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        kernels.second[(size_t) stages](leftStages, rightStages, left, right, n);
        return;
    }
#endif
    // Calling the loop with one stage at a time writes each stage's output back to the float
    // buffer, which does the rounding; the gain of 1 changes nothing.
    for (int s = 0; s < stages; ++s)
        processBaseline (leftStages[s], rightStages[s], 1, left, right, n, 1.0);
}

void processBiquadPairs (dsp::BiquadState* leftStages, dsp::BiquadState* rightStages, int stages, float* left,
                         float* right, int n, double gain)
{
    // A count limited to 0 still applies the gain.
    stages = std::clamp (stages, 0, maxBiquadStages);
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        kernels.first[(size_t) stages](leftStages, rightStages, left, right, n, gain);
        return;
    }
#endif
    processBaseline (leftStages, rightStages, stages, left, right, n, gain);
}
} // namespace corvane::guitar
