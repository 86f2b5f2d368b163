/*
 * Turns input samples into a tape-like signal in runs of at most Frames::length. Within a run, the
 * controls glide frame by frame, the drive stage feeds an oversampled and a plain saturation path,
 * the two are crossfaded, and bias removal, low-passes, noise and auto gain follow. The wet result
 * is read from a delay line whose read point moves with wow and flutter, then mixed with an
 * equally delayed dry signal. Settings become targets in setParameters and reach the sound through
 * the glides; prepare must come before process. Wide and scalar forms of the drive and read stages
 * share the same state.
 */
#include "effects/tape/TapeEngine.h"
#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>

namespace corvane::tape
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
// The seeds must not be 0, as xorshift never leaves that state and nextWhite would return -1 for
// ever. They differ so that the two channels do not get the same noise.
constexpr std::uint32_t leftNoiseSeed = 2463534242u;
constexpr std::uint32_t rightNoiseSeed = 1013904223u;

constexpr double saturationFactors[] = { 1.0, 1.4, 2.0 };       // Soft, Medium, Hard
constexpr double tapeDriveFactors[] = { 1.0, 0.85, 1.15, 1.3 }; // Studio A, Studio B, Vintage, Cassette
// Studio A has no low-pass; while its blend fades out after a switch it runs at Studio B's cutoff.
constexpr double tapeCutoffsHz[] = { 16000.0, 16000.0, 11000.0, 8000.0 };

/** Marsaglia's 32-bit xorshift, scaled to -1..1. */
double nextWhite (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // A state of 1 to 2^32 - 1 becomes just above 0 to just below 2, and then just above -1 to
    // just below 1.
    return (double) state * (1.0 / 2147483648.0) - 1.0;
}

/** One step of a one-pole glide. It lands on the target once within 1e-9: the plain recursion
    stalls a few ulps short of it, and the stages that wait for an exact 0 or 1 would never rest. */
bool glide (double& value, double target, double coefficient)
{
    // False means the value already stood on its target. The step that lands on it still returns
    // true, so callers see rest one frame later.
    if (value == target)
        return false;
    value += (target - value) * coefficient;
    if (std::abs (target - value) < 1e-9)
        value = target;
    return true;
}

#if CORVANE_DSP_WIDE
/** Four doubles of line at the positions at, through the masked form, whose untouched lanes start as
    zeros rather than undefined values. */
CORVANE_DSP_TARGET_AVX2 inline __m256d gathered (const double* line, __m128i at)
{
    const __m256d all = _mm256_castsi256_pd (_mm256_set1_epi64x (-1));
    // The scale of 8 is the size of a double in bytes, so at holds element indices. The mask of
    // ones loads all four lanes.
    return _mm256_mask_i32gather_pd (_mm256_setzero_pd(), line, at, all, 8);
}
#endif
} // namespace

// The shape and its other two numbers are fixed, so the curve depends on frequency and sample rate
// alone.
dsp::BiquadCoefficients peakingCoefficients (double frequencyHz, double sampleRate)
{
    return dsp::Biquad::coefficients (
        { (std::int32_t) dsp::BiquadShape::peak, frequencyHz, 6.0, 1.0 / std::sqrt (2.0) }, sampleRate);
}

Engine::Engine()
{
    // The argument is the member itself: it is sanitised in place and the targets are made from
    // it. Only then are the glides put on those targets, so a new engine does not start with a
    // fade.
    setParameters (current);
    smoothed = current;
    jumpToTargets();
}

// Sanitises the record in place, so the caller sees the values in force, and turns them into
// targets. Apart from the smoothed record's switches, the running values stay put;
// smoothTowardsTargets moves them. The tone blocks get their new setting at once.
void Engine::setParameters (Settings& s)
{
    const Settings defaults;
    s.drive = dsp::dynamics::sanitised (s.drive, defaults.drive, { 0.0, 1.0 });
    s.wow = dsp::dynamics::sanitised (s.wow, defaults.wow, { 0.0, 1.0 });
    s.flutter = dsp::dynamics::sanitised (s.flutter, defaults.flutter, { 0.0, 1.0 });
    s.bump = dsp::dynamics::sanitised (s.bump, defaults.bump, { 0.0, 1.0 });
    s.mix = dsp::dynamics::sanitised (s.mix, defaults.mix, { 0.0, 1.0 });
    s.output = dsp::dynamics::sanitised (s.output, defaults.output, { -18.0, 6.0 });
    s.inputGain = dsp::dynamics::sanitised (s.inputGain, defaults.inputGain, { -24.0, 24.0 });
    s.bias = dsp::dynamics::sanitised (s.bias, defaults.bias, { -1.0, 1.0 });
    s.noise = dsp::dynamics::sanitised (s.noise, defaults.noise, { -90.0, -30.0 });
    s.quality = dsp::dynamics::sanitised (s.quality, defaults.quality, { 0.0, 1.0 });
    s.bumpHz = dsp::dynamics::sanitised (s.bumpHz, defaults.bumpHz, { 20.0, 300.0 });
    // tapeType and saturationMode index the tables above, which have four and three entries, so
    // the clamps also keep those reads in bounds.
    s.tapeType = std::clamp (s.tapeType, 0, 3);
    s.saturationMode = std::clamp (s.saturationMode, 0, 2);
    s.biasMode = std::clamp (s.biasMode, 0, 2);
    s.noiseType = std::clamp (s.noiseType, 0, 2);
    s.oversampling = s.oversampling != 0 ? 2 : 0;
    current = s;
    // Must go down whenever a target may have changed: smoothTowardsTargets returns at once while
    // it is set, and the new values would never be reached.
    glidesSettled = false;
    targets.inputGain = dsp::dynamics::dbToGain (s.inputGain, dsp::dynamics::DbForm::pow);
    // Used as hot + 1, so the boost is a factor of 2 when on and 1 when off. The crossfade stage
    // divides it out again after saturation.
    targets.hot = s.inputCharacter ? 1.0 : 0.0;
    targets.typeAmount = s.tapeType != 0 ? 1.0 : 0.0;
    // Modes 0, 1 and 2 give -0.15, 0 and 0.15. Mode 2 with a bias of -0.4 gives 0.15 - 0.1 = 0.05.
    targets.biasOffset = (s.biasMode - 1) * 0.15 + s.bias * 0.25;
    targets.biasAmount = s.bias != 0.0 || s.biasMode != 1 ? 1.0 : 0.0;
    targets.noiseAmplitude =
        s.noiseType != 0 ? dsp::dynamics::dbToGain (s.noise, dsp::dynamics::DbForm::pow) : 0.0;
    targets.quality = s.quality;
    // The upper half of quality is spread over 0 to 1: 0.75 gives 0.5, and anything up to 0.5
    // gives 0.
    targets.highQuality = std::max (0.0, (s.quality - 0.5) * 2.0);
    targets.oversampled = s.oversampling != 0 ? 1.0 : 0.0;
    // The switches and the settings that do not glide take effect at once in the smoothed record too.
    const Settings gliding = smoothed;
    smoothed = s;
    smoothed.wow = gliding.wow;
    smoothed.flutter = gliding.flutter;
    smoothed.bump = gliding.bump;
    smoothed.mix = gliding.mix;
    smoothed.output = gliding.output;

    // Drive 0.5 on tape type 0 with saturation mode 1 gives 0.5 * 1.0 * 1.4 = 0.7. Drive 0.8 with
    // type 3 and mode 2 would give 2.08 and is held at 1.
    const double amount =
        std::min (1.0, s.drive * tapeDriveFactors[s.tapeType] * saturationFactors[s.saturationMode]);
    oversampledTone.setParameters (amount, 1.0, 0.0);
    plainTone.setParameters (amount, 1.0, 0.0);
    // headBumpHz is the frequency last designed for, so the filter is designed again only when it
    // really changes.
    if (s.bumpHz != headBumpHz)
        designHeadBump();
}

