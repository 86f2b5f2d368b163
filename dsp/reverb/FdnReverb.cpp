#include "dsp/reverb/FdnReverb.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/biquad/BiquadCascade.h"
#include "dsp/modulation/GlideRun.h"

#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace corvane::dsp
{
namespace
{
constexpr double baseLengthsMs[FdnReverb::lineCount] = { 29.7, 37.1, 41.1, 43.7, 53.1, 61.7, 71.3, 79.7 };
constexpr double leftPattern[FdnReverb::lineCount] = { 1, 1, 1, 1, -1, -1, -1, -1 };
constexpr double rightPattern[FdnReverb::lineCount] = { 1, -1, 1, -1, 1, -1, 1, -1 };
constexpr double allPassMs[4] = { 3.1, 4.7, 3.7, 5.3 };
constexpr double pi = 3.14159265358979323846;
constexpr double longDecaySeconds = 60.0;
constexpr double longDecayInputLevel = 0.64;

/** A line as the frame loop holds it, read at one distance behind its writer. In locals, no store
    into a line can be taken for a change of the network's other state, which the compiler would
    otherwise read back from memory after every sample written. */
struct Ring
{
    double* data;
    std::size_t size, write, back;

    /** Where a stretch of frames that wraps neither the writer nor the reader writes and reads,
        a frame's own index into both. */
    struct Straight
    {
        double* to;
        const double* from;
    };

    /** The ring from its writer on as a Straight, read after each frame's write when `writeFirst`;
        returns how many frames it holds for (at least one). */
    std::size_t straight (Straight& line, bool writeFirst) const
    {
        const auto reader = writeFirst ? (write + 1 == size ? 0 : write + 1) : write;
        const auto read = reader >= back ? reader - back : reader + size - back;
        line = { data + write, data + read };
        return std::min (size - write, size - read);
    }
    void advance (std::size_t frames) { write = write + frames == size ? 0 : write + frames; }
};

Ring ringOf (std::vector<double>& data, std::size_t write, std::size_t delay)
{
    const auto size = data.size();
    return { data.data(), size, write, delay < size ? delay : delay % size };
}

using Lines = std::array<double, FdnReverb::lineCount>;
const double inverseRoot8 = 1.0 / std::sqrt (8.0);

/** The lines' damping filters and gains, and the input they are fed, two lines to a pair, each lane
    rounded as its line alone would be: the SSE2 (or plain) form. */
struct PairLanes
{
    using Pair = biquadcascade::Pair;
    static constexpr std::size_t count = FdnReverb::lineCount / 2;
    std::array<Pair, count> state, gains, lefts, rights;

    static CORVANE_DSP_INLINE Pair both (double value) { return biquadcascade::pair (value, value); }
    static CORVANE_DSP_INLINE Pair at (const double* from) { return biquadcascade::pair (from[0], from[1]); }
    // Either form of Pair holds its lanes in order, so one store writes both.
    static CORVANE_DSP_INLINE void store (double* to, Pair value) { std::memcpy (to, &value, sizeof value); }

    CORVANE_DSP_INLINE PairLanes (const Lines& filters, const Lines& lineGains)
    {
        for (std::size_t p = 0; p < count; ++p)
        {
            state[p] = at (filters.data() + 2 * p);
            gains[p] = at (lineGains.data() + 2 * p);
            lefts[p] = at (leftPattern + 2 * p);
            rights[p] = at (rightPattern + 2 * p);
        }
    }

    /** The lines read, damped and scaled; ramping the gains towards 1 unless `still`. */
    CORVANE_DSP_INLINE void damp (const Lines& read, double damping, double ramp, bool still, double* damped)
    {
        const Pair dampingPair = both (damping), rampPair = both (ramp), one = both (1.0);
        for (std::size_t p = 0; p < count; ++p)
        {
            state[p] = state[p] + (at (read.data() + 2 * p) - state[p]) * dampingPair;
            store (damped + 2 * p, (still ? gains[p] : gains[p] + (one - gains[p]) * rampPair) * state[p]);
        }
    }

    /** The damped values less a quarter of their sum, with the diffused input, into a row. */
    CORVANE_DSP_INLINE void feed (const double* damped, double quarter, double diffusedLeft,
                                  double diffusedRight, double inputGain, double* row) const
    {
        const Pair quarterPair = both (quarter), gainPair = both (inputGain), scale = both (inverseRoot8);
        const Pair leftIn = both (diffusedLeft), rightIn = both (diffusedRight);
        for (std::size_t p = 0; p < count; ++p)
            store (row + 2 * p, at (damped + 2 * p) - quarterPair +
                                    (lefts[p] * leftIn + rights[p] * rightIn) * scale * gainPair);
    }

    CORVANE_DSP_INLINE void save (Lines& filters) const
    {
        for (std::size_t p = 0; p < count; ++p)
            store (filters.data() + 2 * p, state[p]);
    }
};

#if CORVANE_DSP_WIDE
/** PairLanes four lines to a vector, for the loop built for AVX2 only: in the baseline build these
    vectors are split into halves that spill. */
struct QuadLanes
{
    using Quad = double __attribute__ ((vector_size (4 * sizeof (double))));
    static constexpr std::size_t count = FdnReverb::lineCount / 4;
    std::array<Quad, count> state, gains, lefts, rights;

    // By reference: a 32-byte vector passed by value would take a different ABI in each build.
    // Through a packed wrapper, which any address may hold: a copy goes through the stack in halves,
    // and the whole load after them waits for both.
    struct __attribute__ ((packed, may_alias)) UnalignedQuad
    {
        Quad value;
    };
    static CORVANE_DSP_INLINE void load (Quad& to, const double* from)
    {
        to = reinterpret_cast<const UnalignedQuad*> (from)->value;
    }
    static CORVANE_DSP_INLINE void store (double* to, const Quad& value)
    {
        reinterpret_cast<UnalignedQuad*> (to)->value = value;
    }

    CORVANE_DSP_INLINE QuadLanes (const Lines& filters, const Lines& lineGains)
    {
        for (std::size_t q = 0; q < count; ++q)
        {
            load (state[q], filters.data() + 4 * q);
            load (gains[q], lineGains.data() + 4 * q);
            load (lefts[q], leftPattern + 4 * q);
            load (rights[q], rightPattern + 4 * q);
        }
    }

    // A scalar beside a vector stands for it in every lane.
    CORVANE_DSP_INLINE void damp (const Lines& read, double damping, double ramp, bool still, double* damped)
    {
        for (std::size_t q = 0; q < count; ++q)
        {
            Quad lines;
            load (lines, read.data() + 4 * q);
            state[q] = state[q] + (lines - state[q]) * damping;
            store (damped + 4 * q, (still ? gains[q] : gains[q] + (1.0 - gains[q]) * ramp) * state[q]);
        }
    }

    CORVANE_DSP_INLINE void feed (const double* damped, double quarter, double diffusedLeft,
                                  double diffusedRight, double inputGain, double* row) const
    {
        for (std::size_t q = 0; q < count; ++q)
        {
            Quad lines;
            load (lines, damped + 4 * q);
            store (row + 4 * q,
                   lines - quarter +
                       (lefts[q] * diffusedLeft + rights[q] * diffusedRight) * inverseRoot8 * inputGain);
        }
    }

    CORVANE_DSP_INLINE void save (Lines& filters) const
    {
        for (std::size_t q = 0; q < count; ++q)
            store (filters.data() + 4 * q, state[q]);
    }
};
#endif

/** Lanes whose runs without a run hook leave each frame as it enters (see Network::frames). */
#if CORVANE_DSP_WIDE
template <typename Lanes>
constexpr bool leavesAsItEnters = std::is_same_v<Lanes, QuadLanes>;
#else
template <typename Lanes>
constexpr bool leavesAsItEnters = false;
#endif

CORVANE_DSP_INLINE double allPass (const Ring::Straight& line, std::size_t i, double input, double gain)
{
    const double delayed = line.from[i];
    const double output = delayed - gain * input;
    line.to[i] = input + gain * output;
    return output;
}

#if CORVANE_DSP_WIDE
/** allPass for four frames: all four read before any is written. */
CORVANE_DSP_TARGET_AVX2 CORVANE_DSP_INLINE __m256d allPassFour (const Ring::Straight& line, std::size_t k,
                                                                __m256d input, __m256d gain)
{
    const __m256d output = _mm256_sub_pd (_mm256_loadu_pd (line.from + k), _mm256_mul_pd (gain, input));
    _mm256_storeu_pd (line.to + k, _mm256_add_pd (input, _mm256_mul_pd (gain, output)));
    return output;
}

/** The first frames, four at a time, of a stretch through the pre-delay and both diffusers, as the
    frame loop takes them: a pre-delay's four are written before they are read (it may be 0) unless
    it reads ahead, a diffuser's read before they are written (its reads run one slot ahead of its
    writes). Returns the frames done; the rest go one at a time. */
template <typename Sample>
CORVANE_DSP_TARGET_AVX2 std::size_t
takeFourAtATime (const Sample* in, const Ring::Straight& d, const Ring::Straight& a, const Ring::Straight& b,
                 double gain, double* dry, double* diffused, std::size_t frames)
{
    const __m256d g = _mm256_set1_pd (gain),
                  infinity = _mm256_set1_pd (std::numeric_limits<double>::infinity());
    const __m256d sign = _mm256_set1_pd (-0.0);
    const bool readsAhead = d.from > d.to;
    std::size_t k = 0;
    for (; k + 4 <= frames; k += 4)
    {
        __m256d x;
        if constexpr (std::is_same_v<Sample, float>)
            x = _mm256_cvtps_pd (_mm_loadu_ps (in + k));
        else
            x = _mm256_loadu_pd (in + k);
        // Infinities and NaNs are not below infinity in size: they become 0.
        const __m256d finite = _mm256_cmp_pd (_mm256_andnot_pd (sign, x), infinity, _CMP_LT_OQ);
        const __m256d value = _mm256_and_pd (x, finite);
        _mm256_storeu_pd (dry + k, value);
        // A pre-delay as long as its ring reads the slot after the one it writes.
        __m256d delayed;
        if (readsAhead)
        {
            delayed = _mm256_loadu_pd (d.from + k);
            _mm256_storeu_pd (d.to + k, value);
        }
        else
        {
            _mm256_storeu_pd (d.to + k, value);
            delayed = _mm256_loadu_pd (d.from + k);
        }
        _mm256_storeu_pd (diffused + k, allPassFour (b, k, allPassFour (a, k, delayed, g), g));
    }
    return k;
}
#endif
} // namespace

void FdnReverb::Line::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    write = 0;
}

