#include "dsp/drive/OversamplerLanes.h"
#include "dsp/drive/OversamplerSingleLanes.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
namespace
{
enum class Width
{
    baseline,
    wide
};

CORVANE_DSP_INLINE void saturateFour (double* values, double driveGain, double normaliser)
{
    for (int p = 0; p < 4; ++p)
        values[p] *= driveGain;
#if CORVANE_DSP_WIDE
    _mm_storeu_pd (values, _ZGVbN2v_tanh (_mm_loadu_pd (values)));
    _mm_storeu_pd (values + 2, _ZGVbN2v_tanh (_mm_loadu_pd (values + 2)));
#else
    for (int p = 0; p < 4; ++p)
        values[p] = std::tanh (values[p]);
#endif
    for (int p = 0; p < 4; ++p)
        values[p] /= normaliser;
}

/** The four interpolation phases at the newest input (the ring read oldest first), saturated. */
template <Width width>
void interpolateAndSaturate (const double* oldestFirst, const ToneBlock::Filter& filter, double driveGain,
                             double normaliser, double* values);

/** The decimator's output over the newest 129 saturated values, read oldest first: the taps are
    symmetric, so this is the filter's convolution. */
template <Width width>
double decimate (const double* history, const ToneBlock::Filter& filter);

CORVANE_DSP_INLINE void interpolatePhases (const double* oldestFirst, const ToneBlock::Filter& filter,
                                           double* values)
{
    // The phases side by side, in four partial sums to keep the adds apart.
    double partial[4][4] = {};
    for (int m = 0; m < 32; m += 4)
        for (int c = 0; c < 4; ++c)
            for (int p = 0; p < 4; ++p)
                partial[c][p] += filter.phases[(std::size_t) (4 * (m + c) + p)] * oldestFirst[m + c];
    for (int p = 0; p < 4; ++p)
        values[p] = (partial[0][p] + partial[1][p]) + (partial[2][p] + partial[3][p]) +
                    filter.phases[(std::size_t) (128 + p)] * oldestFirst[32];
}

/** The four interpolation phases at the newest input, unsaturated, for callers with their own curve. */
template <Width width>
void interpolatePhasesOf (const double* oldestFirst, const ToneBlock::Filter& filter, double* values);

template <>
CORVANE_DSP_INLINE void interpolatePhasesOf<Width::baseline> (const double* oldestFirst,
                                                              const ToneBlock::Filter& filter, double* values)
{
    interpolatePhases (oldestFirst, filter, values);
}

template <>
CORVANE_DSP_INLINE void
interpolateAndSaturate<Width::baseline> (const double* oldestFirst, const ToneBlock::Filter& filter,
                                         double driveGain, double normaliser, double* values)
{
    interpolatePhases (oldestFirst, filter, values);
    saturateFour (values, driveGain, normaliser);
}

template <>
CORVANE_DSP_INLINE double decimate<Width::baseline> (const double* history, const ToneBlock::Filter& filter)
{
    double sums[16] = {};
    for (int m = 0; m < 128; m += 16)
        for (int l = 0; l < 16; ++l)
            sums[l] += filter.h[(std::size_t) (m + l)] * history[m + l];
    double wet = filter.h[128] * history[128];
    for (int l = 0; l < 16; ++l)
        wet += sums[l];
    return wet;
}

/** The decimations of two frames in a row, the second four values later, each as decimate gives it. */
CORVANE_DSP_INLINE void decimateTwo (const double* history, const ToneBlock::Filter& filter, double* wet)
{
    wet[0] = decimate<Width::baseline> (history, filter);
    wet[1] = decimate<Width::baseline> (history + 4, filter);
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
CORVANE_DSP_INLINE __m256d sumOfFour (const __m256d* partial)
{
    return _mm256_add_pd (_mm256_add_pd (partial[0], partial[1]), _mm256_add_pd (partial[2], partial[3]));
}

/** The decimator's four partial sums added up, in the order its single form adds them. */
CORVANE_DSP_INLINE double totalOf (const __m256d* partial)
{
    const __m256d all = sumOfFour (partial);
    const __m128d pair = _mm_add_pd (_mm256_castpd256_pd128 (all), _mm256_extractf128_pd (all, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (pair, _mm_unpackhi_pd (pair, pair)));
}

// The four phases as one vector: each phase sums across the inputs, the newest input last. Not
// forced inline: the step around it is compiled for the baseline first, and flattened into the wide
// run below.
inline __m256d interpolateWide (const double* oldestFirst, const ToneBlock::Filter& filter)
{
    const double* rows = filter.rows.data();
    __m256d sums[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
    for (int m = 0; m < 32; m += 4)
    {
        const __m256d x = _mm256_loadu_pd (oldestFirst + m);
        for (int p = 0; p < 4; ++p)
            sums[p] = _mm256_fmadd_pd (_mm256_loadu_pd (rows + 32 * p + m), x, sums[p]);
    }
    const __m256d h01 = _mm256_hadd_pd (sums[0], sums[1]), h23 = _mm256_hadd_pd (sums[2], sums[3]);
    const __m256d all =
        _mm256_add_pd (_mm256_permute2f128_pd (h01, h23, 0x20), _mm256_permute2f128_pd (h01, h23, 0x31));
    return _mm256_fmadd_pd (_mm256_loadu_pd (filter.phases.data() + 128), _mm256_set1_pd (oldestFirst[32]),
                            all);
}

template <>
inline double decimate<Width::wide> (const double* history, const ToneBlock::Filter& filter)
{
    const double* h = filter.h.data();
    __m256d sums[4] = { _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd() };
    for (int m = 0; m < 128; m += 16)
        for (int c = 0; c < 4; ++c)
            sums[c] = _mm256_fmadd_pd (_mm256_loadu_pd (h + m + 4 * c), _mm256_loadu_pd (history + m + 4 * c),
                                       sums[c]);
    return totalOf (sums) + h[128] * history[128];
}

template <>
inline void interpolatePhasesOf<Width::wide> (const double* oldestFirst, const ToneBlock::Filter& filter,
                                              double* values)
{
    _mm256_storeu_pd (values, interpolateWide (oldestFirst, filter));
}
CORVANE_DSP_END_AVX2_FMA
#endif

/** A channel's step taken in three parts, so that two channels can be interleaved part by part
    and the one's filter sums run while the other waits for its hyperbolic tangents. */
struct ChannelStep
{
    ToneBlock::Oversampler& state;
    double dry = 0.0;
    const double* oldestFirst = nullptr;
    double values[4] = {};

    ChannelStep (ToneBlock::Oversampler& channel, double x)
        : state (channel)
    {
        if (!std::isfinite (x))
            x = 0.0;
        const auto index = state.inputIndex;
        state.input[index] = x;
        state.input[index + ToneBlock::inputLength] = x;
        oldestFirst = state.input.data() + index + 1;
        dry = oldestFirst[0];
    }

    template <Width width>
    CORVANE_DSP_INLINE void interpolate (const ToneBlock::Filter& filter, double driveGain, double normaliser)
    {
        interpolateAndSaturate<width> (oldestFirst, filter, driveGain, normaliser, values);
    }

    /** Stores the four values, decimating once per base-rate frame right after the phase-0 value. */
    template <Width width>
    CORVANE_DSP_INLINE ToneBlock::Oversampler::Output finish (const ToneBlock::Filter& filter)
    {
        return { dry, storeAndDecimate<width> (state, values, filter) };
    }

    template <Width width>
    static CORVANE_DSP_INLINE double storeAndDecimate (ToneBlock::Oversampler& state, const double* values,
                                                       const ToneBlock::Filter& filter)
    {
        constexpr auto ring = (std::uint64_t) ToneBlock::inputLength;
        constexpr auto taps = (std::uint64_t) ToneBlock::taps;
        auto w = state.saturatedIndex;
        double wet = 0.0;
        for (int p = 0; p < 4; ++p)
        {
            state.saturated[w] = values[p];
            state.saturated[w + taps] = values[p];
            if (p == 0)
                wet = decimate<width> (state.saturated.data() + w + 1, filter);
            w = w + 1 == taps ? 0 : w + 1;
        }
        state.saturatedIndex = w;
        state.inputIndex = state.inputIndex + 1 == ring ? 0 : state.inputIndex + 1;
        return wet;
    }
};

template <Width width>
CORVANE_DSP_INLINE ToneBlock::Oversampler::Output stepChannel (ToneBlock::Oversampler& state, double x,
                                                               const ToneBlock::Filter& filter,
                                                               double driveGain, double normaliser)
{
    ChannelStep step (state, x);
    step.interpolate<width> (filter, driveGain, normaliser);
    return step.finish<width> (filter);
}

/** Stores values into a ring kept twice in a row from position at on, as one value at a time
    would leave it, each stretch moved by copy (from, count, to); returns the position after the
    last. */
template <std::size_t twice, typename Copy>
CORVANE_DSP_INLINE std::uint64_t writeRing (std::array<double, twice>& ring, std::uint64_t at,
                                            const double* values, std::size_t count, Copy&& copy)
{
    constexpr std::size_t length = twice / 2;
    auto from = (std::size_t) at;
    if (count > length)
    {
        // Only the newest length values stay.
        from = (from + count - length) % length;
        values += count - length;
        count = length;
    }
    const auto first = std::min (count, length - from);
    for (const std::size_t copyAt : { std::size_t { 0 }, length })
    {
        copy (values, first, ring.data() + from + copyAt);
        copy (values + first, count - first, ring.data() + copyAt);
    }
    return (from + count) % length;
}

template <std::size_t twice>
std::uint64_t writeRing (std::array<double, twice>& ring, std::uint64_t at, const double* values,
                         std::size_t count)
{
    return writeRing (ring, at, values, count,
                      [] (const double* from, std::size_t n, double* to) { std::copy_n (from, n, to); });
}

/** A run of frames of one channel taken stage by stage: every interpolation, then every curve, then
    every decimation, each over plain arrays that continue the rings, so no frame waits on the
    stores of the one before. Each value is computed as a step computes it. */
template <Width width>
struct ChannelRun
{
    static constexpr int frames = 64, lanes = 1;
    static constexpr int inputs = ToneBlock::inputLength - 1, history = ToneBlock::taps - 1;

    struct Settings
    {
        double driveGain[frames], normaliser[frames], amount[frames], gain[frames];
    };

    static CORVANE_DSP_INLINE void run (ToneBlock::Oversampler& state, float* samples, int count,
                                        const ToneBlock::Filter& filter, const Settings& settings,
                                        bool dryOnly)
    {
        // The newest inputs and saturated values before this run, oldest first, then this run's.
        double input[inputs + frames], saturated[history + 4 * frames];
        std::copy_n (state.input.data() + state.inputIndex + 1, inputs, input);
        std::copy_n (state.saturated.data() + state.saturatedIndex + 1, history, saturated);
        for (int n = 0; n < count; ++n)
            input[inputs + n] = std::isfinite (samples[n]) ? (double) samples[n] : 0.0;
        for (int n = 0; n < count; ++n)
            interpolateAndSaturate<width> (input + n, filter, settings.driveGain[n], settings.normaliser[n],
                                           saturated + history + 4 * n);
        for (int n = 0; n < count; ++n)
        {
            const double dry = input[n];
            if (dryOnly)
            {
                samples[n] = (float) dry;
                continue;
            }
            const double wet = decimate<width> (saturated + 4 * n, filter);
            samples[n] = (float) (((wet - dry) * settings.amount[n] + dry) * settings.gain[n]);
        }

        state.inputIndex = writeRing (state.input, state.inputIndex, input + inputs, (std::size_t) count);
        state.saturatedIndex =
            writeRing (state.saturated, state.saturatedIndex, saturated + history, 4 * (std::size_t) count);
    }
};

#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
/** The fourfold-rate history and vectors the lane halves read: the saturated values before a run
    then its own, in time order, the same reversed, and phase 0 alone. */
struct LaneRun
{
    static constexpr int frames = ChannelRun<Width::wide>::frames;
    static constexpr int inputs = ToneBlock::inputLength - 1, history = ToneBlock::taps - 1,
                         past = history / 4, length = history + 4 * frames;

    struct Values
    {
        double forward[length], backward[length], firstPhase[past + frames];
    };

    /** Frames n to n + 3 decimated, one a lane. */
    static CORVANE_DSP_INLINE __m256d decimated (const Values& values, const ToneBlock::Filter& filter, int n)
    {
        return lanes::decimateFour (values.forward + 4 * n, values.backward + length - 1 - history - 4 * n,
                                    _mm256_loadu_pd (values.firstPhase + n + past / 2), filter);
    }
};

/** Copies n doubles with vector moves and a masked tail: the runs' ring copies are short, and a
    library copy's start-up costs more than they do. */
CORVANE_DSP_INLINE void copyShort (const double* from, std::size_t n, double* to)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd (to + i, _mm256_loadu_pd (from + i));
    if (i < n)
    {
        const __m256i mask =
            _mm256_cmpgt_epi64 (_mm256_set1_epi64x ((long long) (n - i)), _mm256_setr_epi64x (0, 1, 2, 3));
        _mm256_maskstore_pd (to + i, mask, _mm256_maskload_pd (from + i, mask));
    }
}

/** A run of frames of one channel eight frames a vector in single precision: every interpolation
    and curve into arrays kept phase by phase, then every decimation and blend, the blend in double
    as the plain run takes it. The rings stay in double, taking the newest values back in time
    order. */
struct SingleLaneRun
{
    static constexpr int frames = 128, lanes = 8;
    static constexpr int inputs = ToneBlock::inputLength - 1, past = (ToneBlock::taps - 1) / 4;

    struct Settings
    {
        double driveGain[frames], normaliser[frames], amount[frames], gain[frames];
    };

    /** The phase arrays at frame n of the run, past frames of history before it. */
    struct Phases
    {
        float values[4][past + frames];

        float* const* at (int n, float* (&pointers)[4])
        {
            for (int p = 0; p < 4; ++p)
                pointers[p] = values[p] + past + n;
            return pointers;
        }
    };

    template <int groups>
    static CORVANE_DSP_INLINE void saturate (const float* input, const ToneBlock::Filter& filter,
                                             const Settings& settings, Phases& phases, int n)
    {
        float* at[4];
        singleLanes::interpolateAndSaturate<groups> (input + n, filter, settings.driveGain + n,
                                                     settings.normaliser + n, phases.at (n, at));
    }

    template <int groups>
    static CORVANE_DSP_INLINE void blend (const float* input, const ToneBlock::Filter& filter,
                                          const Settings& settings, Phases& phases, int n, float* out)
    {
        float* at[4];
        __m256 wet[groups];
        singleLanes::decimateEight<groups> (phases.at (n, at), filter, wet);
        for (int g = 0; g < groups; ++g)
            for (int half = 0; half < 2; ++half)
            {
                const int i = n + 8 * g + 4 * half;
                const __m256d w = _mm256_cvtps_pd (half == 0 ? _mm256_castps256_ps128 (wet[g])
                                                             : _mm256_extractf128_ps (wet[g], 1));
                const __m256d dry = _mm256_cvtps_pd (_mm_loadu_ps (input + i));
                const __m256d mixed = _mm256_add_pd (
                    _mm256_mul_pd (_mm256_sub_pd (w, dry), _mm256_loadu_pd (settings.amount + i)), dry);
                _mm_storeu_ps (out + i,
                               _mm256_cvtpd_ps (_mm256_mul_pd (mixed, _mm256_loadu_pd (settings.gain + i))));
            }
    }

    // Not forced inline: the block run around it is compiled for the baseline, and flattened into
    // the wide one.
    static inline void run (ToneBlock::Oversampler& state, float* samples, int count,
                            const ToneBlock::Filter& filter, const Settings& settings, bool dryOnly)
    {
        const int whole = (count + lanes - 1) & ~(lanes - 1);
        // The inputs before this run then its own, padded with silence to whole vectors. The rings
        // hold 32-bit samples and single-precision curve values, so they convert exactly.
        float input[inputs + frames], out[frames];
        Phases phases;
        const double* earlierInputs = state.input.data() + state.inputIndex + 1;
        for (int i = 0; i < inputs; i += 4)
            _mm_storeu_ps (input + i, _mm256_cvtpd_ps (_mm256_loadu_pd (earlierInputs + i)));
        const double* earlier = state.saturated.data() + state.saturatedIndex + 1;
        for (int j = 0; j < past; j += 4)
        {
            const __m256d frame[4] = { _mm256_loadu_pd (earlier + 4 * j),
                                       _mm256_loadu_pd (earlier + 4 * j + 4),
                                       _mm256_loadu_pd (earlier + 4 * j + 8),
                                       _mm256_loadu_pd (earlier + 4 * j + 12) };
            __m256d phase[4];
            lanes::framesOfPhases (frame, phase);
            for (int p = 0; p < 4; ++p)
                _mm_storeu_ps (phases.values[p] + j, _mm256_cvtpd_ps (phase[p]));
        }
        int n = 0;
        for (; n + 8 <= count; n += 8)
        {
            // A value that is not finite fails the comparison and counts as silence.
            const __m256 x = _mm256_loadu_ps (samples + n);
            const __m256 finite =
                _mm256_cmp_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), x),
                               _mm256_set1_ps (std::numeric_limits<float>::max()), _CMP_LE_OQ);
            _mm256_storeu_ps (input + inputs + n, _mm256_and_ps (x, finite));
        }
        for (; n < count; ++n)
            input[inputs + n] = std::isfinite (samples[n]) ? samples[n] : 0.0f;
        std::fill (input + inputs + count, input + inputs + whole, 0.0f);

        for (n = 0; n + 16 <= whole; n += 16)
            saturate<2> (input, filter, settings, phases, n);
        if (n < whole)
            saturate<1> (input, filter, settings, phases, n);
        if (dryOnly)
            std::copy_n (input, count, samples);
        else
        {
            for (n = 0; n + 16 <= whole; n += 16)
                blend<2> (input, filter, settings, phases, n, out);
            if (n < whole)
                blend<1> (input, filter, settings, phases, n, out);
            std::copy_n (out, count, samples);
        }

        // Only the newest inputs and values stay in the rings: the last whole groups of four
        // frames that cover them, read past the run's end where it ends inside one.
        constexpr int kept = (ToneBlock::inputLength + 3) & ~3;
        const int newest = std::min (count, kept), first = count - newest;
        double newestInputs[kept], newestValues[4 * kept];
        for (int i = 0; i < newest; i += 4)
        {
            _mm256_storeu_pd (newestInputs + i, _mm256_cvtps_pd (_mm_loadu_ps (input + inputs + first + i)));
            __m256d phase[4], frame[4];
            for (int p = 0; p < 4; ++p)
                phase[p] = _mm256_cvtps_pd (_mm_loadu_ps (phases.values[p] + past + first + i));
            lanes::framesOfPhases (phase, frame);
            for (int f = 0; f < 4; ++f)
                _mm256_storeu_pd (newestValues + 4 * (i + f), frame[f]);
        }
        state.inputIndex =
            writeRing (state.input, (state.inputIndex + (std::uint64_t) first) % ToneBlock::inputLength,
                       newestInputs, (std::size_t) newest, copyShort);
        state.saturatedIndex =
            writeRing (state.saturated, (state.saturatedIndex + 4 * (std::uint64_t) first) % ToneBlock::taps,
                       newestValues, 4 * (std::size_t) newest, copyShort);
    }
};

