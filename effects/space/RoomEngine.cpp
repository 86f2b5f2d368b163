/*
 * Renders a stereo room: twelve interpolated taps on two delay lines give the early reflections, a
 * feedback delay network gives the tail, and both pass through a tilt, two cuts and a mid/side mix
 * with the dry signal. setSettings stores a sanitised target, and advanceFrame glides the current
 * settings towards it and, at fixed intervals, has computeReflections derive taps, gains and
 * coefficients. process cuts blocks at those intervals and finishes a stretch frame by frame or,
 * once settled, with vector routines. Both routes share lines, filter states and counters and
 * follow the same order of arithmetic, so a change to one belongs in the other too. Until prepare
 * has run, process leaves its buffers untouched.
 */
#include "effects/space/RoomEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

#include "dsp/biquad/BiquadCascade.h"
#include "dsp/simd/WideTaps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane::space
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double speedOfSound = 343.0;

// A member pointer with its range, so that clamping, change detection, gliding, the arrival test
// and the final snap loop over one table. A numeric setting missing from the table would be
// neither clamped nor glided.
struct NumericField
{
    double RoomSettings::*field;
    double minimum, maximum;
};

// The fields that glide, with their ranges; the defaults come from RoomSettings itself.
constexpr NumericField numericFields[] = {
    { &RoomSettings::size, 0.0, 1.0 },       { &RoomSettings::predelay, 0.0, 250.0 },
    { &RoomSettings::width, 0.0, 2.0 },      { &RoomSettings::damping, 1000.0, 20000.0 },
    { &RoomSettings::brightness, 0.0, 1.0 }, { &RoomSettings::diffusion, 0.0, 1.0 },
    { &RoomSettings::early, -60.0, 6.0 },    { &RoomSettings::late, -60.0, 6.0 },
    { &RoomSettings::mix, 0.0, 1.0 },        { &RoomSettings::output, -18.0, 6.0 },
    { &RoomSettings::lowHz, 20.0, 1000.0 },  { &RoomSettings::highHz, 1000.0, 20000.0 },
    { &RoomSettings::listenerX, 0.0, 1.0 },  { &RoomSettings::listenerY, 0.0, 1.0 },
};

// What an algorithm contributes to the tail's record: its decay time and a factor on the tail's
// size.
struct AlgorithmShape
{
    double decaySeconds, scale;
};

// Indexed by RoomSettings::algorithm, which setSettings clamps to 0..4. The first and last rows
// are equal; those two algorithms differ in the longDecay flag that computeReflections sets for
// the last.
constexpr AlgorithmShape algorithms[] = {
    { 4.0, 1.0 }, { 1.2, 0.65 }, { 2.5, 0.85 }, { 2.0, 0.8 }, { 4.0, 1.0 },
};

// Also the highest index setSettings lets through, so a new row in the table means moving this
// bound.
constexpr int infinite = 4;