// Takes the phase in cycles and sets the pair by direct evaluation, which removes the rounding
// error that repeated calls of rotate build up.
void Engine::Oscillator::anchor (double phase) noexcept
{
    sine = std::sin (twoPi * phase);
    cosine = std::cos (twoPi * phase);
}

void Engine::Oscillator::rotate() noexcept
{
    // The angle-sum formulas turn the pair by one step. The new sine waits in s because the cosine
    // line still needs the old one.
    const double s = sine * step.cosine + cosine * step.sine;
    cosine = cosine * step.cosine - sine * step.sine;
    sine = s;
}

Engine::Oscillator::Step Engine::Oscillator::stepFor (double phaseIncrement) noexcept
{
    return { std::sin (twoPi * phaseIncrement), std::cos (twoPi * phaseIncrement) };
}

/** The wow and flutter oscillators over a run, in locals: the drive stage turns them in its own loop,
    and neither chain waits on the other. */
struct Engine::ModulationRun
{
#if CORVANE_DSP_WIDE
    // Wow in the low lane, flutter in the high one; each lane takes the scalar steps.
    __m128d sine, cosine, stepSine, stepCosine, at, step;
    // Frames left until the next anchor; 0 means the next frame starts with one. It carries over
    // between runs, so run lengths do not shift the anchors.
    int countdown;

    explicit ModulationRun (const Engine& e) noexcept
        : sine (_mm_set_pd (e.flutter.sine, e.wow.sine))
        , cosine (_mm_set_pd (e.flutter.cosine, e.wow.cosine))
        , stepSine (_mm_set_pd (e.flutter.step.sine, e.wow.step.sine))
        , stepCosine (_mm_set_pd (e.flutter.step.cosine, e.wow.step.cosine))
        , at (_mm_set_pd (e.flutterPhase, e.wowPhase))
        , step (_mm_set_pd (7.0 / e.rate, 0.5 / e.rate))
        , countdown (e.modulationCountdown)
    {
    }

    void storeInto (Engine& e) const noexcept
    {
        // Without this write-back the next run would repeat the same stretch of modulation. The
        // low lane goes to wow and the high one to flutter, matching the constructor, where
        // _mm_set_pd takes the high lane first.
        e.wow.sine = _mm_cvtsd_f64 (sine);
        e.flutter.sine = _mm_cvtsd_f64 (_mm_unpackhi_pd (sine, sine));
        e.wow.cosine = _mm_cvtsd_f64 (cosine);
        e.flutter.cosine = _mm_cvtsd_f64 (_mm_unpackhi_pd (cosine, cosine));
        e.wowPhase = _mm_cvtsd_f64 (at);
        e.flutterPhase = _mm_cvtsd_f64 (_mm_unpackhi_pd (at, at));
        e.modulationCountdown = countdown;
    }