/** The halves of runs of steps for callers with their own curve, four frames a vector through the
    folded filters as the lane run takes them: the fourfold values in and out frame by frame. */
struct LaneHalfRun
{
    static constexpr int frames = LaneRun::frames, inputs = LaneRun::inputs, history = LaneRun::history,
                         length = LaneRun::length;

    static CORVANE_DSP_INLINE void interpolations (ToneBlock::Oversampler& state, const double* x, int count,
                                                   const ToneBlock::Filter& filter, double* delayed,
                                                   double* fourValues)
    {
        double input[inputs + frames], tail[16];
        for (int start = 0; start < count; start += frames)
        {
            const int n = std::min (frames, count - start), whole = (n + 3) & ~3;
            std::copy_n (state.input.data() + state.inputIndex + 1, inputs, input);
            for (int i = 0; i < n; ++i)
                input[inputs + i] = std::isfinite (x[start + i]) ? x[start + i] : 0.0;
            std::fill (input + inputs + n, input + inputs + whole, 0.0);
            double* values = fourValues + 4 * start;
            int i = 0;
            for (; i + 8 <= n; i += 8)
                interpolateFrames<2> (input + i, filter, values + 4 * i);
            for (; i + 4 <= n; i += 4)
                interpolateFrames<1> (input + i, filter, values + 4 * i);
            // The last frames' group goes through a spare one, as the run may end inside it.
            if (i < n)
            {
                interpolateFrames<1> (input + i, filter, tail);
                std::copy_n (tail, 4 * (n - i), values + 4 * i);
            }
            std::copy_n (input, n, delayed + start);
            state.inputIndex = writeRing (state.input, state.inputIndex, input + inputs, (std::size_t) n);
        }
    }