/** NaN and the infinities carry an exponent of all ones. */
float finiteOrZero (float x) noexcept
{
    // The test works on integer bits, so it holds even where the compiler may assume that floats
    // are finite. Zeros and denormals pass unchanged.
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

// Share of the remaining distance a one-pole low-pass covers per sample, for the form state += (x
// - state) * coefficient. At 2000 Hz and a rate of 48000 it is 1 - exp(-0.262), about 0.23.
double onePole (double hz, double rate) noexcept
{
    return 1.0 - std::exp (-2.0 * pi * hz / rate);
}

constexpr std::size_t tapCount = RoomEngine::reflectionCount;

/** Reads the taps of `delays` samples behind `write`, linearly interpolated; the first six from the
    left line, the others from the right one `size` further on. */
void readTapsPlain (const float* lines, std::size_t size, std::size_t write, const double* delays,
                    double* taps) noexcept
{
    const double lineEnd = (double) size - 2.0;
    for (std::size_t k = 0; k < tapCount; ++k)
    {
        const float* line = lines + (k < 6 ? 0 : size);
        // A delay of at least 1 keeps the later neighbour at or before `write`, so no tap reads a
        // sample that is yet to come. The upper limit stays clear of the oldest samples, next in
        // line to be overwritten.
        const double d = std::clamp (delays[k], 1.0, lineEnd);
        double position = (double) write - d;
        if (position < 0.0)
            position += (double) size;
        // Truncation serves as floor because the position was made non-negative above. With size
        // 100, write 3 and delay 5.25 the position is -2.25, wrapped to 97.75: i is 97, f is 0.75,
        // and the tap is a quarter of sample 97 plus three quarters of sample 98.
        const auto i = (std::size_t) (std::int64_t) position;
        const double f = position - (double) i;
        taps[k] = line[i] * (1.0 - f) + line[i + 1 < size ? i + 1 : 0] * f;
    }
}

#if CORVANE_DSP_WIDE
// The functions up to the closing macro use AVX2 intrinsics; process calls them only after
// hasAvx2Fma has reported support.
CORVANE_DSP_BEGIN_AVX2_FMA
/** readTapsPlain four taps at a time, with its roundings: nothing is fused. */
void readTapsWide (const float* lines, std::size_t size, std::size_t write, const double* delays,
                   double* taps) noexcept
{
    static_assert (tapCount == 12, "three vectors of four taps, the middle one from both lines");
    const auto length = (int) size;
    const __m256d writeAt = _mm256_set1_pd ((double) write);
    const __m256d lineStart = _mm256_set1_pd (1.0), lineEnd = _mm256_set1_pd ((double) size - 2.0);
    const __m256d one = _mm256_set1_pd (1.0);
    // Index shifts per group of four: taps 0 to 3 read the left line, 4 and 5 the left and 6 and 7
    // the right, 8 to 11 the right. Adding `length` reaches the right line because it follows the
    // left one in the same array.
    const __m128i offsets[] = { _mm_setzero_si128(), _mm_setr_epi32 (0, 0, length, length),
                                _mm_set1_epi32 (length) };
    for (std::size_t group = 0; group < 3; ++group)
    {
        const __m256d d =
            _mm256_min_pd (_mm256_max_pd (_mm256_loadu_pd (delays + 4 * group), lineStart), lineEnd);
        const auto tap = dsp::simd::wrappedTaps (_mm256_sub_pd (writeAt, d), length);
        const __m256d f = tap.fraction;
        const __m256d a =
            _mm256_cvtps_pd (_mm_i32gather_ps (lines, _mm_add_epi32 (tap.whole, offsets[group]), 4));
        const __m256d b =
            _mm256_cvtps_pd (_mm_i32gather_ps (lines, _mm_add_epi32 (tap.next, offsets[group]), 4));
        // Each product is rounded before the sum, as in readTapsPlain. A fused multiply-add would
        // round once instead of twice and let the two forms drift apart in the last bits.
        _mm256_storeu_pd (taps + 4 * group,
                          _mm256_add_pd (dsp::simd::unfused (_mm256_mul_pd (a, _mm256_sub_pd (one, f))),
                                         dsp::simd::unfused (_mm256_mul_pd (b, f))));
    }
}

/** The early reflections of `length` frames from fixed taps, the frames four at a time along each
    tap: readTapsWide and weighTapsWide frame by frame, with their roundings and sums in their order.
    The frames' input is already in the lines from `firstWrite` on. */
void settledReflectionsWide (const float* lines, std::size_t size, std::size_t firstWrite, int length,
                             const double* delays, const double* gainsL, const double* gainsR, double* earlyL,
                             double* earlyR) noexcept
{
    const auto ringLength = (int) size;
    const __m256d one = _mm256_set1_pd (1.0);
    __m256d d[tapCount];
    // The limits of readTapsPlain, applied once since the delays hold for the whole stretch. The
    // lower one matters more here: later frames are already in the lines, and a delay of at least
    // 1 keeps a frame from reading past its own write position.
    for (std::size_t k = 0; k < tapCount; ++k)
        d[k] = _mm256_set1_pd (std::clamp (delays[k], 1.0, (double) size - 2.0));
    const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3);
    // Where neither the writer nor a tap wraps in the stretch, a position is just the writer less
    // the delay: at least 0 from the first frame on, and short of the ring's last sample.
    const bool writerInOrder = firstWrite + (std::size_t) ((length + 3) & ~3) <= size;
    bool inside[tapCount];
    // The first frame has the smallest position, so testing it covers the stretch.
    for (std::size_t k = 0; k < tapCount; ++k)
        inside[k] = writerInOrder && (double) firstWrite - _mm256_cvtsd_f64 (d[k]) >= 0.0;
    // The last pass may compute up to three frames beyond `length`. The output arrays therefore
    // need room for the rounded-up length; process passes arrays of recomputeInterval, itself a
    // multiple of four, and the surplus values go unread.
    for (int frame = 0; frame < length; frame += 4)
    {
        __m256d writeAt;
        if (writerInOrder)
            writeAt = _mm256_cvtepi32_pd (_mm_add_epi32 (_mm_set1_epi32 ((int) firstWrite + frame), steps));
        else
        {
            int writes[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const auto write = firstWrite + (std::size_t) (frame + lane);
                // One subtraction is enough to wrap, since firstWrite is below size and a stretch
                // is far shorter than the ring.
                writes[lane] = (int) (write < size ? write : write - size);
            }
            writeAt = _mm256_cvtepi32_pd (_mm_loadu_si128 ((const __m128i*) writes));
        }
        __m256d leftL = _mm256_setzero_pd(), leftR = leftL, rightL = leftL, rightR = leftL;
        for (std::size_t k = 0; k < tapCount; ++k)
        {
            const float* line = lines + (k < 6 ? 0 : size);
            const __m256d position = _mm256_sub_pd (writeAt, d[k]);
            dsp::simd::TapsFour tap;
            if (inside[k])
            {
                // Positions are non-negative here, so truncating gives the floor, and the
                // neighbour needs no wrap.
                tap.whole = _mm256_cvttpd_epi32 (position);
                tap.fraction = _mm256_sub_pd (position, _mm256_cvtepi32_pd (tap.whole));
                tap.next = _mm_add_epi32 (tap.whole, _mm_set1_epi32 (1));
            }
            else
                tap = dsp::simd::wrappedTaps (position, ringLength);
            // The two plain loads cover samples first to first + 4, so that last one must lie
            // inside the ring. With a ring of 100, first = 95 still loads directly and reads up to
            // 99, while 96 falls back to gathers.
            const int first = _mm_cvtsi128_si32 (tap.whole);
            // Four frames read four neighbours, but where the ring wraps or a rounding skips one.
            const bool inOrder = first + 4 < ringLength &&
                                 _mm_movemask_epi8 (_mm_cmpeq_epi32 (
                                     tap.whole, _mm_add_epi32 (_mm_set1_epi32 (first), steps))) == 0xffff;
            const __m256d a = _mm256_cvtps_pd (inOrder ? _mm_loadu_ps (line + first)
                                                       : _mm_i32gather_ps (line, tap.whole, 4));
            const __m256d b = _mm256_cvtps_pd (inOrder ? _mm_loadu_ps (line + first + 1)
                                                       : _mm_i32gather_ps (line, tap.next, 4));
            const __m256d f = tap.fraction;
            const __m256d x = _mm256_add_pd (dsp::simd::unfused (_mm256_mul_pd (a, _mm256_sub_pd (one, f))),
                                             dsp::simd::unfused (_mm256_mul_pd (b, f)));
            const __m256d toL = dsp::simd::unfused (_mm256_mul_pd (_mm256_set1_pd (gainsL[k]), x));
            const __m256d toR = dsp::simd::unfused (_mm256_mul_pd (_mm256_set1_pd (gainsR[k]), x));
            // The two sources are summed apart and joined at the end, as in earlyReflections.
            // Floating-point addition depends on its order, so a single running sum would give
            // other roundings.
            if (k < 6)
            {
                leftL = _mm256_add_pd (leftL, toL);
                leftR = _mm256_add_pd (leftR, toR);
            }
            else
            {
                rightL = _mm256_add_pd (rightL, toL);
                rightR = _mm256_add_pd (rightR, toR);
            }
        }
        _mm256_storeu_pd (earlyL + frame, _mm256_add_pd (leftL, rightL));
        _mm256_storeu_pd (earlyR + frame, _mm256_add_pd (leftR, rightR));
    }
}