void FdnReverb::prepare (double sampleRate)
{
    rate = dynamics::sanitiseSampleRate (sampleRate);
    const auto preDelayStorage = (std::size_t) std::ceil (0.25 * rate) + 1;
    for (auto& line : preDelayLines)
        line.data.assign (preDelayStorage, 0.0);
    for (std::size_t i = 0; i < allPasses.size(); ++i)
        allPasses[i].data.assign ((std::size_t) std::max (1.0, std::round (allPassMs[i] * rate / 1000.0)) + 1,
                                  0.0);
    const auto lineStorage = (std::size_t) std::ceil (0.17 * rate) + 1;
    lines.data.assign (lineStorage * lineCount, 0.0);
    smoothing = 1.0 - std::exp (-1.0 / (0.02 * rate));
    freezeStep = 1.0 / (rate * 0.02);
    prepared = true;
    setParameters (current);
    reset();
}

void FdnReverb::setParameters (const Settings& settings)
{
    current.decay = dynamics::sanitised (settings.decay, 2.0, { 0.1, 8.0 });
    current.size = dynamics::sanitised (settings.size, 1.0, { 0.5, 2.0 });
    current.damping = dynamics::sanitised (settings.damping, 6000.0, { 1000.0, 20000.0 });
    current.preDelayMs = dynamics::sanitised (settings.preDelayMs, 20.0, { 0.0, 250.0 });
    current.mix = dynamics::sanitised (settings.mix, 0.3, { 0.0, 1.0 });
    current.width = dynamics::sanitised (settings.width, 1.0, { 0.0, 2.0 });
    current.diffusion = dynamics::sanitised (settings.diffusion, 1.0, { 0.0, 1.2 });
    current.dryOnly = settings.dryOnly;
    current.freeze = settings.freeze;
    current.longDecay = settings.longDecay;

    damping = 1.0 - std::exp (-2.0 * pi * std::min (0.45 * rate, current.damping) / rate);
    preDelay = (int) std::round (rate * current.preDelayMs * 0.001);
    const double decay = current.longDecay ? longDecaySeconds : current.decay;
    for (int j = 0; j < lineCount; ++j)
    {
        lengths[(std::size_t) j] =
            (int) std::max (1.0, std::round (baseLengthsMs[j] * current.size * rate * 0.001));
        gains[(std::size_t) j] = std::pow (0.001, lengths[(std::size_t) j] / (rate * decay));
    }
    // Where a frame reads each line, counted from the slot it writes in the first line: nearer when
    // the slot lies a line's length or more into the line, otherwise from its far end.
    const auto rowCount = lines.data.size() / lineCount;
    for (std::size_t j = 0; j < lineCount && rowCount > 0; ++j)
    {
        const auto delay = (std::size_t) lengths[j];
        backs[j] = delay < rowCount ? delay : delay % rowCount;
        nearReads[j] = (std::ptrdiff_t) (j * rowCount) - (std::ptrdiff_t) backs[j];
        farReads[j] = nearReads[j] + (std::ptrdiff_t) rowCount;
    }
}