    /** The next frame's wow and flutter in milliseconds; none at quality 0. */
    CORVANE_DSP_INLINE double next (const Frames::Values& v) noexcept
    {
        // The test sees the count before it is lowered. Anchoring at 0 and restarting from
        // anchorInterval - 1 puts the anchors exactly anchorInterval frames apart.
        if (countdown-- == 0)
        {
            Oscillator wowAnchor, flutterAnchor;
            wowAnchor.anchor (_mm_cvtsd_f64 (at));
            flutterAnchor.anchor (_mm_cvtsd_f64 (_mm_unpackhi_pd (at, at)));
            sine = _mm_set_pd (flutterAnchor.sine, wowAnchor.sine);
            cosine = _mm_set_pd (flutterAnchor.cosine, wowAnchor.cosine);
            countdown = Oscillator::anchorInterval - 1;
        }
        const double wowSine = _mm_cvtsd_f64 (sine),
                     flutterSine = _mm_cvtsd_f64 (_mm_unpackhi_pd (sine, sine));
        // At full settings wow swings by 2 ms and flutter by 0.2 ms either way, so the modulation
        // stays within 2.2 ms. The wet line's length relies on that bound.
        const double ms = flutterSine * v.flutter * 0.1 * 2.0 * v.quality + wowSine * v.wow * 2.0 * v.quality;
        const __m128d turned = _mm_add_pd (_mm_mul_pd (sine, stepCosine), _mm_mul_pd (cosine, stepSine));
        cosine = _mm_sub_pd (_mm_mul_pd (cosine, stepCosine), _mm_mul_pd (sine, stepSine));
        sine = turned;
        // Taking off 0 where a phase stays below 1 leaves it as it is.
        const __m128d one = _mm_set1_pd (1.0);
        at = _mm_add_pd (at, step);
        at = _mm_sub_pd (at, _mm_and_pd (_mm_cmpge_pd (at, one), one));
        return ms;
    }
#else
    Oscillator wow, flutter;
    double wowAt, flutterAt, wowStep, flutterStep;
    int countdown;

    explicit ModulationRun (const Engine& e) noexcept
        : wow (e.wow)
        , flutter (e.flutter)
        , wowAt (e.wowPhase)
        , flutterAt (e.flutterPhase)
        , wowStep (0.5 / e.rate)
        , flutterStep (7.0 / e.rate)
        , countdown (e.modulationCountdown)
    {
    }

    void storeInto (Engine& e) const noexcept
    {
        e.wow = wow;
        e.flutter = flutter;
        e.wowPhase = wowAt;
        e.flutterPhase = flutterAt;
        e.modulationCountdown = countdown;
    }

    /** The next frame's wow and flutter in milliseconds; none at quality 0. */
    double next (const Frames::Values& v) noexcept
    {
        if (countdown-- == 0)
        {
            wow.anchor (wowAt);
            flutter.anchor (flutterAt);
            countdown = Oscillator::anchorInterval - 1;
        }
        // The terms stand in the same order as in the wide form, since another order could round
        // differently.
        const double ms =
            flutter.sine * v.flutter * 0.1 * 2.0 * v.quality + wow.sine * v.wow * 2.0 * v.quality;
        wow.rotate();
        flutter.rotate();
        wowAt += wowStep;
        // One subtraction is enough, because a step is far below a whole cycle.
        if (wowAt >= 1.0)
            wowAt -= 1.0;
        flutterAt += flutterStep;
        if (flutterAt >= 1.0)
            flutterAt -= 1.0;
        return ms;
    }
#endif
};

// Needs rate and current to be up to date. Both channels get the same coefficients, and the wide
// drive loop relies on it by reading the left channel's for both. The filter states are kept, so a
// change of frequency does not clear the signal.
void Engine::designHeadBump()
{
    headBumpHz = current.bumpHz;
    headBump = peakingCoefficients (headBumpHz, rate);
    for (auto& channel : channels)
        channel.bump.coefficients = headBump;
}

void Engine::prepare (double sampleRate, int)
{
    // Comes first, as the lengths and coefficients below are derived from it.
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    // 12 ms, which is 576 frames at 48 kHz. It centres the moving tap, leaving room for the
    // modulation on both sides.
    baseDelay = (int) std::lrint (0.012 * rate);
    // The share of the remaining distance covered per frame for a time constant of 20 ms: about
    // 1/960 at 48 kHz.
    smoothing20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    designHeadBump();
    smoothing300 = 1.0 - std::exp (-1.0 / (0.3 * rate));
    onePole8k = 1.0 - std::exp (-twoPi * 8000.0 / rate);
    onePole5 = 1.0 - std::exp (-twoPi * 5.0 / rate);
    typeCutoffHz = 0.0; // made again for this rate

    // The longest delay is 12 + 2.2 = 14.2 ms, so 20 ms holds it, and the extra frames leave room
    // for the neighbour used in interpolation.
    const auto wetLength = (std::size_t) std::ceil (0.02 * rate) + 4;
    // One more than the delay wanted, because readLines starts at the slot after dryIndex, which
    // was written dryLength - 1 frames earlier.
    const auto dryLength = (std::size_t) (baseDelay + toneLatency + 1);
    for (auto& channel : channels)
    {
        channel.wet.assign (wetLength, 0.0);
        channel.dry.assign (dryLength, 0.0);
    }
    // A copy, because setParameters writes into its argument and then assigns it to current.
    Settings settings = current;
    setParameters (settings);
    oversampledTone.prepare (rate);
    plainTone.prepare (rate);
    reset();
}

// Clears all signal memory without resizing the lines and starts the noise and modulation from
// fixed points, so equal input after a reset meets equal noise. The glides jump to their targets.
void Engine::reset()
{
    for (auto& channel : channels)
    {
        std::fill (channel.wet.begin(), channel.wet.end(), 0.0);
        std::fill (channel.dry.begin(), channel.dry.end(), 0.0);
        channel.bump.reset();
        channel.plainRing.fill (0.0f);
        channel.stages = {};
    }
    // Seeded after the stages were cleared above; the other order would wipe the seeds.
    channels[0].stages.noiseState = leftNoiseSeed;
    channels[1].stages.noiseState = rightNoiseSeed;
    wetIndex = dryIndex = 0;
    inputPower = outputPower = 0.0;
    wowPhase = flutterPhase = 0.0;
    // The steps depend on the rate, so they are made here, where prepare has already set it. Wow
    // turns at 0.5 Hz and flutter at 7 Hz.
    wow.step = Oscillator::stepFor (0.5 / rate);
    flutter.step = Oscillator::stepFor (7.0 / rate);
    // Makes the first frame anchor both oscillators at phase 0, which replaces whatever sine and
    // cosine were left.
    modulationCountdown = 0;
    oversampledTone.reset();
    plainTone.reset();
    jumpToTargets();
    autoGain = 1.0;
}