/** The four sums of weighTaps as the lanes of one vector, each added in the same order. */
std::pair<double, double> weighTapsWide (const double* taps, const double* gainsBySum) noexcept
{
    __m256d sums = _mm256_setzero_pd();
    for (std::size_t k = 0; k < 6; ++k)
    {
        const __m256d x = _mm256_setr_m128d (_mm_set1_pd (taps[k]), _mm_set1_pd (taps[k + 6]));
        sums = _mm256_add_pd (sums,
                              dsp::simd::unfused (_mm256_mul_pd (_mm256_loadu_pd (gainsBySum + 4 * k), x)));
    }
    // The low half holds the left source's two sums and the high half the right source's, so one
    // addition gives the left and right outputs.
    const __m128d left = _mm256_castpd256_pd128 (sums), right = _mm256_extractf128_pd (sums, 1);
    const __m128d early = _mm_add_pd (left, right);
    return { _mm_cvtsd_f64 (early), _mm_cvtsd_f64 (_mm_unpackhi_pd (early, early)) };
}
CORVANE_DSP_END_AVX2_FMA
#endif
} // namespace

// Recomputes the power only when the level differs from the last one. The initial pair of 0 dB and
// gain 1 is already consistent, and as the cache depends on nothing but the level, reset can leave
// it alone.
double RoomEngine::CachedGain::of (double db) noexcept
{
    if (db != decibels)
    {
        decibels = db;
        gain = dsp::dynamics::dbToGain (db, dsp::dynamics::DbForm::pow);
    }
    return gain;
}