void FdnReverb::setOutputHook (OutputHook hook, void* context)
{
    outputHook = hook;
    outputContext = context;
}

double FdnReverb::tailLengthSeconds() const
{
    if (current.freeze)
        return std::numeric_limits<double>::infinity();
    return current.preDelayMs / 1000.0 + 4.0 * (current.longDecay ? longDecaySeconds : current.decay) + 0.5;
}

void FdnReverb::reset()
{
    for (auto& line : preDelayLines)
        line.clear();
    for (auto& line : allPasses)
        line.clear();
    lines.clear();
    filters.fill (0.0);
    mix = current.mix;
    width = current.width;
    freezeRamp = current.freeze ? 1.0 : 0.0;
    inputLevel = current.longDecay ? longDecayInputLevel : 1.0;
}

void FdnReverb::process (double* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                         void* feedbackContext)
{
    processBlock (channels, channelCount, count, feedbackHook, feedbackContext);
}

void FdnReverb::process (float* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                         void* feedbackContext)
{
    processBlock (channels, channelCount, count, feedbackHook, feedbackContext);
}

/** One block's network in locals (see Ring), taken from the reverb at the block's start and put
    back by finish. A chunk of frames first takes its input through the pre-delays and diffusers,
    which no line feeds, a channel at a time; then each frame enters (lines read, damped line
    values), and leaves (lines written, output formed); between the two a hook may change the line
    values. The lines' filters and gains are held apart, as PairLanes or QuadLanes. */
