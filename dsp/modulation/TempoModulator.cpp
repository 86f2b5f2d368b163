/*
 * Sweeps several delayed copies of a stereo or mono signal with an LFO and mixes them with the
 * input, with feedback, tone, colouring, width and an equaliser. prepare sizes the two lines and
 * must come before process has any effect; setParameters stores limited targets, which process
 * approaches by gliding. A block goes one of three ways: the equalised dry signal alone, steady
 * runs once the values have settled on the sine, or frame by frame. The three share the lines,
 * write and phase, so one can take over where another stopped.
 */
#include "dsp/modulation/TempoModulator.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane::dsp
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// xorshift maps 0 to 0, so a generator has to start from a nonzero seed.
constexpr std::uint32_t firstSeed = 2463534242u;
constexpr double shelfSlope = 0.9;
constexpr double peakQ = 0.7;

/** floor without a library call (the baseline instruction set has no rounding instruction); a
    double beyond 2^63 is an integer already. */
inline double floorOf (double p)
{
    // Written as a negated comparison so that NaN returns here too; converting it, or a value too
    // large, to an integer would be undefined.
    if (!(std::abs (p) < 9.0e18))
        return p;
    // The conversion cuts towards zero, so a negative fraction comes out one too high: -1.25 gives
    // -1, which is above it and becomes -2.
    const auto truncated = (double) (std::int64_t) p;
    return truncated > p ? truncated - 1.0 : truncated;
}

/** sin (2 pi p) by its Taylor series on a quarter turn (error below 1e-15), without the library
    sine's call and range reduction. */
inline double sinTurns (double p)
{
    double x = p - floorOf (p + 0.5); // -0.5..0.5
    // Beyond a quarter turn the sine repeats mirrored, so 0.4 can be taken as 0.1. This keeps the
    // series' argument within pi / 2, where its few terms suffice.
    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;
    const double t = twoPi * x, t2 = t * t;
    // Horner's rule from the highest term down; sum ends as 1/3! - t2/5! + t2^2/7! and so on,
    // which the return line turns into t - t^3/3! + t^5/5! and onwards.
    double sum = 1.0 / 121645100408832000.0; // 1/19!
    for (const double inverse : { -1.0 / 355687428096000.0, 1.0 / 1307674368000.0, -1.0 / 6227020800.0,
                                  1.0 / 39916800.0, -1.0 / 362880.0, 1.0 / 5040.0, -1.0 / 120.0, 1.0 / 6.0 })
        sum = sum * t2 + inverse;
    return t * (1.0 - t2 * sum);
}

/** A line's sample `delay` behind writePosition, linearly interpolated. */
inline double readLine (const double* line, double writePosition, double delay, double span,
                        std::int64_t lastIndex)
{
    // One addition of span is enough as long as the delay does not exceed the line. With span 100,
    // a write position of 2 and a delay of 5.25, position is 96.75: a quarter of sample 96 and
    // three quarters of sample 97.
    double position = writePosition - delay;
    if (position < 0.0)
        position += span;
    // Signed conversions: the unsigned ones cost a branch each on x86-64.
    auto index = (std::int64_t) position;
    // Taken before the index is wrapped: a position equal to the span has fraction 0, so the first
    // sample is then read alone.
    const double fraction = position - (double) index;
    // A position a hair below zero rounds up to the span itself: that is the first sample.
    index = index > lastIndex ? 0 : index;
    const std::int64_t next = index == lastIndex ? 0 : index + 1;
    return line[index] + (line[next] - line[index]) * fraction;
}