// Runs from 6 by 8 metres at size 0 to 24 by 30 at size 1; the default 0.78 gives 20.04 by 25.16.
std::pair<double, double> RoomEngine::roomDimensions (double size) noexcept
{
    return { size * 18.0 + 6.0, size * 22.0 + 8.0 };
}

// Compares with the previous target rather than with the gliding values, so sending the same
// settings again neither restarts a glide nor forces a recompute.
void RoomEngine::setSettings (const RoomSettings& s)
{
    const RoomSettings defaults;
    RoomSettings clean = s;
    for (const auto& f : numericFields)
    {
        double& v = clean.*f.field;
        // This has to come before the clamp, which would let a NaN through. An infinity also
        // becomes the default, not the nearer limit.
        if (!std::isfinite (v))
            v = defaults.*f.field;
        v = std::clamp (v, f.minimum, f.maximum);
    }
    clean.algorithm = std::clamp (clean.algorithm, 0, infinite);
    for (const auto& f : numericFields)
        if (clean.*f.field != target.*f.field)
            settled = false;
    if (clean.lowCut != target.lowCut || clean.highCut != target.highCut)
        settled = false;
    // The algorithm does not glide, so changing it alone leaves the room settled and merely asks
    // for a new tail record, picked up at the next recompute frame.
    if (!settled || clean.algorithm != target.algorithm)
        geometryCurrent = false;
    target = clean;
}

// An exponential glide closes in on its target without a definite last step, so arrival is a
// tolerance, partly absolute and partly relative: for a target of 250 it is about 2.5e-7.
bool RoomEngine::glideHasArrived() const noexcept
{
    // Within a billionth the glide no longer moves anything that can be heard or seen.
    const auto near = [] (double a, double b) { return std::abs (a - b) <= 1e-9 * (1.0 + std::abs (b)); };
    for (const auto& f : numericFields)
        if (!near (current.*f.field, target.*f.field))
            return false;
    // The taps chase targets that themselves move with the settings, so they lag behind and need a
    // test of their own.
    for (int k = 0; k < reflectionCount; ++k)
        if (!near (tapDelay[(std::size_t) k], tapTarget[(std::size_t) k]))
            return false;
    return near (lowCutAmount, target.lowCut ? 1.0 : 0.0) && near (highCutAmount, target.highCut ? 1.0 : 0.0);
}

// Sizes everything that depends on the rate, then ends in reset, which needs the lines and the
// prepared tail.
void RoomEngine::prepare (double rateToUse)
{
    sampleRate = dsp::dynamics::sanitiseSampleRate (rateToUse);
    // Time constant of 20 ms: at 48000 the step is 1 - exp(-1/960), about 0.00104, so 960 frames
    // cover some 63 percent of a change.
    glideCoef = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    // Room for 0.7 s. The longest path, about 64.6 m in the largest room, takes 188 ms and the
    // longest pre-delay adds 250, so in-range settings reach about 438 ms.
    lineSize = (std::size_t) std::ceil (0.7 * sampleRate) + 4;
    lines.assign (2 * lineSize, 0.0f);
    tail.prepare (sampleRate);
    prepared = true;
    reset();
}