struct FdnReverb::Network
{
    /** A chunk's input side, left and right of a frame side by side. */
    struct Inputs
    {
        /** Each side's frames in a row. */
        alignas (32) std::array<std::array<double, maxRunFrames>, 2> dry, diffused;
    };

    /** What a frame carries from entering to leaving. */
    struct Frame
    {
        double wetLeft, wetRight, inputGain;
    };

    FdnReverb& reverb;
    std::array<Ring, 2> pre;
    std::array<Ring, 4> diffusers {};
    double* rows;
    std::size_t rowCount, row; ///< the row the next frame to leave writes
    const std::array<std::size_t, lineCount>& backs;
    const std::array<std::ptrdiff_t, lineCount>&nearReads, &farReads;
    Settings s;
    double mixNow, widthNow, ramp, level;
    double smooth, step, dampingBase, levelTarget, diffusionGain;
    OutputHook hook;
    void* hookContext;

    // A pre-delay of 0 must pass the input through, so each frame writes before it reads.
    explicit CORVANE_DSP_INLINE Network (FdnReverb& r)
        : reverb (r)
        , pre { ringOf (r.preDelayLines[0].data, r.preDelayLines[0].write, (std::size_t) r.preDelay + 1),
                ringOf (r.preDelayLines[1].data, r.preDelayLines[1].write, (std::size_t) r.preDelay + 1) }
        , rows (r.lines.data.data())
        , rowCount (r.lines.data.size() / lineCount)
        , row (r.lines.write)
        , backs (r.backs)
        , nearReads (r.nearReads)
        , farReads (r.farReads)
        , s (r.current)
        , mixNow (r.mix)
        , widthNow (r.width)
        , ramp (r.freezeRamp)
        , level (r.inputLevel)
        , smooth (r.smoothing)
        , step (r.freezeStep)
        , dampingBase (r.damping)
        , levelTarget (r.current.longDecay ? longDecayInputLevel : 1.0)
        , diffusionGain (0.65 * r.current.diffusion)
        , hook (r.outputHook)
        , hookContext (r.outputContext)
    {
        for (std::size_t i = 0; i < diffusers.size(); ++i)
            diffusers[i] = ringOf (r.allPasses[i].data, r.allPasses[i].write, r.allPasses[i].data.size() - 1);
    }

    /** Frames a run may hold with none of its lines read after the run has written them. */
    CORVANE_DSP_INLINE int longestRun() const
    {
        const auto shortest = *std::min_element (backs.begin(), backs.end());
        return (int) std::min ((std::size_t) maxRunFrames, std::max ((std::size_t) 1, shortest));
    }