    static CORVANE_DSP_INLINE void decimations (ToneBlock::Oversampler& state, const double* fourValues,
                                                int count, const ToneBlock::Filter& filter, double* wet)
    {
        LaneRun::Values values;
        const double silence[4] = {};
        for (int start = 0; start < count; start += frames)
        {
            const int n = std::min (frames, count - start), whole = (n + 3) & ~3;
            // Each value once into the three forms the decimator reads.
            const auto place = [&values] (const double* from, int at)
            {
                const __m256d four = _mm256_loadu_pd (from);
                _mm256_storeu_pd (values.forward + at, four);
                _mm256_storeu_pd (values.backward + length - 4 - at, _mm256_permute4x64_pd (four, 0x1b));
                values.firstPhase[at / 4] = _mm256_cvtsd_f64 (four);
            };
            const double* earlier = state.saturated.data() + state.saturatedIndex + 1;
            for (int t = 0; t < history; t += 4)
                place (earlier + t, t);
            for (int i = 0; i < whole; ++i)
                place (i < n ? fourValues + 4 * (start + i) : silence, history + 4 * i);
            int i = 0;
            for (; i + 4 <= n; i += 4)
                _mm256_storeu_pd (wet + start + i, LaneRun::decimated (values, filter, i));
            if (i < n)
            {
                double last[4];
                _mm256_storeu_pd (last, LaneRun::decimated (values, filter, i));
                std::copy_n (last, n - i, wet + start + i);
            }
            state.saturatedIndex = writeRing (state.saturated, state.saturatedIndex, values.forward + history,
                                              4 * (std::size_t) n);
        }
    }