// Jumps to the target without a glide and silences the room. The order counts: computeReflections
// reads `current`, and the taps can take their targets only after it has run.
void RoomEngine::reset()
{
    current = target;
    filters = {};
    earlyPower = latePower = 0.0;
    writeIndex = 0;
    frameCounter = 0;
    lowCutAmount = target.lowCut ? 1.0 : 0.0;
    highCutAmount = target.highCut ? 1.0 : 0.0;
    std::fill (lines.begin(), lines.end(), 0.0f);
    computeReflections();
    // computeReflections hands the record over only if it changed; this call also reaches the tail
    // when the record is the same but prepare has just set a new rate.
    tail.setParameters (tailRecord);
    tail.reset();
    tapDelay = tapTarget;
    settled = true;
    geometryCurrent = true;
}

// Derives from the gliding settings whatever stays fixed between recomputes. Tap delays go to
// tapTarget and are approached frame by frame, while gains and coefficients take effect at once.
void RoomEngine::computeReflections() noexcept
{
    const auto [w, l] = roomDimensions (current.size);
    // The listener stays between 0.1 and 0.9 of either dimension and the images lie outside the
    // room, so the distance is at least 2.1 m and the divisions by d are sound.
    const double lx = (0.8 * current.listenerX + 0.1) * w;
    const double ly = (0.8 * current.listenerY + 0.1) * l;
    for (int source = 0; source < 2; ++source)
    {
        const double m = (source == 0 ? 0.25 : 0.75) * w;
        // The source at (m, 0.2 l) mirrored in the side walls, the front wall and the back wall (2
        // l - 0.2 l = 1.8 l), then two corner images mirrored in both directions.
        const double images[6][2] = {
            { -m, 0.2 * l }, { 2.0 * w - m, 0.2 * l }, { m, -0.2 * l },
            { m, 1.8 * l },  { -m, -0.2 * l },         { 2.0 * w - m, 1.8 * l },
        };
        double gainSum = 0.0;
        for (int i = 0; i < 6; ++i)
        {
            auto& r = reflections[(std::size_t) (source * 6 + i)];
            const double dx = images[i][0] - lx, dy = images[i][1] - ly;
            const double d = std::sqrt (dx * dx + dy * dy);
            // At 10 m the sound takes 29.2 ms, so with the default pre-delay of 32 the reflection
            // arrives after about 61.2.
            r.delay = d * 1000.0 / speedOfSound + current.predelay;
            r.gain = 1.0 / (0.2 * d + 1.0);
            r.pan = 0.5 + 0.5 * dx / d;
            r.dirX = dx / d;
            r.dirY = dy / d;
            gainSum += r.gain;
        }
        for (int i = 0; i < 6; ++i)
        {
            const auto k = (std::size_t) (source * 6 + i);
            auto& r = reflections[k];
            // The six gains of a source are scaled to sum to 1, so size and listener position
            // shift the balance among reflections but not their total.
            r.gain /= gainSum;
            tapTarget[k] = sampleRate * r.delay * 0.001;
            tapGainL[k] = (1.0 - r.pan) * r.gain;
            tapGainR[k] = r.pan * r.gain;
        }
    }

    for (std::size_t k = 0; k < 6; ++k)
    {
        const double bySum[] = { tapGainL[k], tapGainR[k], tapGainL[k + 6], tapGainR[k + 6] };
        std::copy (std::begin (bySum), std::end (bySum), gainsBySum.begin() + (std::ptrdiff_t) (4 * k));
    }

    const auto& shape = algorithms[target.algorithm];
    dsp::FdnReverb::Settings record;
    record.decay = shape.decaySeconds;
    // The default size 0.78 gives 1.67 for the first algorithm and about 1.09 for the second. At
    // size 0 the second would give 0.325 and is raised to 0.5.
    record.size = std::clamp ((current.size * 1.5 + 0.5) * shape.scale, 0.5, 2.0);
    record.damping = current.damping;
    record.preDelayMs = current.predelay;
    // Mix and width are held at 1 here because mixOut applies the engine's own to early and late
    // parts together.
    record.mix = 1.0;
    record.width = 1.0;
    record.diffusion = current.diffusion;
    record.freeze = false;
    record.longDecay = target.algorithm == infinite;
    record.dryOnly = false;
    // Retuning costs a pow per line; an unchanged record would retune to the same values.
    if (record != tailRecord)
    {
        tailRecord = record;
        tail.setParameters (tailRecord);
    }

    // Keeps the corners below half the rate: at 44100 the cap is 19845, so a high cut of 20000 is
    // lowered to that.
    const double fMax = 0.45 * sampleRate;
    shelfCoef = onePole (std::min (fMax, 2000.0), sampleRate);
    lowCoef = onePole (std::min (fMax, current.lowHz), sampleRate);
    highCoef = onePole (std::min (fMax, current.highHz), sampleRate);
}