    /** Frames start.. of a chunk of at most maxRunFrames through one side's pre-delay and both its
        diffusers; a mono block's right side takes the left input. */
    template <bool wide, typename Sample>
    CORVANE_DSP_INLINE void takeInputs (const Sample* input, std::size_t side, int start, int count,
                                        Inputs& inputs)
    {
        auto& delay = pre[side];
        auto& early = diffusers[2 * side];
        auto& late = diffusers[2 * side + 1];
        const double gain = diffusionGain;
        double* const dry = inputs.dry[side].data();
        double* const diffused = inputs.diffused[side].data();
        for (std::size_t i = 0, end = (std::size_t) count; i < end;)
        {
            Ring::Straight d, a, b;
            const auto frames = std::min (
                { end - i, delay.straight (d, true), early.straight (a, false), late.straight (b, false) });
            const Sample* const in = input + start + (std::ptrdiff_t) i;
            std::size_t k = 0;
#if CORVANE_DSP_WIDE
            if constexpr (wide)
                k = takeFourAtATime (in, d, a, b, gain, dry + i, diffused + i, frames);
#endif
            for (; k < frames; ++k)
            {
                const double x = in[k];
                const double value = std::isfinite (x) ? x : 0.0;
                dry[i + k] = value;
                d.to[k] = value;
                diffused[i + k] = allPass (b, k, allPass (a, k, d.from[k], gain), gain);
            }
            delay.advance (frames);
            early.advance (frames);
            late.advance (frames);
            i += frames;
        }
    }

    template <bool wide, typename Sample>
    CORVANE_DSP_INLINE void takeInputs (const Sample* left, const Sample* right, int start, int count,
                                        Inputs& inputs)
    {
        takeInputs<wide> (left, 0, start, count, inputs);
        takeInputs<wide> (right != nullptr ? right : left, 1, start, count, inputs);
    }

    /** A stretch of frames from the row written at `at` with no line wrapping in it: where each line
        is read counted from the row written. */
    struct Stretch
    {
        const double* written;
        std::array<std::ptrdiff_t, lineCount> offsets;
        std::size_t frames;
        /** Not freezing with the ramp at 0, where it stays: damping and line gains are as set. */
        bool still;
    };

    // The wraps are worked out once a stretch, not once a line and frame.
    CORVANE_DSP_INLINE void stretchFrom (std::size_t at, Stretch& stretch) const
    {
        std::size_t span = rowCount - at;
        stretch.written = rows + at;
        for (std::size_t j = 0; j < lineCount; ++j)
        {
            if (at >= backs[j])
                stretch.offsets[j] = nearReads[j];
            else
            {
                stretch.offsets[j] = farReads[j];
                span = std::min (span, backs[j] - at);
            }
        }
        stretch.frames = span;
        stretch.still = !s.freeze && ramp == 0.0;
    }

    /** The stretch's frame i: its lines read and damped. */
    template <typename Lanes>
    CORVANE_DSP_INLINE Frame enter (Lanes& lanes, const Stretch& stretch, std::size_t i,
                                    std::array<double, lineCount>& damped)
    {
        const bool still = stretch.still;
        ramp = still ? 0.0 : s.freeze ? std::min (1.0, ramp + step) : std::max (0.0, ramp - step);
        level += (levelTarget - level) * smooth;

        // Freezing opens the damping and moves every line gain to 1: the Householder matrix is
        // orthogonal, so the network then neither loses nor gains energy.
        const double dampingNow = still ? dampingBase : dampingBase + (1.0 - dampingBase) * ramp;
        const double* const written = stretch.written + i;
        std::array<double, lineCount> read;
        for (std::size_t j = 0; j < lineCount; ++j)
            read[j] = written[stretch.offsets[j]];
        double wetLeft = 0.0, wetRight = 0.0;
        for (std::size_t j = 0; j < lineCount; ++j)
        {
            wetLeft += leftPattern[j] * read[j];
            wetRight += rightPattern[j] * read[j];
        }
        wetLeft *= inverseRoot8;
        wetRight *= inverseRoot8;

        lanes.damp (read, dampingNow, ramp, still, damped.data());
        return { wetLeft, wetRight, still ? level : (1.0 - ramp) * level };
    }