/** Marsaglia's xorshift32. */
std::uint32_t xorshift (std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

/** What one voice and channel's taps read over a run: the LFO per frame, the sweep and the line. */
struct TapRun
{
    const double *baseSin, *baseCos, *writePositions;
    double offsetSine, offsetCosine, depthSamples, centreSamples;
    const double* line;
    double span;
    std::int64_t lastIndex;
    double weight;
};

/** A run's taps added into sums frame by frame, as readLine does them. */
inline void addTaps (const TapRun& run, double* sums, std::size_t from, std::size_t frames)
{
    for (std::size_t n = from; n < frames; ++n)
    {
        // sin (a + b) from the sines and cosines of the frame's angle and the voice's offset,
        // which saves a sine for each voice and frame.
        const double s = run.baseSin[n] * run.offsetCosine + run.baseCos[n] * run.offsetSine;
        // Adds to what is there, so sums must start at zero and gathers one voice per call. The
        // lower limit of one sample keeps the tap behind the write position.
        sums[n] +=
            readLine (run.line, run.writePositions[n],
                      std::max (1.0, s * run.depthSamples + run.centreSamples), run.span, run.lastIndex) *
            run.weight;
    }
}

#if CORVANE_DSP_WIDE
/** addTaps four frames to a vector with gathered reads: the same operations in the same order, without
    fused multiply-add, so the same bits. Lines are far shorter than 2^31 samples. */
CORVANE_DSP_TARGET_AVX2 void addTapsWide (const TapRun& run, double* sums, std::size_t frames)
{
    const __m256d offsetCosine = _mm256_set1_pd (run.offsetCosine),
                  offsetSine = _mm256_set1_pd (run.offsetSine);
    const __m256d depth = _mm256_set1_pd (run.depthSamples), centre = _mm256_set1_pd (run.centreSamples);
    const __m256d one = _mm256_set1_pd (1.0), span = _mm256_set1_pd (run.span), zero = _mm256_setzero_pd();
    const __m256d weight = _mm256_set1_pd (run.weight), all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    const __m128i last = _mm_set1_epi32 ((int) run.lastIndex), step = _mm_set1_epi32 (1);
    std::size_t n = 0;
    for (; n + 4 <= frames; n += 4)
    {
        const __m256d s = _mm256_add_pd (_mm256_mul_pd (_mm256_loadu_pd (run.baseSin + n), offsetCosine),
                                         _mm256_mul_pd (_mm256_loadu_pd (run.baseCos + n), offsetSine));
        // max takes its second operand when the first is not above it, as std::max (1.0, x) gives 1.
        const __m256d delay = _mm256_max_pd (_mm256_add_pd (_mm256_mul_pd (s, depth), centre), one);
        __m256d position = _mm256_sub_pd (_mm256_loadu_pd (run.writePositions + n), delay);
        position = _mm256_blendv_pd (position, _mm256_add_pd (position, span),
                                     _mm256_cmp_pd (position, zero, _CMP_LT_OQ));
        // Positions are no longer negative here, so cutting towards zero is the floor.
        __m128i index = _mm256_cvttpd_epi32 (position);
        const __m256d fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (index));
        // Clears a lane whose index went past the last sample to 0, after the fraction was taken,
        // as in readLine.
        index = _mm_andnot_si128 (_mm_cmpgt_epi32 (index, last), index);
        const __m128i atLast = _mm_cmpeq_epi32 (index, last);
        __m256d a, b;
        // With no lane on the last sample, the sample after each index lies in the line too, so
        // loads of two stay within it.
        if (_mm_movemask_epi8 (atLast) == 0)
        {
            // Each read's two samples side by side in one load, four loads turned into a and b: on
            // this family's processors a gather costs more than the loads it stands for.
            alignas (16) std::int32_t at[4];
            _mm_store_si128 ((__m128i*) at, index);
            // The unpack instructions work within 128-bit halves, so lanes 0 and 2 are paired here
            // and 1 and 3 below; a then comes out in the order 0, 1, 2, 3.
            const __m256d evens = _mm256_insertf128_pd (
                _mm256_castpd128_pd256 (_mm_loadu_pd (run.line + at[0])), _mm_loadu_pd (run.line + at[2]), 1);
            const __m256d odds = _mm256_insertf128_pd (
                _mm256_castpd128_pd256 (_mm_loadu_pd (run.line + at[1])), _mm_loadu_pd (run.line + at[3]), 1);
            a = _mm256_unpacklo_pd (evens, odds);
            b = _mm256_unpackhi_pd (evens, odds);
        }
        else
        {
            // A read from the line's last sample takes its neighbour from the start.
            const __m128i next = _mm_andnot_si128 (atLast, _mm_add_epi32 (index, step));
            // The masked form: the plain one starts from an undefined register, which GCC warns of.
            a = _mm256_mask_i32gather_pd (zero, run.line, index, all, 8);
            b = _mm256_mask_i32gather_pd (zero, run.line, next, all, 8);
        }
        const __m256d value = _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), fraction));
        _mm256_storeu_pd (sums + n,
                          _mm256_add_pd (_mm256_loadu_pd (sums + n), _mm256_mul_pd (value, weight)));
    }
    addTaps (run, sums, n, frames);
}
#endif
} // namespace

void TempoModulator::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
    // One-pole steps with time constants of 20 ms and 4 ms: at 48 kHz the first covers 960 samples
    // and is about 0.00104.
    k20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    k4 = 1.0 - std::exp (-1.0 / (0.004 * rate));
    // The line holds 50 ms and a few samples, 2404 at 48 kHz. The longest tap setParameters admits
    // is 30 ms of delay plus 10 ms of depth, so a read wraps round once at most.
    const auto length = (std::size_t) std::ceil (0.05 * rate) + 4;
    for (auto& line : lines)
        line.assign (length, 0.0);
    reset();
}