// Puts each gliding value on its target in one go. glidesSettled needs no change here: if it is
// down, the next smoothing pass finds nothing moving and sets it.
void Engine::jumpToTargets() noexcept
{
    const Targets& t = targets;
    smoothed.wow = current.wow;
    smoothed.flutter = current.flutter;
    smoothed.bump = current.bump;
    smoothed.mix = current.mix;
    smoothed.output = current.output;
    inputGainFactor = t.inputGain;
    hot = t.hot;
    typeAmount = t.typeAmount;
    biasOffset = t.biasOffset;
    biasAmount = t.biasAmount;
    noiseAmplitude = t.noiseAmplitude;
    quality = t.quality;
    highQualityAmount = t.highQuality;
    oversampledAmount = t.oversampled;
    // Cleared, the oversampled tone block holds what it would after running on silence.
    oversampledFrames = t.oversampled > 0.0 ? warmFrames : 0;
}

void Engine::smoothTowardsTargets() noexcept
{
    // Once every value stands on its target the steps change nothing until a target moves.
    if (glidesSettled)
        return;
    const double k = smoothing20;
    bool moved = false;
    // glide stands on the left of || so that it is evaluated whatever moved holds. With the order
    // reversed, the first value that moved would stop the later ones from gliding.
    moved = glide (smoothed.wow, current.wow, k) || moved;
    moved = glide (smoothed.flutter, current.flutter, k) || moved;
    moved = glide (smoothed.bump, current.bump, k) || moved;
    moved = glide (smoothed.mix, current.mix, k) || moved;
    moved = glide (smoothed.output, current.output, k) || moved;
    moved = glide (inputGainFactor, targets.inputGain, k) || moved;
    moved = glide (hot, targets.hot, k) || moved;
    moved = glide (typeAmount, targets.typeAmount, k) || moved;
    moved = glide (biasOffset, targets.biasOffset, k) || moved;
    moved = glide (biasAmount, targets.biasAmount, k) || moved;
    moved = glide (noiseAmplitude, targets.noiseAmplitude, k) || moved;
    moved = glide (quality, targets.quality, k) || moved;
    moved = glide (highQualityAmount, targets.highQuality, k) || moved;
    // The oversampled path fades in only once its rings hold this signal.
    moved =
        glide (oversampledAmount, oversampledFrames >= warmFrames ? targets.oversampled : 0.0, k) || moved;
    // Set only after a pass in which no value moved. The oversampled amount can rest at 0 while
    // its rings fill, so processFrames lowers the flag again once they are warm.
    glidesSettled = !moved;
}

// Keeps the last result, because it is asked for every frame and the exponential changes only with
// the cutoff. A new rate must clear typeCutoffHz, as prepare does.
double Engine::typeLowPassCoefficient (double cutoffHz) noexcept
{
    if (cutoffHz != typeCutoffHz)
    {
        typeCutoffHz = cutoffHz;
        typeCoefficient = 1.0 - std::exp (-twoPi * cutoffHz / rate);
    }
    return typeCoefficient;
}

// Caches the last conversion, so a settled level costs one comparison instead of a power.
double Engine::outputGain (double db) noexcept
{
    if (db != outputDb)
    {
        outputDb = db;
        outputFactor = dsp::dynamics::dbToGain (outputDb, dsp::dynamics::DbForm::pow);
    }
    return outputFactor;
}

// Cuts the block into runs that fit the arrays in frames. A null right channel means mono: the
// left input then feeds both channels and only the left output is written. Without a left channel,
// with no frames or before prepare, the buffers stay as they are.
void Engine::process (float* left, float* right, int count, bool bypassed)
{
    if (left == nullptr || count < 1 || !isPrepared())
        return;
    for (int start = 0; start < count; start += Frames::length)
        processFrames (left + start, right != nullptr ? right + start : nullptr,
                       std::min (Frames::length, count - start), bypassed);
}

void Engine::storeValues (Frames::Values& v) const noexcept
{
    const Settings& s = current;
    // A stage runs while its amount is still above 0 or its switch is on. The first part lets it
    // fade out after being switched off, the second keeps it running from the first frame of a
    // fade-in.
    v.typeRuns = typeAmount > 0.0 || s.tapeType != 0;
    v.biasRuns = biasAmount > 0.0 || s.bias != 0.0 || s.biasMode != 1;
    v.wearRuns = highQualityAmount > 0.0 || s.quality > 0.5;
    v.noiseRuns = noiseAmplitude > 0.0 || s.noiseType != 0;
    v.hot = hot;
    v.oversampledAmount = oversampledAmount;
    v.biasAmount = biasAmount;
    v.typeAmount = typeAmount;
    v.highQualityAmount = highQualityAmount;
    v.quality = quality;
    v.noiseLevel = 2.0 * quality * noiseAmplitude;
    v.wow = smoothed.wow;
    v.flutter = smoothed.flutter;
    v.mix = smoothed.mix;
    v.outputDb = smoothed.output;
    v.drive = (hot + 1.0) * inputGainFactor;
    v.biasOffset = biasOffset;
    v.bump = smoothed.bump;
}