    /** Frame n out, the chunk's frame i; `hooked` when the output hook is set. */
    template <bool hooked, typename Lanes, typename Sample>
    CORVANE_DSP_INLINE void leave (const Lanes& lanes, const Frame& f, const Inputs& inputs, std::size_t i,
                                   const std::array<double, lineCount>& damped, Sample* left, Sample* right,
                                   int n)
    {
        mixNow += (s.mix - mixNow) * smooth;
        widthNow += (s.width - widthNow) * smooth;

        double sum = 0.0;
        for (const double value : damped)
            sum += value;
        const double diffusedLeft = inputs.diffused[0][i], diffusedRight = inputs.diffused[1][i];

        double fed[lineCount];
        lanes.feed (damped.data(), sum / 4.0, diffusedLeft, diffusedRight, f.inputGain, fed);
        for (std::size_t j = 0; j < lineCount; ++j)
            rows[j * rowCount + row] = fed[j];
        row = row + 1 == rowCount ? 0 : row + 1;

        const double mid = (f.wetLeft + f.wetRight) / 2.0;
        const double side = right == nullptr ? 0.0 : (f.wetLeft - f.wetRight) / 2.0 * widthNow;
        // Unhooked, the frame never leaves the registers.
        OutputFrame frame { inputs.dry[0][i], inputs.dry[1][i], mid + side, mid - side };
        if constexpr (hooked)
            hook (hookContext, frame);

        // Dry only is a mix of 0, taken straight so that not even a hook's non-finite wet can leak.
        if (s.dryOnly)
        {
            left[n] = (Sample) frame.dryLeft;
            if (right != nullptr)
                right[n] = (Sample) frame.dryRight;
            return;
        }
        left[n] = (Sample) (frame.wetLeft * mixNow + frame.dryLeft * (1.0 - mixNow));
        if (right != nullptr)
            right[n] = (Sample) (frame.wetRight * mixNow + frame.dryRight * (1.0 - mixNow));
    }

#if CORVANE_DSP_WIDE
// GCC 12 takes the lanes of vectors built element by element for possibly uninitialised.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    /** Frames k.. of a still stretch, the chunk's i.., a multiple of four of them: what enter and
        leave do for each, a step at a time over all of them, lines side by side where a frame's
        lines meet only their own, frames side by side where a sum runs across lines, every sum in
        the same order. A line's four frames lie side by side in its storage: one load reads them
        and one store writes them. */
    template <bool hooked, typename Sample>
    CORVANE_DSP_INLINE void stillRun (QuadLanes& lanes, const Stretch& stretch, std::size_t k, std::size_t i,
                                      std::size_t count, const Inputs& inputs, Sample* left, Sample* right,
                                      int n)
    {
        using Quad = QuadLanes::Quad;
        alignas (32) std::array<double, maxRunFrames> levels, mixes, widths, wetLeft, wetRight;
        glideInto (level, levelTarget, smooth, levels.data(), count);
        glideInto (mixNow, s.mix, smooth, mixes.data(), count);
        glideInto (widthNow, s.width, smooth, widths.data(), count);

        // Four vectors of four turned over: a vector of each line over four frames becomes one of
        // each frame's four lines, and back.
        const auto turn = [] (const Quad& r0, const Quad& r1, const Quad& r2, const Quad& r3, Quad* turned)
                              CORVANE_DSP_ALWAYS_INLINE
        {
            const Quad a = __builtin_shufflevector (r0, r1, 0, 4, 2, 6);
            const Quad b = __builtin_shufflevector (r0, r1, 1, 5, 3, 7);
            const Quad c = __builtin_shufflevector (r2, r3, 0, 4, 2, 6);
            const Quad d = __builtin_shufflevector (r2, r3, 1, 5, 3, 7);
            turned[0] = __builtin_shufflevector (a, c, 0, 1, 4, 5);
            turned[1] = __builtin_shufflevector (b, d, 0, 1, 4, 5);
            turned[2] = __builtin_shufflevector (a, c, 2, 3, 6, 7);
            turned[3] = __builtin_shufflevector (b, d, 2, 3, 6, 7);
        };

        // Four frames at a time: each line over them summed into the wet pair as read and turned
        // into each frame's lines 0-3 and 4-7 for the filters, whose chain the next four frames'
        // reads and the last four's writes overlap; then turned back, summed, and written with the
        // diffused input. A stretch wraps no line, so the run writes straight on from its row.
        const auto& o = stretch.offsets;
        double* const to = rows + row;
        // The filters in registers: through memory, their chain would wait on a store every frame.
        Quad low = lanes.state[0], high = lanes.state[1];
        const Quad gainLow = lanes.gains[0], gainHigh = lanes.gains[1];
        for (std::size_t f = 0; f < count; f += 4)
        {
            const double* const written = stretch.written + k + f;
            Quad columns[lineCount];
            for (std::size_t j = 0; j < lineCount; ++j)
                QuadLanes::load (columns[j], written + o[j]);
            Quad l {}, r {};
            for (std::size_t j = 0; j < lineCount; ++j)
            {
                l = leftPattern[j] > 0.0 ? l + columns[j] : l - columns[j];
                r = rightPattern[j] > 0.0 ? r + columns[j] : r - columns[j];
            }
            QuadLanes::store (wetLeft.data() + f, l * inverseRoot8);
            QuadLanes::store (wetRight.data() + f, r * inverseRoot8);

            Quad lows[4], highs[4];
            turn (columns[0], columns[1], columns[2], columns[3], lows);
            turn (columns[4], columns[5], columns[6], columns[7], highs);
            for (std::size_t g = 0; g < 4; ++g)
            {
                low = low + (lows[g] - low) * dampingBase;
                high = high + (highs[g] - high) * dampingBase;
                lows[g] = gainLow * low;
                highs[g] = gainHigh * high;
            }

            Quad values[lineCount];
            turn (lows[0], lows[1], lows[2], lows[3], values);
            turn (highs[0], highs[1], highs[2], highs[3], values + 4);
            Quad sum {};
            for (std::size_t j = 0; j < lineCount; ++j)
                sum += values[j];
            const Quad quarter = sum / 4.0;
            Quad diffusedLeft, diffusedRight, levelNow;
            QuadLanes::load (diffusedLeft, inputs.diffused[0].data() + i + f);
            QuadLanes::load (diffusedRight, inputs.diffused[1].data() + i + f);
            QuadLanes::load (levelNow, levels.data() + f);
            for (std::size_t j = 0; j < lineCount; ++j)
                QuadLanes::store (to + j * rowCount + f,
                                  values[j] - quarter +
                                      (leftPattern[j] * diffusedLeft + rightPattern[j] * diffusedRight) *
                                          inverseRoot8 * levelNow);
        }
        lanes.state[0] = low;
        lanes.state[1] = high;
        row += count;
        row = row == rowCount ? 0 : row;

        for (std::size_t f = 0; f < count; ++f)
        {
            const double mid = (wetLeft[f] + wetRight[f]) / 2.0;
            const double side = right == nullptr ? 0.0 : (wetLeft[f] - wetRight[f]) / 2.0 * widths[f];
            OutputFrame frame { inputs.dry[0][i + f], inputs.dry[1][i + f], mid + side, mid - side };
            if constexpr (hooked)
                hook (hookContext, frame);
            const int at = n + (int) f;
            if (s.dryOnly)
            {
                left[at] = (Sample) frame.dryLeft;
                if (right != nullptr)
                    right[at] = (Sample) frame.dryRight;
                continue;
            }
            left[at] = (Sample) (frame.wetLeft * mixes[f] + frame.dryLeft * (1.0 - mixes[f]));
            if (right != nullptr)
                right[at] = (Sample) (frame.wetRight * mixes[f] + frame.dryRight * (1.0 - mixes[f]));
        }
    }
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