void TempoModulator::reset()
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0);
    write = 0;
    phase = 0.0;
    rotationLeft = 0;
    // Jumps straight to the targets, so no glide is heard after a reset.
    smoothed = targetValues();
    lastGoal = smoothed;
    settled = true;
    for (int u = 0; u < maxVoices; ++u)
        weights[(std::size_t) u] = u < target.voices ? 1.0 : 0.0;
    inverseWeightSum = 1.0 / target.voices;
    audibleVoices = target.voices;
    weightsSettled = true;
    feedbackSamples = {};
    toneStates = {};
    vintageStates = {};
    shimmerStates = {};
    for (auto& channel : eq)
        for (auto& band : channel)
            band = BiquadState {};
    eqKnown = false;
    for (std::size_t i = 0; i < voiceStates.size(); ++i)
        voiceStates[i] = VoiceState { firstSeed + 97u * (std::uint32_t) i };
    // Assigning a fresh BiquadState above replaced the coefficients along with the memory, so the
    // bands are designed again here.
    updateEq();
}

// Writes the limited values back into s, so the caller sees what is in force. The sound does not
// change here: process picks up the smoothed values, the weights and the equaliser at its next
// block.
void TempoModulator::setParameters (Settings& s)
{
    const Settings defaults;
    s.rate = dynamics::sanitised (s.rate, defaults.rate, { 0.05, 8.0 });
    s.depth = dynamics::sanitised (s.depth, defaults.depth, { 0.0, 10.0 });
    s.delay = dynamics::sanitised (s.delay, defaults.delay, { 1.0, 30.0 });
    s.spread = dynamics::sanitised (s.spread, defaults.spread, { 0.0, 1.0 });
    s.mix = dynamics::sanitised (s.mix, defaults.mix, { 0.0, 1.0 });
    s.voices = std::clamp (s.voices, 1, maxVoices);
    s.feedback = dynamics::sanitised (s.feedback, defaults.feedback, { -0.95, 0.95 });
    s.stereoWidth = dynamics::sanitised (s.stereoWidth, defaults.stereoWidth, { 0.0, 2.0 });
    s.tone = dynamics::sanitised (s.tone, defaults.tone, { 500.0, 20000.0 });
    s.input = dynamics::sanitised (s.input, defaults.input, { -24.0, 24.0 });
    s.output = dynamics::sanitised (s.output, defaults.output, { -24.0, 24.0 });
    s.phase = dynamics::sanitised (s.phase, defaults.phase, { 0.0, 360.0 });
    s.eqLow = dynamics::sanitised (s.eqLow, defaults.eqLow, { -12.0, 12.0 });
    s.eqMid = dynamics::sanitised (s.eqMid, defaults.eqMid, { -12.0, 12.0 });
    s.eqHigh = dynamics::sanitised (s.eqHigh, defaults.eqHigh, { -12.0, 12.0 });
    s.colour = dynamics::sanitised (s.colour, defaults.colour, { 0.0, 1.0 });
    s.shape = std::clamp (s.shape, 0, 3);
    s.character = std::clamp (s.character, 0, 3);
    s.division = std::clamp (s.division, 0, divisionCount - 1);
    s.tempoBpm = dynamics::sanitised (s.tempoBpm, defaults.tempoBpm, { 30.0, 300.0 });
    // A new voice count starts the weights gliding, and a glide under way stays open. This has to
    // compare with the old target, before it is overwritten.
    weightsSettled = weightsSettled && s.voices == target.voices;
    target = s;
}

void TempoModulator::updateEq()
{
    // The EQs' limits, held below 0.45 x rate as well.
    static constexpr FrequencyClamp clamp { 10.0, 0.45, 24000.0 };
    const auto design = [this] (BiquadShape shape, double frequencyHz, double gainDb, double q)
    { return Biquad::section (shape, frequencyHz, gainDb, q, rate, clamp); };
    const BiquadCoefficients bands[3] = {
        design (BiquadShape::lowShelf, 200.0, target.eqLow, Biquad::shelfQ (target.eqLow, shelfSlope)),
        design (BiquadShape::peak, 1000.0, target.eqMid, peakQ),
        design (BiquadShape::highShelf, 6000.0, target.eqHigh, Biquad::shelfQ (target.eqHigh, shelfSlope)),
    };
    // Both channels take the same bands. Only the coefficients are replaced, so the filters'
    // memory runs on through a gain change.
    for (std::size_t b = 0; b < 3; ++b)
    {
        eq[0][b].coefficients = bands[b];
        eq[1][b].coefficients = bands[b];
    }
    eqGains = { target.eqLow, target.eqMid, target.eqHigh };
    eqKnown = true;
}