// Fills the modulation and the input of both saturation paths. It needs f.input and the first
// varying entries of f.values, and varying must be at least 1.
void Engine::driveFrames (int count, int varying) noexcept
{
    // Drive: the head bump blended in, the hot boost, the input gain and the bias offset.
    auto& f = frames;
#if CORVANE_DSP_WIDE
    // Both channels side by side, each step as the scalar form rounds it.
    auto& leftBump = channels[0].bump;
    auto& rightBump = channels[1].bump;
    const auto& k = leftBump.coefficients;
    const __m128d b0 = _mm_set1_pd (k[0]), b1 = _mm_set1_pd (k[1]), b2 = _mm_set1_pd (k[2]),
                  a1 = _mm_set1_pd (k[3]), a2 = _mm_set1_pd (k[4]);
    // Filter states smaller than 1e-30 are set to zero, so a decaying tail does not sink into slow
    // denormal numbers. Masking off the sign bit gives the magnitude to compare.
    const __m128d signBit = _mm_set1_pd (-0.0), tiny = _mm_set1_pd (1e-30);
    __m128d s1 = _mm_set_pd (rightBump.s1, leftBump.s1), s2 = _mm_set_pd (rightBump.s2, leftBump.s2);
    const auto flushed = [&] (__m128d state)
    { return _mm_andnot_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, state), tiny), state); };
    ModulationRun modulation (*this);
    for (int n = 0; n < count; ++n)
    {
        // From frame varying on, the index stays on the last stored record, whose values still
        // hold because the glides have settled.
        const auto& v = f.values[std::min (n, varying - 1)];
        f.modulationMs[n] = modulation.next (v);
        const __m128d x = _mm_set_pd (f.input[1][n], f.input[0][n]);
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = flushed (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2));
        s2 = flushed (_mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y)));
        // A bump of 0 leaves the input as it is and 1 gives the full filter output. The filter
        // runs either way, so its state is current when the amount rises.
        const __m128d blended = _mm_add_pd (x, _mm_mul_pd (_mm_sub_pd (y, x), _mm_set1_pd (v.bump)));
        const __m128 u = _mm_cvtpd_ps (
            _mm_add_pd (_mm_set1_pd (v.biasOffset), _mm_mul_pd (blended, _mm_set1_pd (v.drive))));
        f.oversampled[0][n] = f.plain[0][n] = _mm_cvtss_f32 (u);
        f.oversampled[1][n] = f.plain[1][n] = _mm_cvtss_f32 (_mm_shuffle_ps (u, u, 1));
    }
    leftBump.s1 = _mm_cvtsd_f64 (s1);
    rightBump.s1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
    leftBump.s2 = _mm_cvtsd_f64 (s2);
    rightBump.s2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
#else
    ModulationRun modulation (*this);
    for (int n = 0; n < count; ++n)
    {
        const auto& v = f.values[std::min (n, varying - 1)];
        f.modulationMs[n] = modulation.next (v);
        for (int c = 0; c < 2; ++c)
        {
            const double x = f.input[c][n];
            const double bumped = channels[(size_t) c].bump.processFlushingTiny (x);
            f.oversampled[c][n] = f.plain[c][n] =
                (float) (v.biasOffset + (x + (bumped - x) * v.bump) * v.drive);
        }
    }
#endif
    // Hands the oscillators, phases and countdown back for the next run.
    modulation.storeInto (*this);
}