// Must run exactly once per frame, before the frame's reflections are read, because the counter
// decides where process cuts its stretches.
void RoomEngine::advanceFrame() noexcept
{
    if (!settled)
    {
        for (const auto& f : numericFields)
            current.*f.field += (target.*f.field - current.*f.field) * glideCoef;
        lowCutAmount += ((target.lowCut ? 1.0 : 0.0) - lowCutAmount) * glideCoef;
        highCutAmount += ((target.highCut ? 1.0 : 0.0) - highCutAmount) * glideCoef;
    }

    if (frameCounter % recomputeInterval == 0)
    {
        // A settled room gives the same geometry again until a setting moves.
        if (!geometryCurrent)
        {
            computeReflections();
            // Stays false during a glide, so the geometry is derived again at each interval until
            // the room has settled.
            geometryCurrent = settled;
        }
        // Checked after the recompute so that the taps are compared with fresh targets. Since
        // settling happens only on these frames, `settled` cannot change within a stretch.
        if (!settled && glideHasArrived())
        {
            for (const auto& f : numericFields)
                current.*f.field = target.*f.field;
            lowCutAmount = target.lowCut ? 1.0 : 0.0;
            highCutAmount = target.highCut ? 1.0 : 0.0;
            tapDelay = tapTarget;
            // Still not current: the snapped settings are a hair from the ones just computed from.
            settled = true;
        }
    }
    ++frameCounter;
}

std::pair<double, double> RoomEngine::earlyReflections (std::size_t write,
                                                        [[maybe_unused]] bool wide) noexcept
{
    // Moves the delays a little each frame, which spreads the jump that a new geometry makes every
    // 32 frames.
    if (!settled)
        for (std::size_t k = 0; k < reflectionCount; ++k)
            tapDelay[k] += (tapTarget[k] - tapDelay[k]) * glideCoef;
    std::array<double, reflectionCount> taps;
#if CORVANE_DSP_WIDE
    if (wide)
        readTapsWide (lines.data(), lineSize, write, tapDelay.data(), taps.data());
    else
#endif
        readTapsPlain (lines.data(), lineSize, write, tapDelay.data(), taps.data());

#if CORVANE_DSP_WIDE
    if (wide)
        return weighTapsWide (taps.data(), gainsBySum.data());
#endif
    // Each source's six taps into sums of their own, in tap order.
    double leftL = 0.0, leftR = 0.0, rightL = 0.0, rightR = 0.0;
    for (std::size_t k = 0; k < 6; ++k)
    {
        leftL += tapGainL[k] * taps[k];
        leftR += tapGainR[k] * taps[k];
    }
    for (std::size_t k = 6; k < reflectionCount; ++k)
    {
        rightL += tapGainL[k] * taps[k];
        rightR += tapGainR[k] * taps[k];
    }
    return { leftL + rightL, leftR + rightR };
}

std::pair<float, float> RoomEngine::process (float inL, float inR, bool bypassed) noexcept
{
    float frame[] = { inL, inR };
    process (&frame[0], &frame[1], 1, bypassed);
    return { frame[0], frame[1] };
}