TempoModulator::Values TempoModulator::targetValues() const
{
    Values goal {};
    // Beats per second over beats per cycle: 120 BPM with a division of half a beat gives 120 /
    // (60 * 0.5) = 4 Hz.
    goal[lfoRate] = target.sync ? target.tempoBpm / (60.0 * divisionBeats[target.division]) : target.rate;
    goal[depthMs] = target.depth;
    goal[delayMs] = target.delay;
    goal[spreadCycles] = target.spread;
    goal[mixShare] = target.mix;
    goal[feedbackGain] = target.feedback;
    goal[widthAmount] = target.stereoWidth;
    goal[toneHz] = target.tone;
    goal[phaseDegrees] = target.phase;
    goal[colourAmount] = target.colour;
    goal[inputGain] = dynamics::dbToGain (target.input, dynamics::DbForm::pow);
    goal[outputGain] = dynamics::dbToGain (target.output, dynamics::DbForm::pow);
    // The five switches are 0 or 1 here and glide like the rest, so a stage fades in or out
    // instead of switching with a click.
    goal[widthActive] = target.stereoWidth != 1.0 ? 1.0 : 0.0;
    goal[toneActive] = target.tone < 19999.0 ? 1.0 : 0.0;
    goal[characterActive] = target.character != clean ? 1.0 : 0.0;
    goal[shapeActive] = target.shape != sine ? 1.0 : 0.0;
    goal[eqActive] = target.eqLow != 0.0 || target.eqMid != 0.0 || target.eqHigh != 0.0 ? 1.0 : 0.0;
    return goal;
}

namespace
{
/** One step of the one-pole glide; lands on the target once within a part in 1e9, so a settled
    value stops costing and a fading one never lingers in denormals. */
inline bool glide (double& value, double goal, double k)
{
    value += (goal - value) * k;
    // The fixed part serves a goal of 0, where the share of the goal is 0 as well: a fall from 1
    // to 0 lands after some 28 time constants, about 0.55 s at 20 ms each.
    if (std::abs (goal - value) <= 1e-12 + 1e-9 * std::abs (goal))
    {
        value = goal;
        return true;
    }
    return false;
}
} // namespace

bool TempoModulator::smoothTowards (const Values& goal)
{
    bool all = true;
    // &= rather than &&, so each value takes its step even when an earlier one has not landed.
    for (int i = 0; i < smoothedCount; ++i)
        all &= glide (smoothed[(std::size_t) i], goal[(std::size_t) i], k20);
    return all;
}

bool TempoModulator::moveWeights()
{
    bool all = true;
    double sum = 0.0;
    int audible = 0;
    for (int u = 0; u < maxVoices; ++u)
    {
        auto& weight = weights[(std::size_t) u];
        all &= glide (weight, u < target.voices ? 1.0 : 0.0, k20);
        sum += weight;
        // audible becomes one past the highest voice still heard, so voices on their way out are
        // still counted.
        if (weight >= 1e-30)
            audible = u + 1;
    }
    // Keeps the level as voices come and go: with two at 1 and a third halfway in, the sum is 2.5
    // and the factor 0.4. The first voice's goal is 1, so the sum does not reach 0.
    inverseWeightSum = 1.0 / sum;
    audibleVoices = audible;
    return all;
}

void TempoModulator::takeOffsets (double spread, double degrees)
{
    offsetsSpread = spread;
    offsetsPhase = degrees;
    for (int u = 0; u < maxVoices; ++u)
        for (int k = 0; k < 2; ++k)
        {
            auto& offset = offsets[slot (u, k)];
            // The phase moves the second channel only, and voices stand an eighth of a cycle
            // apart, both scaled by spread: at 90 degrees and spread 1, voice 2 has 0.25 on the
            // left and 0.5 on the right.
            offset.cycles = (degrees / 360.0 * k + u * 0.125) * spread;
            offset.sine = sinTurns (offset.cycles);
            offset.cosine = sinTurns (offset.cycles + 0.25);
        }
}

// Inline: a position-independent library would otherwise call it for every voice and sample.
inline double TempoModulator::shapeValue (VoiceState& state, double p, int shape)
{
    const double f = p - floorOf (p);
    double value = 0.0;
    switch (shape)
    {
        case triangle:
            // Rises from -1 at the start of the cycle to 1 at its middle and falls back.
            value = 1.0 - 4.0 * std::abs (f - 0.5);
            break;
        case square:
            value = f < 0.5 ? 1.0 : -1.0;
            break;
        case random:
            // A fraction below the last one means that a new cycle has begun: draw a new value and
            // hold it until the next.
            if (f < state.previousFraction)
            {
                state.random = xorshift (state.random);
                state.held = state.random * (1.0 / 2147483648.0) - 1.0;
            }
            value = state.held;
            break;
        default:
            value = sinTurns (p);
            break;
    }
    state.previousFraction = f;
    // The 4 ms glide rounds off the jumps of the square and the random shape, which would
    // otherwise throw the read position from one place to another.
    state.shapeValue += (value - state.shapeValue) * k4;
    return state.shapeValue;
}