// Takes one run through all stages. The order matters: values and input before the drive stage,
// both lines read before this run is written into them, and dryIndex moved last.
void Engine::processFrames (float* left, float* right, int count, bool bypassed)
{
    const auto wetLength = (int) channels[0].wet.size();
    const auto dryLength = (int) channels[0].dry.size();
    const Settings& s = current;
    auto& f = frames;

    // Decided before the glides, which only move the amount towards the switch's setting.
    const bool oversampledRuns = oversampledAmount > 0.0 || targets.oversampled > 0.0;

    // The controls and the drive stage, frame by frame, up to the tone blocks.
    // Frames from `varying` on share the values of the one before: their glides moved nothing.
    int varying = 0;
    // If the glides come to rest at frame 5, frames 0 to 4 have stored records and varying is 5.
    // Frame 0 is always stored, so there is a record to share even when nothing moves.
    for (int frame = 0; frame < count && (frame == 0 || !glidesSettled); ++frame)
    {
        smoothTowardsTargets();
        if (frame == 0 || !glidesSettled)
        {
            varying = frame + 1;
            storeValues (f.values[frame]);
        }
    }
    // Settled, a glide returns at once and the frame takes the values of the one before.
    for (int c = 0; c < 2; ++c)
    {
        // Infinite and not-a-number samples count as silence.
        dsp::dynamics::finitesOrZero (c == 1 && right != nullptr ? right : left, f.input[c],
                                      (std::size_t) count);
    }
    driveFrames (count, varying);

    // Saturation. The plain path is held and fed its dry input while the oversampled one runs
    // alone, so its ring holds this moment's signal, not an old one, when a crossfade starts. Once
    // the oversampled one has faded out it rests, its settings still gliding.
    if (oversampledRuns)
        oversampledTone.processOversampled (f.oversampled[0], f.oversampled[1], count, false);
    else
        oversampledTone.process (f.oversampled[0], f.oversampled[1], count, true);
    for (int n = 0; n < count;)
    {
        // The held flag applies to a whole call, so the run is cut wherever the amount reaches or
        // leaves exactly 1. glide lands on its target exactly, which makes the comparison
        // dependable.
        const bool oversampledOnly = f.values[std::min (n, varying - 1)].oversampledAmount == 1.0;
        int end = n + 1;
        while (end < varying && end < count && (f.values[end].oversampledAmount == 1.0) == oversampledOnly)
            ++end;
        if (end >= varying) // the frames from varying on share the last frame's setting
            end = count;
        plainTone.process (f.plain[0] + n, f.plain[1] + n, end - n, oversampledOnly);
        n = end;
    }
    // Going back to 0 makes a later switch-on wait until the rings have filled again.
    if (!oversampledRuns)
        oversampledFrames = 0;
    else if (oversampledFrames < warmFrames && (oversampledFrames += count) >= warmFrames)
        glidesSettled = false; // the oversampled amount may move now

    // The stages below run a stage at a time over the run: only the ones that carry state from frame
    // to frame run frame by frame, and only when they are on. A frame from `varying` on takes the
    // values of the one before, so the loops over those frames hoist them.
    const auto valuesAt = [&f, varying] (int n) CORVANE_DSP_ALWAYS_INLINE -> const Frames::Values&
    { return f.values[std::min (n, varying - 1)]; };
    const int settledFrom = std::min (varying, count);
    const Frames::Values& last = f.values[varying - 1];

    // The crossfade against the plain path delayed by the tone latency; the chain works on f.wet.
    for (int c = 0; c < 2; ++c)
    {
        // The ring holds the plain path's last toneLatency samples, oldest first.
        auto& ring = channels[(size_t) c].plainRing;
        // The old samples come first and the new ones behind them, so delayed[n] is the plain path
        // toneLatency frames before frame n, level in time with the oversampled path. The copy
        // back into the ring also works for a run shorter than the latency.
        float delayed[toneLatency + Frames::length];
        std::copy (ring.begin(), ring.end(), delayed);
        std::copy_n (f.plain[c], count, delayed + toneLatency);
        std::copy_n (delayed + count, toneLatency, ring.begin());

        const float* oversampledIn = f.oversampled[c];
        double* y = f.wet[c];
        const auto crossfade = [] (const Frames::Values& v, double oversampled, double plain)
                                   CORVANE_DSP_ALWAYS_INLINE
        {
            const double saturated = v.oversampledAmount == 1.0
                                         ? oversampled
                                         : plain + (oversampled - plain) * v.oversampledAmount;
            // Without the hot boost the level needs no restoring, and a division by 1 changes nothing.
            return v.hot == 0.0 ? saturated : saturated / (v.hot + 1.0);
        };
        // Gliding frames take their own values. The loops below do the same sums for the settled
        // rest with the choices made once outside, so a change to crossfade has to be repeated
        // there.
        for (int n = 0; n < settledFrom; ++n)
            y[n] = crossfade (f.values[n], oversampledIn[n], delayed[n]);
        if (last.oversampledAmount == 1.0 && last.hot == 0.0)
            for (int n = settledFrom; n < count; ++n)
                y[n] = oversampledIn[n];
        else if (last.oversampledAmount == 1.0)
            for (int n = settledFrom; n < count; ++n)
                y[n] = (double) oversampledIn[n] / (last.hot + 1.0);
        else
        {
            const double amount = last.oversampledAmount, hotGain = last.hot + 1.0;
            for (int n = settledFrom; n < count; ++n)
                y[n] = delayed[n] + ((double) oversampledIn[n] - delayed[n]) * amount;
            if (last.hot != 0.0)
                for (int n = settledFrom; n < count; ++n)
                    y[n] /= hotGain;
        }
    }

    // Bias DC removal, tape-type and wear low-passes and noise, a channel at a time.
    bool anyStageRuns = false;
    // Checking the frames with their own records covers the run, since the later ones share the
    // last record.
    for (int n = 0; n < settledFrom; ++n)
    {
        const auto& v = f.values[n];
        anyStageRuns = anyStageRuns || v.biasRuns || v.typeRuns || v.wearRuns || v.noiseRuns;
    }
    if (anyStageRuns)
        for (int c = 0; c < 2; ++c)
        {
            // A working copy for the loop. It has to be stored back after the last frame, or the
            // filters and the noise would start again from old state.
            auto channel = channels[(size_t) c].stages;
            double* y = f.wet[c];
            for (int n = 0; n < count; ++n)
            {
                const auto& v = valuesAt (n);
                double value = y[n];
                if (v.biasRuns)
                {
                    // The follower settles on the constant part of the signal with a 5 Hz
                    // one-pole. Subtracting it removes the offset that the drive stage added.
                    channel.biasFollower += (value - channel.biasFollower) * onePole5;
                    value -= channel.biasFollower * v.biasAmount;
                }
                if (v.typeRuns)
                {
                    const double k = typeLowPassCoefficient (tapeCutoffsHz[s.tapeType]);
                    channel.typeLowPass += (value - channel.typeLowPass) * k;
                    value += (channel.typeLowPass - value) * v.typeAmount;
                }
                if (v.wearRuns)
                {
                    // A one-pole low-pass at 8 kHz, blended in as quality rises from 0.5 to 1. The
                    // filter itself gets the full signal whatever the blend.
                    channel.wearLowPass += (value - channel.wearLowPass) * onePole8k;
                    value += (channel.wearLowPass - value) * v.highQualityAmount;
                }
                if (v.noiseRuns)
                {
                    const double white = nextWhite (channel.noiseState);
                    double noise;
                    // Type 1 smooths the white noise with a one-pole and raises its level. The
                    // other branch takes half the difference between neighbouring samples, which
                    // favours high frequencies. noiseFilter holds the smoothed value in one and
                    // the previous white sample in the other.
                    if (s.noiseType == 1)
                    {
                        channel.noiseFilter += (white - channel.noiseFilter) * 0.08;
                        noise = channel.noiseFilter * 2.2;
                    }
                    else
                    {
                        noise = (white - channel.noiseFilter) * 0.5;
                        channel.noiseFilter = white;
                    }
                    value += v.noiseLevel * noise;
                }
                y[n] = value;
            }
            channels[(size_t) c].stages = channel;
        }

    // Auto gain; off and at rest on 1 it leaves the gain alone.
    double gainNow = autoGain;
    if (s.autoGain || gainNow != 1.0)
    {
        double powerIn = inputPower, powerOut = outputPower;
        for (int n = 0; n < count; ++n)
        {
            // Tested again for each frame: with auto gain off, the work stops as soon as the gain
            // has glided back to exactly 1.
            if (s.autoGain || gainNow != 1.0)
            {
                const double x[2] = { f.input[0][n], f.input[1][n] };
                const double y[2] = { f.wet[0][n], f.wet[1][n] };
                powerIn += ((x[0] * x[0] + x[1] * x[1]) * 0.5 - powerIn) * smoothing300;
                powerOut += ((y[0] * y[0] + y[1] * y[1]) * 0.5 - powerOut) * smoothing300;
                // An input power of 0.04 against 0.16 gives sqrt (0.25) = 0.5. The added 1e-9
                // makes silence on both sides give 1 instead of 0 / 0, and the clamp keeps the
                // correction within about 12 dB either way.
                const double target =
                    s.autoGain ? std::clamp (std::sqrt ((powerIn + 1e-9) / (powerOut + 1e-9)), 0.25, 4.0)
                               : 1.0;
                glide (gainNow, target, smoothing300);
            }
            f.autoGain[n] = gainNow;
        }
        inputPower = powerIn;
        outputPower = powerOut;
        autoGain = gainNow;
    }
    else
        std::fill_n (f.autoGain, count, gainNow);

    // The output gain and the mix are laid out per frame, so the read stage needs no access to the
    // stored records.
    for (int n = 0; n < settledFrom; ++n)
    {
        f.outputGain[n] = outputGain (f.values[n].outputDb);
        f.mix[n] = f.values[n].mix;
    }
    std::fill (f.outputGain + settledFrom, f.outputGain + count, outputGain (last.outputDb));
    std::fill (f.mix + settledFrom, f.mix + count, last.mix);
    // Rounds the wet signal to float precision before it enters the line, although the line itself
    // stores doubles.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < count; ++n)
            f.wet[c][n] = (double) (float) f.wet[c][n];

    // wetIndex moves on here, so the reads and the write below take the run's first slot from
    // wetStart. dryIndex moves only after them, because the readers start from it.
    const int wetStart = wetIndex;
    wetIndex = (wetIndex + count) % wetLength;
#if CORVANE_DSP_WIDE
    // Checked at run time, since readLinesWide holds AVX2 instructions that a processor without
    // them cannot execute.
    if (dsp::simd::hasAvx2())
        readLinesWide (left, right, count, bypassed, wetStart);
    else
#endif
        readLines (left, right, count, bypassed, wetStart);

    // A run is shorter than either line, so each takes it in at most two stretches.
    const auto write = [count] (std::vector<double>& line, int at, const double* values)
    {
        // With a line of 964 slots, a run of 32 frames starting at 950 puts 14 values at the end
        // and 18 at the front.
        const int first = std::min (count, (int) line.size() - at);
        std::copy_n (values, first, line.data() + at);
        std::copy_n (values + first, count - first, line.data());
    };
    for (int c = 0; c < 2; ++c)
    {
        write (channels[(size_t) c].dry, dryIndex, f.input[c]);
        write (channels[(size_t) c].wet, wetStart, f.wet[c]);
    }
    dryIndex = (dryIndex + count) % dryLength;
}