    /** Groups of four frames' interpolations, each frame's four values together. */
    template <int groups>
    static CORVANE_DSP_INLINE void interpolateFrames (const double* input, const ToneBlock::Filter& filter,
                                                      double* values)
    {
        __m256d phases[4][groups];
        lanes::interpolateFour<groups> (input, filter, phases);
        for (int g = 0; g < groups; ++g)
        {
            const __m256d ofGroup[4] = { phases[0][g], phases[1][g], phases[2][g], phases[3][g] };
            __m256d frame[4];
            lanes::framesOfPhases (ofGroup, frame);
            for (int f = 0; f < 4; ++f)
                _mm256_storeu_pd (values + 4 * (4 * g + f), frame[f]);
        }
    }
};
CORVANE_DSP_END_AVX2_FMA
#endif

/** The baseline's halves of runs of steps for callers with their own curve, over plain arrays that
    continue the rings as the block run's do; each value is computed as a step's halves compute it. */
template <Width width>
struct HalfRun
{
    static constexpr int frames = ChannelRun<width>::frames;
    static constexpr int inputs = ChannelRun<width>::inputs, history = ChannelRun<width>::history;

    static CORVANE_DSP_INLINE void interpolations (ToneBlock::Oversampler& state, const double* x, int count,
                                                   const ToneBlock::Filter& filter, double* delayed,
                                                   double* fourValues)
    {
        double input[inputs + frames];
        for (int start = 0; start < count; start += frames)
        {
            const int n = std::min (frames, count - start);
            std::copy_n (state.input.data() + state.inputIndex + 1, inputs, input);
            for (int i = 0; i < n; ++i)
                input[inputs + i] = std::isfinite (x[start + i]) ? x[start + i] : 0.0;
            for (int i = 0; i < n; ++i)
            {
                delayed[start + i] = input[i];
                interpolatePhasesOf<width> (input + i, filter, fourValues + 4 * (start + i));
            }
            state.inputIndex = writeRing (state.input, state.inputIndex, input + inputs, (std::size_t) n);
        }
    }