void TempoModulator::process (float* left, float* right, int count, const double* hostPhases)
{
    if (left == nullptr || count <= 0 || lines[0].empty())
        return;
    if (!eqKnown || eqGains[0] != target.eqLow || eqGains[1] != target.eqMid || eqGains[2] != target.eqHigh)
        updateEq();
    const Values goal = targetValues();
    // Only a changed goal reopens the glide; repeating the same parameters leaves the cheap paths
    // in use.
    if (goal != lastGoal)
    {
        lastGoal = goal;
        settled = false;
    }
    const std::size_t length = lines[0].size();
    const double samplesPerMs = rate / 1000.0, minimumDelayMs = 1000.0 / rate;
    double* const lineData[2] = { lines[0].data(), lines[1].data() };
    const double lineSpan = (double) length;
    const auto lastIndex = (std::int64_t) length - 1;
    // The last shape other than the sine stays known, so that it can go on running while
    // shapeActive fades to 0; the character below likewise.
    if (target.shape != sine)
        lastShape = target.shape;
    if (target.character != clean)
        lastCharacter = target.character;

    // Settled with the wet faded out and nothing the wet feeds (feedback, tone, character, shape
    // states): the output is the dry signal through the equaliser, so only the lines, the write
    // position and the phase need to move on.
    if (settled && weightsSettled && smoothed[mixShare] == 0.0 && smoothed[feedbackGain] == 0.0 &&
        smoothed[toneActive] == 0.0 && smoothed[characterActive] == 0.0 && smoothed[shapeActive] == 0.0)
    {
        processDryOnly (left, right, count);
        return;
    }

    for (int n = 0; n < count; ++n)
    {
        // Settled on the sine under the internal phase: the rest of the block runs in runs.
        if (settled && weightsSettled && hostPhases == nullptr && smoothed[shapeActive] == 0.0 &&
            !frameByFrame)
        {
            // A run takes at least one frame, so this ends. The test above stands inside the loop
            // because the values may settle in the middle of a block.
            while (n < count)
                n += processSteadyRun (left, right, n, count - n);
            return;
        }
        if (!settled)
            settled = smoothTowards (goal);
        if (!weightsSettled)
            weightsSettled = moveWeights();
        const Values& v = smoothed;

        double dry[2];
        takeFrame (left, right, n, dry);

        const double writePosition = (double) write;
        // Depth stops one sample short of the delay, so the sweep stays behind the write position:
        // at 48 kHz, 5 ms of delay and 10 ms of depth give a centre of 240 and a depth of 239,
        // taps from 1 to 479 samples back.
        const double depthSamples = std::min (v[depthMs], v[delayMs] - minimumDelayMs) * samplesPerMs;
        const double centreSamples = v[delayMs] * samplesPerMs;
        const bool shaping = v[shapeActive] > 0.0;
        // A host phase that is not a number would make the read position one.
        double base = phase;
        if (hostPhases != nullptr && std::isfinite (hostPhases[n]))
            base = hostPhases[n];
        if (v[spreadCycles] != offsetsSpread || v[phaseDegrees] != offsetsPhase)
            takeOffsets (v[spreadCycles], v[phaseDegrees]);
        // Every voice's sine from the base phase's by the angle sum. At a steady rate the base phase
        // turns by a fixed angle, so a rotation follows it, started afresh every 256 samples.
        double baseSin, baseCos;
        // A gliding rate would change the angle per frame, so the rotation waits until the values
        // have settled.
        const bool rotating = hostPhases == nullptr && settled;
        if (rotating && rotationLeft > 0)
        {
            --rotationLeft;
            baseSin = rotationSin;
            baseCos = rotationCos;
        }
        else
        {
            baseSin = sinTurns (base);
            baseCos = sinTurns (base + 0.25);
            // Drops a rotation left over from before a glide or host phases, whose angle no longer
            // fits.
            rotationLeft = 0;
            if (rotating)
            {
                const double step = v[lfoRate] / rate;
                stepSin = sinTurns (step);
                stepCos = sinTurns (step + 0.25);
                // This frame is computed directly and 255 follow by rotation, which keeps rounding
                // errors from building up.
                rotationLeft = 255;
            }
        }
        if (rotationLeft > 0)
        {
            rotationSin = baseSin * stepCos + baseCos * stepSin;
            rotationCos = baseCos * stepCos - baseSin * stepSin;
        }

        // One voice's delayed sample on one channel, read with linear interpolation.
        const auto tap = [&] (int k, std::size_t at)
        {
            double s = baseSin * offsets[at].cosine + baseCos * offsets[at].sine;
            if (shaping)
                s +=
                    (shapeValue (voiceStates[at], base + offsets[at].cycles, lastShape) - s) * v[shapeActive];
            return readLine (lineData[k], writePosition, std::max (1.0, s * depthSamples + centreSamples),
                             lineSpan, lastIndex);
        };
        double wetLeft = 0.0, wetRight = 0.0;
        // Voices past the audible ones add nothing; only a shape's state or host phases visit them.
        const int visited = shaping || hostPhases != nullptr ? maxVoices : audibleVoices;
        for (int u = 0; u < visited; ++u)
        {
            const double weight = weights[(std::size_t) u];
            if (weight == 0.0)
            {
                // A silent voice adds nothing but keeps its shape running (not under host phases).
                if (shaping && hostPhases == nullptr)
                    for (int k = 0; k < 2; ++k)
                        shapeValue (voiceStates[slot (u, k)], base + offsets[slot (u, k)].cycles, lastShape);
                continue;
            }
            wetLeft += tap (0, slot (u, 0)) * weight;
            wetRight += tap (1, slot (u, 1)) * weight;
        }
        double wet[2] = { wetLeft * inverseWeightSum, wetRight * inverseWeightSum };
        double out[2];
        finishWet (wet, dry, out);
        finishFrame (out, left, right, n);
    }
}