// Turns a frame's modulated delay into two neighbouring slots and a fraction. With writer 100, a
// delay of 576.25 and 964 slots, the position is -476.25 + 964 = 487.75: slots 487 and 488,
// fraction 0.75.
CORVANE_DSP_INLINE void Engine::placeTap (int n, int writer, int wetLength) noexcept
{
    auto& f = frames;
    const double delay = baseDelay + f.modulationMs[n] * rate / 1000.0;
    double position = writer - delay;
    if (position < 0.0)
        position += wetLength;
    int i = (int) position;
    // Taken before the wrap below, so it stays between 0 and 1 even when i is moved back by a
    // whole length.
    const double fraction = position - i;
    if (i >= wetLength) // a position a rounding step below 0 wraps onto the length itself
        i -= wetLength;
    f.whole[n] = i;
    f.next[n] = i + 1 == wetLength ? 0 : i + 1;
    f.fraction[n] = fraction;
}

CORVANE_DSP_INLINE float Engine::frameOutput (const double* wetLine, double dry, int n,
                                              bool bypassed) const noexcept
{
    // The bypass returns the delayed dry signal, not the input of this moment, so switching it
    // does not shift the sound in time.
    if (bypassed)
        return (float) dry;
    const auto& f = frames;
    const double a = wetLine[f.whole[n]], b = wetLine[f.next[n]];
    const double wet = a + (b - a) * f.fraction[n];
    // Auto gain acts on the wet part alone, while the output gain acts on the mix. At mix 0 the
    // result is the delayed dry signal times the output gain.
    return (float) ((dry + (wet * f.autoGain[n] - dry) * f.mix[n]) * f.outputGain[n]);
}

// Runs before this run is stored in the lines, so a tap has to reach back to earlier runs. The
// taps are placed once and serve both channels, which keeps wow and flutter equal on the two
// sides.
void Engine::readLines (float* left, float* right, int count, bool bypassed, int wetStart) noexcept
{
    const auto wetLength = (int) channels[0].wet.size();
    const auto dryLength = (int) channels[0].dry.size();
    for (int n = 0, writer = wetStart; n < count; ++n)
    {
        placeTap (n, writer, wetLength);
        writer = writer + 1 == wetLength ? 0 : writer + 1;
    }
    for (int c = 0; c < 2; ++c)
    {
        float* out = c == 0 ? left : right;
        if (out == nullptr)
            continue;
        const double* dryLine = channels[(size_t) c].dry.data();
        const double* wetLine = channels[(size_t) c].wet.data();
        for (int n = 0, dryRead = dryIndex; n < count; ++n)
        {
            // Advanced before the read: dryIndex itself is the oldest slot, and the one after it
            // lies baseDelay + toneLatency frames back, in line with the unmodulated wet path.
            dryRead = dryRead + 1 == dryLength ? 0 : dryRead + 1;
            out[n] = frameOutput (wetLine, dryLine[dryRead], n, bypassed);
        }
    }
}