// Scales and sums early and late parts, filters each channel and mixes. finishSettledStretch
// repeats this arithmetic step for step.
inline void RoomEngine::finishFrame (double earlyL, double earlyR, float tailL, float tailR, float dryL,
                                     float dryR, bool bypassed, float* outLeft, float* outRight,
                                     Energies& sums) noexcept
{
    // A settled glide stops moving, so the gains are recomputed only while it runs.
    const double gE = gains.early.of (current.early), gT = gains.late.of (current.late);
    // The brightness fraction spans -6 to +6 dB: 0.5 is neutral and the default 0.28 gives -2.64.
    const double gB = gains.brightness.of (current.brightness * 12.0 - 6.0),
                 gO = gains.output.of (current.output);
    earlyPower = (earlyL * earlyL + earlyR * earlyR) * 0.5 * gE * gE;
    latePower = ((double) tailL * tailL + (double) tailR * tailR) * 0.5 * gT * gT;
    sums.early += earlyPower;
    sums.late += latePower;

    const double early[] = { earlyL, earlyR };
    const double late[] = { tailL, tailR };
    double wet[2];
    for (int c = 0; c < 2; ++c)
    {
        auto& state = filters[(std::size_t) c];
        double s = early[c] * gE + late[c] * gT;
        // The low-passed part passes at unity and the remainder above it is scaled by gB, which
        // makes a high shelf.
        state.split += (s - state.split) * shelfCoef;
        s = state.split + (s - state.split) * gB;
        // Subtracting the low-passed signal makes the low cut, and blending towards the low-passed
        // signal makes the high cut. The states keep tracking at amount 0, so a cut fades in from
        // a running filter.
        state.low += (s - state.low) * lowCoef;
        s -= state.low * lowCutAmount;
        state.high += (s - state.high) * highCoef;
        wet[c] = s + (state.high - s) * highCutAmount;
    }

    mixOut (wet[0], wet[1], dryL, dryR, current.mix, current.width, gO, bypassed, outLeft, outRight);
}

// Bypass returns the dry pair without the output gain. The width acts on the wet side signal
// alone: 0 makes it mono, 1 leaves it as it is, 2 doubles it.
inline void RoomEngine::mixOut (double wetL, double wetR, float dryL, float dryR, double mix, double width,
                                double gO, bool bypassed, float* outLeft, float* outRight) noexcept
{
    float outL = dryL, outR = dryR;
    if (!bypassed)
    {
        const double mid = (wetL + wetR) * 0.5, side = (wetL - wetR) * 0.5 * width;
        outL = (float) (((1.0 - mix) * dryL + mix * (mid + side)) * gO);
        outR = (float) (((1.0 - mix) * dryR + mix * (mid - side)) * gO);
    }
    if (outRight != nullptr)
    {
        *outLeft = outL;
        *outRight = outR;
    }
    else
        *outLeft = (outL + outR) * 0.5f;
}

void RoomEngine::finishSettledStretch (const double* earlyL, const double* earlyR, const float* tailL,
                                       const float* tailR, const float* dryL, const float* dryR, int length,
                                       bool bypassed, float* outLeft, float* outRight,
                                       Energies& sums) noexcept
{
    using namespace dsp::biquadcascade;
    // One lookup serves the stretch, because `current` does not move in a settled room.
    const double gE = gains.early.of (current.early), gT = gains.late.of (current.late);
    const double gB = gains.brightness.of (current.brightness * 12.0 - 6.0),
                 gO = gains.output.of (current.output);
    const auto both = [] (double v) { return pair (v, v); };
    const Pair earlyGain = both (gE), lateGain = both (gT), tilt = both (gB);
    const Pair shelf = both (shelfCoef), lowPole = both (lowCoef), highPole = both (highCoef);
    const Pair lowShare = both (lowCutAmount), highShare = both (highCutAmount);
    const double mix = current.mix, width = current.width;
    // Both channels' filters side by side, each lane as the one-channel form rounds it.
    Pair split = pair (filters[0].split, filters[1].split);
    Pair low = pair (filters[0].low, filters[1].low);
    Pair high = pair (filters[0].high, filters[1].high);
    double earlySum = sums.early, lateSum = sums.late, earlyNow = earlyPower, lateNow = latePower;
    for (int i = 0; i < length; ++i)
    {
        const double eL = earlyL[i], eR = earlyR[i], tL = tailL[i], tR = tailR[i];
        earlyNow = (eL * eL + eR * eR) * 0.5 * gE * gE;
        lateNow = (tL * tL + tR * tR) * 0.5 * gT * gT;
        earlySum += earlyNow;
        lateSum += lateNow;

        Pair x = pair (eL, eR) * earlyGain + pair (tL, tR) * lateGain;
        split = split + (x - split) * shelf;
        x = split + (x - split) * tilt;
        low = low + (x - low) * lowPole;
        x = x - low * lowShare;
        high = high + (x - high) * highPole;
        const Pair wet = x + (high - x) * highShare;
        mixOut (first (wet), second (wet), dryL[i], dryR[i], mix, width, gO, bypassed, outLeft + i,
                outRight != nullptr ? outRight + i : nullptr);
    }
    // The locals go back to the members so that the next stretch continues from them, whichever
    // route it takes. The two powers keep the last frame's values, as finishFrame leaves them.
    sums.early = earlySum;
    sums.late = lateSum;
    earlyPower = earlyNow;
    latePower = lateNow;
    filters[0] = { first (split), first (low), first (high) };
    filters[1] = { second (split), second (low), second (high) };
}