int TempoModulator::processSteadyRun (float* left, float* right, int start, int count)
{
    const Values& v = smoothed;
    const std::size_t length = lines[0].size();
    const double samplesPerMs = rate / 1000.0, minimumDelayMs = 1000.0 / rate;
    const double depthSamples = std::min (v[depthMs], v[delayMs] - minimumDelayMs) * samplesPerMs;
    const double centreSamples = v[delayMs] * samplesPerMs;
    // Every tap of the run reads frames written before it: a run stays shorter than the nearest tap.
    const auto nearest = (int) (centreSamples - std::abs (depthSamples) * 1.000001) - 1;
    // finishStages writes the lines after the taps are read. With 960 samples of centre and 96 of
    // depth, nearest is 862; where depth all but reaches the delay it can fall below 1, and the
    // clamp still takes one frame, so the caller's loop moves on.
    const int frames = std::clamp (std::min (nearest, count), 1, steadyRun);
    if (v[spreadCycles] != offsetsSpread || v[phaseDegrees] != offsetsPhase)
        takeOffsets (v[spreadCycles], v[phaseDegrees]);

    // The LFO's sine and cosine for each frame: the rotation, started afresh every 256 samples.
    std::array<double, steadyRun> baseSin, baseCos, writePositions;
    double p = phase;
    std::size_t w = write;
    const double step = v[lfoRate] / rate;
    for (int n = 0; n < frames; ++n)
    {
        // rotationLeft and the rotated pair are members, so a rotation goes on across runs and
        // blocks, and process's loop can hand over in mid rotation.
        if (rotationLeft > 0)
        {
            --rotationLeft;
            baseSin[(std::size_t) n] = rotationSin;
            baseCos[(std::size_t) n] = rotationCos;
        }
        else
        {
            baseSin[(std::size_t) n] = sinTurns (p);
            baseCos[(std::size_t) n] = sinTurns (p + 0.25);
            stepSin = sinTurns (step);
            stepCos = sinTurns (step + 0.25);
            rotationLeft = 255;
        }
        rotationSin = baseSin[(std::size_t) n] * stepCos + baseCos[(std::size_t) n] * stepSin;
        rotationCos = baseCos[(std::size_t) n] * stepCos - baseSin[(std::size_t) n] * stepSin;
        writePositions[(std::size_t) n] = (double) w;
        p += step;
        if (p >= 1.0)
            p -= 1.0;
        w = w + 1 == length ? 0 : w + 1;
    }

    // The voices' taps, one voice and channel at a time, summed in voice order.
    std::array<std::array<double, steadyRun>, 2> wet {};
    const double lineSpan = (double) length;
    const auto lastIndex = (std::int64_t) length - 1;
    for (int u = 0; u < audibleVoices; ++u)
    {
        const double weight = weights[(std::size_t) u];
        if (weight == 0.0)
            continue;
        for (int k = 0; k < 2; ++k)
        {
            const Offset& offset = offsets[slot (u, k)];
            const TapRun run {
                baseSin.data(), baseCos.data(), writePositions.data(),         offset.sine, offset.cosine,
                depthSamples,   centreSamples,  lines[(std::size_t) k].data(), lineSpan,    lastIndex,
                weight
            };
            double* const sums = wet[(std::size_t) k].data();
#if CORVANE_DSP_WIDE
            if (simd::hasAvx2())
            {
                addTapsWide (run, sums, (std::size_t) frames);
                continue;
            }
#endif
            addTaps (run, sums, 0, (std::size_t) frames);
        }
    }
    // finishRun still needs write at the start of the run, so write moves on only afterwards.
    finishRun (left, right, start, frames, wet);
    phase = p;
    write = w;
    return frames;
}