    static CORVANE_DSP_INLINE void decimations (ToneBlock::Oversampler& state, const double* fourValues,
                                                int count, const ToneBlock::Filter& filter, double* wet)
    {
        double saturated[history + 4 * frames];
        for (int start = 0; start < count; start += frames)
        {
            const int n = std::min (frames, count - start);
            std::copy_n (state.saturated.data() + state.saturatedIndex + 1, history, saturated);
            std::copy_n (fourValues + 4 * start, 4 * n, saturated + history);
            int i = 0;
            for (; i + 1 < n; i += 2)
                decimateTwo (saturated + 4 * i, filter, wet + start + i);
            if (i < n)
                wet[start + i] = decimate<width> (saturated + 4 * i, filter);
            state.saturatedIndex =
                writeRing (state.saturated, state.saturatedIndex, saturated + history, 4 * (std::size_t) n);
        }
    }
};
} // namespace

struct ToneBlockRun
{
    template <typename Run>
    static CORVANE_DSP_INLINE void frames (ToneBlock& block, float* left, float* right, int count,
                                           bool dryOnly)
    {
        typename Run::Settings settings;
        for (int start = 0; start < count; start += Run::frames)
        {
            const int n = std::min (Run::frames, count - start);
            block.glide (n, settings.driveGain, settings.normaliser, settings.amount, settings.gain);
            // Lanes past the run's end take its last settings, so they stay finite.
            for (int i = n; i < ((n + Run::lanes - 1) & ~(Run::lanes - 1)); ++i)
            {
                settings.driveGain[i] = settings.driveGain[n - 1];
                settings.normaliser[i] = settings.normaliser[n - 1];
                settings.amount[i] = settings.amount[n - 1];
                settings.gain[i] = settings.gain[n - 1];
            }
            Run::run (block.leftChannel, left + start, n, block.lowPass, settings, dryOnly);
            if (right != nullptr)
                Run::run (block.rightChannel, right + start, n, block.lowPass, settings, dryOnly);
        }
    }