    template <typename Lanes>
    CORVANE_DSP_INLINE void finish (const Lanes& lanes)
    {
        reverb.preDelayLines[0].write = pre[0].write;
        reverb.preDelayLines[1].write = pre[1].write;
        for (std::size_t i = 0; i < diffusers.size(); ++i)
            reverb.allPasses[i].write = diffusers[i].write;
        reverb.lines.write = row;
        lanes.save (reverb.filters);
        reverb.mix = mixNow;
        reverb.width = widthNow;
        reverb.freezeRamp = ramp;
        reverb.inputLevel = level;
    }

    /** A block, written once for both instruction sets: a frame at a time with the sample hook, or
        `byRuns` with the run hook; `hooked` when the output hook is set. */
    template <typename Lanes, bool byRuns, bool hooked, typename Sample>
    static CORVANE_DSP_INLINE void frames (FdnReverb& reverb, Sample* left, Sample* right, int count,
                                           FeedbackHook sampleHook, RunFeedbackHook runHook, void* context)
    {
        Network network (reverb);
        Lanes lanes (reverb.filters, reverb.gains);
        Inputs inputs;
        std::array<std::array<double, lineCount>, maxRunFrames> damped;
        std::array<Frame, maxRunFrames> entered;
        const int longest = byRuns ? network.longestRun() : maxRunFrames;
        for (int start = 0; start < count;)
        {
            const int chunk = std::min (longest, count - start);
            network.takeInputs<leavesAsItEnters<Lanes>> (left, right, start, chunk, inputs);
            std::size_t at = network.row;
            for (std::size_t i = 0; i < (std::size_t) chunk;)
            {
                Stretch stretch;
                network.stretchFrom (at, stretch);
                const auto length = std::min (stretch.frames, (std::size_t) chunk - i);
                std::size_t k = 0;
#if CORVANE_DSP_WIDE
                // Without a run hook each frame leaves as it enters, a still stretch's four at a time.
                if constexpr (byRuns && leavesAsItEnters<Lanes>)
                    if (runHook == nullptr)
                    {
                        if (stretch.still && length >= 4)
                        {
                            const std::size_t four = length / 4 * 4;
                            network.stillRun<hooked> (lanes, stretch, k, i, four, inputs, left, right,
                                                      start + (int) i);
                            k += four;
                            i += four;
                        }
                        for (; k < length; ++k, ++i)
                            network.leave<hooked> (lanes, network.enter (lanes, stretch, k, damped[0]),
                                                   inputs, i, damped[0], left, right, start + (int) i);
                    }
#endif
                for (; k < length; ++k, ++i)
                {
                    if constexpr (byRuns)
                        entered[i] = network.enter (lanes, stretch, k, damped[i]);
                    else
                    {
                        const auto frame = network.enter (lanes, stretch, k, damped[0]);
                        if (sampleHook != nullptr)
                            sampleHook (context, damped[0]);
                        network.leave<hooked> (lanes, frame, inputs, i, damped[0], left, right,
                                               start + (int) i);
                    }
                }
                at += length;
                at = at == network.rowCount ? 0 : at;
            }
            if constexpr (byRuns)
            {
                if (runHook != nullptr)
                    runHook (context, damped.data(), chunk);
                const bool alreadyLeft = leavesAsItEnters<Lanes> && runHook == nullptr;
                for (std::size_t i = 0; i < (std::size_t) chunk && !alreadyLeft; ++i)
                    network.leave<hooked> (lanes, entered[i], inputs, i, damped[i], left, right,
                                           start + (int) i);
            }
            start += chunk;
        }
        network.finish (lanes);
    }