// Inline, so that each form below compiles it for its own instruction set.
CORVANE_DSP_INLINE void TempoModulator::finishStages (float* left, float* right, int start, int frames,
                                                      std::array<std::array<double, steadyRun>, 2>& wet)
{
    const Values& v = smoothed;
    const auto count = (std::size_t) frames;
    // Each stage over the whole run in turn, the frames' own steps in their own order: the
    // stages without a state of their own vectorise.
    std::array<std::array<double, steadyRun>, 2> out;
    // A mono input feeds both channels. The input is copied into out before anything is written
    // back, as the buffers are worked in place.
    const float* const inputs[2] = { left + start, (right != nullptr ? right : left) + start };
    for (std::size_t k = 0; k < 2; ++k)
    {
        auto& dry = out[k];
        for (std::size_t i = 0; i < count; ++i)
        {
            const double x = inputs[k][i];
            dry[i] = (std::isfinite (x) ? x : 0.0) * v[inputGain];
        }
        // Each frame feeds back the wet of the one before it.
        auto& sums = wet[k];
        // Normalised before the feedback below, which would otherwise grow with the number of
        // voices.
        for (std::size_t i = 0; i < count; ++i)
            sums[i] *= inverseWeightSum;
        double* const line = lines[k].data();
        const std::size_t length = lines[k].size();
        std::size_t at = write;
        const double feedback = v[feedbackGain];
        for (std::size_t i = 0; i < count;)
        {
            // Frames up to the line's end, then the rest from its start: with length 2404, write
            // at 2400 and 10 frames, pieces of 4 and 6. to is shifted back by i, so that the frame
            // number j addresses it.
            const std::size_t straight = std::min (count - i, length - at);
            double* const to = line + at - i;
            // The first frame has no earlier wet in this run and takes the one kept from the frame
            // before.
            if (i == 0)
                to[0] = dry[0] + feedback * feedbackSamples[k];
            for (std::size_t j = std::max<std::size_t> (i, 1); j < i + straight; ++j)
                to[j] = dry[j] + feedback * sums[j - 1];
            i += straight;
            at = at + straight == length ? 0 : at + straight;
        }
        // Kept before tone, character and width, so that these do not act on the feedback.
        feedbackSamples[k] = sums[count - 1];
    }

    if (v[toneActive] > 0.0 || v[characterActive] > 0.0)
        for (std::size_t i = 0; i < count; ++i)
        {
            double frame[2] = { wet[0][i], wet[1][i] };
            colourWet (frame);
            wet[0][i] = frame[0];
            wet[1][i] = frame[1];
        }
    if (v[widthActive] > 0.0)
        for (std::size_t i = 0; i < count; ++i)
        {
            // Width 0 leaves the mid alone, 1 changes nothing and 2 doubles the side: 0.6 and 0.2
            // at width 2 become 0.8 and 0.
            const double side = (wet[0][i] - wet[1][i]) / 2.0 * v[widthAmount];
            const double mid = (wet[0][i] + wet[1][i]) / 2.0;
            wet[0][i] += (mid + side - wet[0][i]) * v[widthActive];
            wet[1][i] += (mid - side - wet[1][i]) * v[widthActive];
        }
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < count; ++i)
            out[k][i] += (wet[k][i] - out[k][i]) * v[mixShare];
    if (v[eqActive] > 0.0)
        for (std::size_t k = 0; k < 2; ++k)
        {
            auto& bands = eq[k];
            for (std::size_t i = 0; i < count; ++i)
            {
                const double filtered = bands[2].process (bands[1].process (bands[0].process (out[k][i])));
                out[k][i] += (filtered - out[k][i]) * v[eqActive];
            }
        }

    float* const toLeft = left + start;
    const double gain = v[outputGain];
    if (right == nullptr)
    {
        for (std::size_t i = 0; i < count; ++i)
            toLeft[i] = (float) ((out[0][i] + out[1][i]) / 2.0 * gain);
        return;
    }
    float* const toRight = right + start;
    for (std::size_t i = 0; i < count; ++i)
    {
        toLeft[i] = (float) (out[0][i] * gain);
        toRight[i] = (float) (out[1][i] * gain);
    }
}

void TempoModulator::finishRunPlain (float* left, float* right, int start, int frames,
                                     std::array<std::array<double, steadyRun>, 2>& wet)
{
    finishStages (left, right, start, frames, wet);
}

// The same stages in AVX2's forms without FMA: the same roundings.
CORVANE_DSP_TARGET_AVX2 void TempoModulator::finishRunWide (float* left, float* right, int start, int frames,
                                                            std::array<std::array<double, steadyRun>, 2>& wet)
{
    finishStages (left, right, start, frames, wet);
}

void TempoModulator::finishRun (float* left, float* right, int start, int frames,
                                std::array<std::array<double, steadyRun>, 2>& wet)
{
#if CORVANE_DSP_WIDE
    if (simd::hasAvx2())
        return finishRunWide (left, right, start, frames, wet);
#endif
    finishRunPlain (left, right, start, frames, wet);
}

void TempoModulator::takeFrame (const float* left, const float* right, int n, double* dry)
{
    const Values& v = smoothed;
    const double inLeft = left[n];
    // A NaN or infinity let into the line could circulate through the feedback without end, so it
    // counts as silence.
    const double x0 = std::isfinite (inLeft) ? inLeft : 0.0;
    double x1 = x0;
    if (right != nullptr)
    {
        const double inRight = right[n];
        x1 = std::isfinite (inRight) ? inRight : 0.0;
    }
    dry[0] = x0 * v[inputGain];
    dry[1] = x1 * v[inputGain];
    lines[0][write] = dry[0] + v[feedbackGain] * feedbackSamples[0];
    lines[1][write] = dry[1] + v[feedbackGain] * feedbackSamples[1];
}