#if CORVANE_DSP_WIDE
// Does what readLines does, four frames at a time, with the sums in the same order; a change to
// one has to be made in the other. The scalar helpers take the last frames.
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2 void
Engine::readLinesWide (float* left, float* right, int count, bool bypassed, int wetStart) noexcept
{
    auto& f = frames;
    const auto wetLength = (int) channels[0].wet.size();
    const auto dryLength = (int) channels[0].dry.size();
    // Rounds down to a multiple of 4: of 30 frames, 28 go the wide way and 2 the scalar way.
    const int whole = count & ~3;
    const __m128i steps = _mm_setr_epi32 (0, 1, 2, 3), one = _mm_set1_epi32 (1);
    // Positions run on by at most a run's length, so one length taken off wraps them.
    const auto wrapped = [one] (__m128i at, int length) CORVANE_DSP_ALWAYS_INLINE
    {
        const __m128i size = _mm_set1_epi32 (length);
        // The comparison gives a mask of ones where a position is past the end. For a length of
        // 964, 966 becomes 2 and 963 stays. The result is wrong from twice the length on.
        return _mm_sub_epi32 (at, _mm_and_si128 (_mm_cmpgt_epi32 (at, _mm_sub_epi32 (size, one)), size));
    };
    const __m256d delayBase = _mm256_set1_pd ((double) baseDelay), perMs = _mm256_set1_pd (rate),
                  thousand = _mm256_set1_pd (1000.0), wetSize = _mm256_set1_pd ((double) wetLength);
    for (int n = 0; n < whole; n += 4)
    {
        const __m128i writer = wrapped (_mm_add_epi32 (_mm_set1_epi32 (wetStart + n), steps), wetLength);
        const __m256d delay = _mm256_add_pd (
            delayBase, _mm256_div_pd (_mm256_mul_pd (_mm256_loadu_pd (f.modulationMs + n), perMs), thousand));
        __m256d position = _mm256_sub_pd (_mm256_cvtepi32_pd (writer), delay);
        // Adds a length just in the lanes whose position is negative. Truncation below then equals
        // rounding down, as no lane is left under 0.
        position = _mm256_blendv_pd (position, _mm256_add_pd (position, wetSize),
                                     _mm256_cmp_pd (position, _mm256_setzero_pd(), _CMP_LT_OQ));
        const __m128i truncated = _mm256_cvttpd_epi32 (position);
        _mm256_storeu_pd (f.fraction + n, _mm256_sub_pd (position, _mm256_cvtepi32_pd (truncated)));
        const __m128i i = wrapped (truncated, wetLength);
        _mm_storeu_si128 ((__m128i*) (f.whole + n), i);
        _mm_storeu_si128 ((__m128i*) (f.next + n), wrapped (_mm_add_epi32 (i, one), wetLength));
    }
    for (int n = whole; n < count; ++n)
        placeTap (n, (wetStart + n) % wetLength, wetLength);

    for (int c = 0; c < 2; ++c)
    {
        float* out = c == 0 ? left : right;
        if (out == nullptr)
            continue;
        const double* dryLine = channels[(size_t) c].dry.data();
        const double* wetLine = channels[(size_t) c].wet.data();
        for (int n = 0; n < whole; n += 4)
        {
            const __m128i dryRead =
                wrapped (_mm_add_epi32 (_mm_set1_epi32 (dryIndex + 1 + n), steps), dryLength);
            // Where the four reads of a line stand side by side, one load takes them.
            const int firstDry = _mm_cvtsi128_si32 (dryRead);
            const __m256d dry =
                firstDry + 3 < dryLength ? _mm256_loadu_pd (dryLine + firstDry) : gathered (dryLine, dryRead);
            __m256d value = dry;
            if (!bypassed)
            {
                const __m128i at = _mm_loadu_si128 ((const __m128i*) (f.whole + n));
                __m256d a, b;
                // True when no tap sits on the line's last slot. One that does has its neighbour
                // at slot 0, where a load of two adjacent values would run past the end, so the
                // other branch gathers both taps by index.
                if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (at, _mm_set1_epi32 (wetLength - 1))) == 0)
                {
                    // Each frame's two taps are neighbours: one load a frame, then apart.
                    const auto pair = [wetLine, &f, n] (int k) CORVANE_DSP_ALWAYS_INLINE
                    { return _mm_loadu_pd (wetLine + f.whole[n + k]); };
                    // Frames 0 and 2 go into one register and 1 and 3 into the other, because the
                    // unpack instructions work within each half. The low unpack then gives the
                    // first taps in frame order and the high one the second taps.
                    const __m256d even = _mm256_set_m128d (pair (2), pair (0)),
                                  odd = _mm256_set_m128d (pair (3), pair (1));
                    a = _mm256_unpacklo_pd (even, odd);
                    b = _mm256_unpackhi_pd (even, odd);
                }
                else
                {
                    a = gathered (wetLine, at);
                    b = gathered (wetLine, _mm_loadu_si128 ((const __m128i*) (f.next + n)));
                }
                const __m256d wet =
                    _mm256_add_pd (a, _mm256_mul_pd (_mm256_sub_pd (b, a), _mm256_loadu_pd (f.fraction + n)));
                // The same steps as in frameOutput: auto gain on the wet signal, the mix against
                // dry, then the output gain.
                const __m256d blended = _mm256_add_pd (
                    dry,
                    _mm256_mul_pd (_mm256_sub_pd (_mm256_mul_pd (wet, _mm256_loadu_pd (f.autoGain + n)), dry),
                                   _mm256_loadu_pd (f.mix + n)));
                value = _mm256_mul_pd (blended, _mm256_loadu_pd (f.outputGain + n));
            }
            _mm_storeu_ps (out + n, _mm256_cvtpd_ps (value));
        }
        for (int n = whole; n < count; ++n)
            out[n] = frameOutput (wetLine, dryLine[(dryIndex + 1 + n) % dryLength], n, bypassed);
    }
}
#endif
} // namespace corvane::tape