    template <typename Lanes, bool byRuns, typename Sample>
    static CORVANE_DSP_INLINE void framesWith (FdnReverb& reverb, Sample* left, Sample* right, int count,
                                               FeedbackHook sampleHook, RunFeedbackHook runHook,
                                               void* context)
    {
        if (reverb.outputHook != nullptr)
            frames<Lanes, byRuns, true> (reverb, left, right, count, sampleHook, runHook, context);
        else
            frames<Lanes, byRuns, false> (reverb, left, right, count, sampleHook, runHook, context);
    }

    template <bool byRuns, typename Sample>
    static void framesPlain (FdnReverb& reverb, Sample* left, Sample* right, int count,
                             FeedbackHook sampleHook, RunFeedbackHook runHook, void* context)
    {
        framesWith<PairLanes, byRuns> (reverb, left, right, count, sampleHook, runHook, context);
    }
#if CORVANE_DSP_WIDE
    // The same code in AVX2's three-operand forms, four lines to a vector, without FMA: the same
    // roundings.
    template <bool byRuns, typename Sample>
    static CORVANE_DSP_TARGET_AVX2 void framesWide (FdnReverb& reverb, Sample* left, Sample* right, int count,
                                                    FeedbackHook sampleHook, RunFeedbackHook runHook,
                                                    void* context)
    {
        framesWith<QuadLanes, byRuns> (reverb, left, right, count, sampleHook, runHook, context);
    }
#endif
};

namespace
{
/** The block's two channels, or null where it cannot be processed. */
template <typename Sample>
bool channelsOf (Sample* const* channels, int channelCount, int count, Sample*& left, Sample*& right)
{
    if (channels == nullptr || (channelCount != 1 && channelCount != 2) || count <= 0)
        return false;
    left = channels[0];
    right = channelCount == 2 ? channels[1] : nullptr;
    return left != nullptr && (channelCount == 1 || right != nullptr);
}
} // namespace

template <typename Sample>
void FdnReverb::processBlock (Sample* const* channels, int channelCount, int count, FeedbackHook feedbackHook,
                              void* feedbackContext)
{
    Sample *left = nullptr, *right = nullptr;
    if (!prepared || !channelsOf (channels, channelCount, count, left, right))
        return;
    // Without a hook between a frame's entering and leaving, the frames go in runs.
    if (feedbackHook == nullptr)
    {
#if CORVANE_DSP_WIDE
        if (simd::hasAvx2())
            return Network::framesWide<true> (*this, left, right, count, nullptr, nullptr, nullptr);
#endif
        return Network::framesPlain<true> (*this, left, right, count, nullptr, nullptr, nullptr);
    }
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return Network::framesWide<false> (*this, left, right, count, feedbackHook, nullptr, feedbackContext);
#endif
    Network::framesPlain<false> (*this, left, right, count, feedbackHook, nullptr, feedbackContext);
}

void FdnReverb::processRuns (float* const* channels, int channelCount, int count,
                             RunFeedbackHook feedbackHook, void* feedbackContext)
{
    float *left = nullptr, *right = nullptr;
    if (!prepared || !channelsOf (channels, channelCount, count, left, right))
        return;
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return Network::framesWide<true> (*this, left, right, count, nullptr, feedbackHook, feedbackContext);
#endif
    Network::framesPlain<true> (*this, left, right, count, nullptr, feedbackHook, feedbackContext);
}
} // namespace corvane::dsp