void TempoModulator::finishWet (double* wet, const double* dry, double* out)
{
    const Values& v = smoothed;
    // Taken before colourWet, as finishStages does, so both paths feed back the same signal.
    feedbackSamples = { wet[0], wet[1] };
    colourWet (wet);

    if (v[widthActive] > 0.0)
    {
        const double side = (wet[0] - wet[1]) / 2.0 * v[widthAmount];
        const double mid = (wet[0] + wet[1]) / 2.0;
        wet[0] += (mid + side - wet[0]) * v[widthActive];
        wet[1] += (mid - side - wet[1]) * v[widthActive];
    }

    out[0] = dry[0] + (wet[0] - dry[0]) * v[mixShare];
    out[1] = dry[1] + (wet[1] - dry[1]) * v[mixShare];
}

void TempoModulator::colourWet (double* wet)
{
    const Values& v = smoothed;
    if (v[toneActive] > 0.0)
    {
        if (v[toneHz] != toneCoefficientFor)
        {
            toneCoefficientFor = v[toneHz];
            toneCoefficient = 1.0 - std::exp (-twoPi * v[toneHz] / rate);
        }
        for (int k = 0; k < 2; ++k)
        {
            toneStates[(std::size_t) k] += (wet[k] - toneStates[(std::size_t) k]) * toneCoefficient;
            wet[k] += (toneStates[(std::size_t) k] - wet[k]) * v[toneActive];
        }
    }

    if (v[characterActive] > 0.0)
    {
        // The strength runs from 0.35 at colour 0 to 1 at colour 1, and fades with
        // characterActive.
        const double w = (v[colourAmount] * 0.65 + 0.35) * v[characterActive];
        for (int k = 0; k < 2; ++k)
        {
            const auto c = (std::size_t) k;
            switch (lastCharacter)
            {
                case warm:
                    // Dividing by the drive keeps quiet signals at their level, while loud ones
                    // approach 1 / 1.4, about 0.71.
                    wet[k] += (std::tanh (1.4 * wet[k]) / 1.4 - wet[k]) * w;
                    break;
                case vintage:
                    // The same curve with a harder drive, then a one-pole smoothing that also
                    // dulls the highs.
                    vintageStates[c] += (std::tanh (1.8 * wet[k]) / 1.8 - vintageStates[c]) * 0.35;
                    wet[k] += (vintageStates[c] - wet[k]) * w;
                    break;
                case shimmer:
                    // Input less its smoothed copy is the fast-moving part, so this lifts the
                    // highs and adds nothing to a steady level.
                    shimmerStates[c] += (wet[k] - shimmerStates[c]) * 0.6;
                    wet[k] += w * 1.1 * (wet[k] - shimmerStates[c]);
                    break;
                default:
                    break;
            }
        }
    }
}

// Goes on filling the lines, so that the taps find recent input when the mix comes up again. The
// feedback share is left out because process comes here only with a feedback gain of 0.
void TempoModulator::processDryOnly (float* left, float* right, int count)
{
    const Values& v = smoothed;
    const bool mono = right == nullptr;
    for (int n = 0; n < count; ++n)
    {
        const double inLeft = left[n];
        const double x0 = std::isfinite (inLeft) ? inLeft : 0.0;
        double x1 = x0;
        if (!mono)
        {
            const double inRight = right[n];
            x1 = std::isfinite (inRight) ? inRight : 0.0;
        }
        double out[2] = { x0 * v[inputGain], x1 * v[inputGain] };
        lines[0][write] = out[0];
        lines[1][write] = out[1];
        finishFrame (out, left, right, n);
    }
    // The rotation's angle went stale while it stood still: start it afresh from the phase.
    rotationLeft = 0;
}

void TempoModulator::finishFrame (double* out, float* left, float* right, int n)
{
    const Values& v = smoothed;
    if (v[eqActive] > 0.0)
    {
        for (int k = 0; k < 2; ++k)
        {
            auto& bands = eq[(std::size_t) k];
            const double filtered = bands[2].process (bands[1].process (bands[0].process (out[k])));
            out[k] += (filtered - out[k]) * v[eqActive];
        }
    }
    if (right == nullptr)
    {
        left[n] = (float) ((out[0] + out[1]) / 2.0 * v[outputGain]);
    }
    else
    {
        left[n] = (float) (out[0] * v[outputGain]);
        right[n] = (float) (out[1] * v[outputGain]);
    }
    // Phase and write move last, after the frame's line write and taps have used them. The
    // internal phase also runs under host phases, so it has kept moving when they stop.
    phase += v[lfoRate] / rate;
    if (phase >= 1.0)
        phase -= 1.0;
    write = write + 1 == lines[0].size() ? 0 : write + 1;
}
} // namespace corvane::dsp