    static void baseline (ToneBlock& block, float* left, float* right, int count, bool dryOnly)
    {
        frames<ChannelRun<Width::baseline>> (block, left, right, count, dryOnly);
    }

#if CORVANE_DSP_WIDE
    static void wide (ToneBlock& block, float* left, float* right, int count, bool dryOnly);
#endif
};

#if CORVANE_DSP_WIDE
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2_FMA void
ToneBlockRun::wide (ToneBlock& block, float* left, float* right, int count, bool dryOnly)
{
    frames<SingleLaneRun> (block, left, right, count, dryOnly);
}
#endif

ToneBlock::Oversampler::Output ToneBlock::Oversampler::step (double x, const Filter& filter, double driveGain,
                                                             double tanhNormaliser)
{
    return stepChannel<Width::baseline> (*this, x, filter, driveGain, tanhNormaliser);
}

double ToneBlock::Oversampler::interpolate (double x, const Filter& filter, double* fourValues)
{
    const ChannelStep step (*this, x);
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        interpolatePhasesOf<Width::wide> (step.oldestFirst, filter, fourValues);
        return step.dry;
    }
#endif
    interpolatePhases (step.oldestFirst, filter, fourValues);
    return step.dry;
}

#if CORVANE_DSP_WIDE
CORVANE_DSP_TARGET_AVX2_FMA static double
decimateWide (ToneBlock::Oversampler& state, const double* fourValues, const ToneBlock::Filter& filter)
{
    return ChannelStep::storeAndDecimate<Width::wide> (state, fourValues, filter);
}
#endif