RoomEngine::Energies RoomEngine::process (float* left, float* right, int count, bool bypassed) noexcept
{
    Energies sums;
    if (!prepared || left == nullptr)
        return sums;
    const float* inputR = right != nullptr ? right : left;
    const auto n = lineSize;
#if CORVANE_DSP_WIDE
    const bool wide = dsp::simd::hasAvx2Fma();
#else
    const bool wide = false;
#endif
    for (int start = 0; start < count;)
    {
        // Between two geometry recomputes the tail's settings hold, so it takes the stretch in one call.
        const int length = std::min (
            count - start, recomputeInterval - (int) (frameCounter % (std::uint64_t) recomputeInterval));
        std::array<float, recomputeInterval> dryL, dryR, clippedL, clippedR, tailL, tailR;
        for (int i = 0; i < length; ++i)
        {
            const auto k = (std::size_t) i;
            // The dry copies are needed because the output overwrites the input in place. Only the
            // room's feed is limited to ±2; the dry path keeps its level. tailL and tailR start as
            // the tail's input and are replaced by its output.
            dryL[k] = finiteOrZero (left[start + i]);
            dryR[k] = finiteOrZero (inputR[start + i]);
            clippedL[k] = tailL[k] = std::clamp (dryL[k], -2.0f, 2.0f);
            clippedR[k] = tailR[k] = std::clamp (dryR[k], -2.0f, 2.0f);
        }
        // The stretch's first frame may recompute the tail's record, so it steps before the tail runs.
        advanceFrame();
        float* tailChannels[] = { tailL.data(), tailR.data() };
        tail.process (tailChannels, 2, length);

        // Settled taps stay put through the stretch: once its input is in the lines, the taps read
        // along it, as long as none reaches back to where the stretch itself writes (a stretch and
        // a few frames of interpolation).
#if CORVANE_DSP_WIDE
        if (wide && settled &&
            *std::max_element (tapDelay.begin(), tapDelay.end()) < (double) n - (recomputeInterval + 8.0))
        {
            // Taken before the loop moves writeIndex, since the taps are read relative to the
            // stretch's first frame.
            const auto firstWrite = (std::size_t) writeIndex;
            for (int i = 0; i < length; ++i)
            {
                const auto write = (std::size_t) writeIndex;
                lines[write] = clippedL[(std::size_t) i];
                lines[n + write] = clippedR[(std::size_t) i];
                writeIndex = write + 1 < n ? write + 1 : 0;
            }
            // advanceFrame has counted the first frame; for the rest of a settled stretch it would
            // do nothing but count, as no recompute frame falls among them.
            frameCounter += (std::uint64_t) (length - 1);
            std::array<double, recomputeInterval> earlyL, earlyR;
            settledReflectionsWide (lines.data(), n, firstWrite, length, tapDelay.data(), tapGainL.data(),
                                    tapGainR.data(), earlyL.data(), earlyR.data());
            finishSettledStretch (earlyL.data(), earlyR.data(), tailL.data(), tailR.data(), dryL.data(),
                                  dryR.data(), length, bypassed, left + start,
                                  right != nullptr ? right + start : nullptr, sums);
        }
        else
#endif
            for (int i = 0; i < length; ++i)
            {
                const auto k = (std::size_t) i;
                // The first frame has already been advanced, ahead of the tail.
                if (i > 0)
                    advanceFrame();
                const auto write = (std::size_t) writeIndex;
                // Written before the taps are read, because a delay between 1 and 2 interpolates
                // with the sample at `write` itself.
                lines[write] = clippedL[k];
                lines[n + write] = clippedR[k];
                const auto [earlyLeft, earlyRight] = earlyReflections (write, wide);
                writeIndex = write + 1 < n ? write + 1 : 0;
                finishFrame (earlyLeft, earlyRight, tailL[k], tailR[k], dryL[k], dryR[k], bypassed,
                             left + start + i, right != nullptr ? right + start + i : nullptr, sums);
            }
        start += length;
    }
    return sums;
}
} // namespace corvane::space