double ToneBlock::Oversampler::decimate (const double* fourValues, const Filter& filter)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
        return decimateWide (*this, fourValues, filter);
#endif
    return ChannelStep::storeAndDecimate<Width::baseline> (*this, fourValues, filter);
}

#if CORVANE_DSP_WIDE
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2_FMA static void
interpolateRunWide (ToneBlock::Oversampler& state, const double* x, int count,
                    const ToneBlock::Filter& filter, double* delayed, double* fourValues)
{
    LaneHalfRun::interpolations (state, x, count, filter, delayed, fourValues);
}

__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2_FMA static void
decimateRunWide (ToneBlock::Oversampler& state, const double* fourValues, int count,
                 const ToneBlock::Filter& filter, double* wet)
{
    LaneHalfRun::decimations (state, fourValues, count, filter, wet);
}
#endif

void ToneBlock::Oversampler::interpolateRun (const double* x, int count, const Filter& filter,
                                             double* delayed, double* fourValues)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        interpolateRunWide (*this, x, count, filter, delayed, fourValues);
        return;
    }
#endif
    HalfRun<Width::baseline>::interpolations (*this, x, count, filter, delayed, fourValues);
}

void ToneBlock::Oversampler::decimateRun (const double* fourValues, int count, const Filter& filter,
                                          double* wet)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        decimateRunWide (*this, fourValues, count, filter, wet);
        return;
    }
#endif
    HalfRun<Width::baseline>::decimations (*this, fourValues, count, filter, wet);
}

void ToneBlock::Oversampler::saturate (double* values, double driveGain, double tanhNormaliser)
{
    saturateFour (values, driveGain, tanhNormaliser);
}

void ToneBlock::Oversampler::clear()
{
    input.fill (0.0);
    saturated.fill (0.0);
    inputIndex = 0;
    saturatedIndex = 0;
}

void ToneBlock::processOversampled (float* left, float* right, int count, bool dryOnly)
{
    if (left == nullptr || count <= 0)
        return;
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2Fma())
    {
        ToneBlockRun::wide (*this, left, right, count, dryOnly);
        return;
    }
#endif
    ToneBlockRun::baseline (*this, left, right, count, dryOnly);
}
} // namespace corvane::dsp
