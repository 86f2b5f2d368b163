/*
 * Runs the guitar's audio through compressor, drive, chorus, delay, amplifier, cabinet, equaliser,
 * room and stereo width, then a soft ceiling. prepare sizes the buffers and must come first;
 * applySettings stores a block's settings and derives the parameters of the stages in use; process
 * cuts the audio into chunks the scratch buffers can hold. Most stages switch through a ramp, so a
 * stage turned off keeps running until it has faded out. The stages share the scratch buffers, so
 * their order and their choice of buffer matter.
 */
#include "instruments/guitar/EffectChain.h"

#include "instruments/guitar/BiquadPairs.h"

#include "dsp/simd/TanhBlock.h"
#include "dsp/simd/WideKernels.h"

#include "dsp/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::guitar
{
namespace
{
constexpr double twoPi = 6.283185307179586;

struct RoomPreset
{
    double decay, size, damping, preDelayMs;
};
// Indexed by the room setting, in the order of CabinetRoomImpulses::roomIds: hall, studio, plate,
// cathedral. These shape the algorithmic room, which plays when no impulse is ready for the
// preset.
constexpr std::array<RoomPreset, 4> roomPresets { {
    { 1.8, 0.9, 6000, 18 },
    { 0.5, 0.5, 3500, 6 },
    { 1.4, 0.8, 9000, 4 },
    { 4.2, 1.4, 4000, 35 },
} };

double clampPercent (double v)
{
    return std::clamp (v, 0.0, 100.0);
}
} // namespace

EffectChain::EffectChain() = default;

void EffectChain::loadLibraries (const std::vector<juce::File>& roots)
{
    juce::Array<juce::File> searched;
    for (const auto& root : roots)
        searched.add (root);
    impulses.loadCabLibrary (corvane::impulses::findImpulseLibraryFolder (
        searched, CabinetRoomImpulses::cabinetFolder, "cabs.json"));
    impulses.loadRoomLibrary (corvane::impulses::findImpulseLibraryFolder (
        searched, CabinetRoomImpulses::roomFolder, "rooms.json"));
}

void EffectChain::prepare (double sampleRate, int maxBlock)
{
    // The comparison rejects NaN as well as zero and negative rates, isfinite rejects infinity.
    rate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 48000.0;
    maxChunk = std::max (1, maxBlock);
    // NaN equals nothing, itself included, so the next applySettings with an active drive designs
    // its filters for the new rate whatever the tone is.
    designedDriveTone = std::numeric_limits<double>::quiet_NaN();
    // A ramp crosses from 0 to 1 in 10 ms, 480 samples at 48 kHz.
    const auto step = 1.0 / (rate * 0.01);
    for (auto* ramp : { &compRamp, &driveRamp, &chorusRamp, &ampRamp, &cabRamp, &roomRamp })
        ramp->step = step;
    // One-pole coefficients with time constants of 8 ms for attack and 180 ms for release.
    compAttack = 1.0 - std::exp (-1.0 / (rate * 0.008));
    compRelease = 1.0 - std::exp (-1.0 / (rate * 0.18));
    saturator.prepare (rate);
    // 50 ms and 8 samples, 2408 at 48 kHz, well beyond the 19 ms the chorus reads back at most.
    for (auto& line : chorusLines)
        line.assign ((size_t) ((int) (rate * 0.05) + 8), 0.0f);
    delay.prepare (rate);
    for (auto& buffer : scratch)
        buffer.assign ((size_t) maxChunk, 0.0f);
    for (auto& buffer : roomScratch)
        buffer.assign ((size_t) maxChunk, 0.0f);
    // 25 ms, 1200 samples at 48 kHz. At least 1, since amplifier divides by it.
    crossfadeLength = std::max (1, (int) (rate * 0.025));
    cabinetFilters.prepare (rate);
    impulses.prepare (rate);
    algorithmicRoom.prepare (rate);
    prepared = true;
    reset();
    // Matches no preset index, so the next applySettings with the room on sends its parameters
    // again.
    appliedRoom = -1;
}

void EffectChain::reset()
{
    compGain = 1.0;
    compEnvelope = 0.0;
    // Targets first, then each ramp jumps to its own: after a reset a stage is fully in or fully
    // out, with no fade from the old state.
    setRampTargets();
    for (auto* ramp : { &compRamp, &driveRamp, &chorusRamp, &ampRamp, &cabRamp, &roomRamp })
        ramp->value = ramp->on ? 1.0 : 0.0;
    saturator.reset();
    for (auto& f : driveHighPass)
        f.reset();
    for (auto& f : driveLowPass)
        f.reset();
    for (auto& line : chorusLines)
        std::fill (line.begin(), line.end(), 0.0f);
    chorusWrite = 0;
    chorusPhase = 0.0;
    delay.reset();
    activeAmp.reset();
    fadingAmp.reset();
    crossfadeCount = 0;
    cabinetFilters.reset();
    impulses.fir().reset();
    // roomStage sets the flag, so a convolver that has not run since the last reset is left alone.
    if (convolverUsed)
        impulses.convolver().clear();
    convolverUsed = false;
    for (auto& band : eqBands)
        for (auto& f : band)
            f.reset();
    algorithmicRoom.reset();
    smoothedWidth = settings.width / 100.0;
}

void EffectChain::setRampTargets()
{
    compRamp.on = settings.compOn;
    driveRamp.on = settings.driveOn;
    chorusRamp.on = settings.chorusOn;
    ampRamp.on = settings.ampOn;
    // A negative index means no cabinet. A room at zero mix counts as off too, so its stage can go
    // idle.
    cabRamp.on = settings.cab >= 0;
    roomRamp.on = settings.roomOn && settings.roomMix > 0.0;
}

void EffectChain::applySettings (const EffectSettings& s)
{
    settings = s;
    setRampTargets();

    if (compRamp.active())
    {
        const auto v = clampPercent (s.compSustain) / 100.0;
        // Sustain 0 gives a ratio of 1.5 above -8 dB, sustain 100 a ratio of 6 above -30 dB.
        compRatio = 1.5 + 4.5 * v;
        compThresholdDb = -8.0 - 22.0 * v;
        // Level 50 adds nothing and its ends add or take 12 dB. The second term gives back 55 % of
        // the reduction a 0 dB peak would get: at sustain 100 that is 5/6 of 30 dB, 25 dB, so
        // 13.75 dB.
        compMakeUp = dsp::dynamics::dbToGain ((clampPercent (s.compLevel) - 50.0) * 0.24 -
                                              (1.0 - 1.0 / compRatio) * compThresholdDb * 0.55);
    }
    if (driveRamp.active())
    {
        const auto g = clampPercent (s.driveGain) / 100.0;
        saturator.setParameters (0.15 + 0.85 * g, 1.0, -8.0 * g);
        // Designed again only when the tone moves: a design a block was a short block's largest cost.
        if (!(s.driveTone == designedDriveTone))
        {
            designedDriveTone = s.driveTone;
            const auto highPass = dsp::Biquad::section (dsp::BiquadShape::highPass, 120.0, 0.0, 0.7071, rate,
                                                        dsp::nyquistClamp);
            // The cutoff moves geometrically with the tone: 1500 Hz at 0, about 3674 Hz at 50,
            // 9000 Hz at 100.
            const auto lowPass = dsp::Biquad::section (
                dsp::BiquadShape::lowPass, 1500.0 * std::pow (6.0, clampPercent (s.driveTone) / 100.0), 0.0,
                0.7071, rate, dsp::nyquistClamp);
            for (auto& f : driveHighPass)
                f.coefficients = highPass;
            for (auto& f : driveLowPass)
                f.coefficients = lowPass;
        }
    }
    // Full mix becomes 0.8, and the time goes from milliseconds to seconds, held between 0.05 and
    // 1.
    if (s.delayOn)
        delay.setParameters (clampPercent (s.delayMix) / 100.0 * 0.8,
                             std::clamp (s.delayTime, 50.0, 1000.0) / 1000.0, 0.38);
    // The mix is compared with the last one applied, not the last one seen, so a slow drift in
    // tiny steps still gets through once it adds up to more than 0.05.
    if (s.roomOn && (s.room != appliedRoom || std::abs (s.roomMix - appliedRoomMix) > 0.05))
    {
        appliedRoom = s.room;
        appliedRoomMix = s.roomMix;
        const auto& preset = roomPresets[(size_t) std::clamp (s.room, 0, 3)];
        dsp::FdnReverb::Settings room;
        room.decay = preset.decay;
        room.size = preset.size;
        room.damping = preset.damping;
        room.preDelayMs = preset.preDelayMs;
        room.mix = clampPercent (s.roomMix) / 100.0 * 0.45;
        room.width = 1.0;
        room.diffusion = 1.0;
        algorithmicRoom.setParameters (room);
    }
    // Only notes that a gain moved; equaliser designs the bands later. All five gains are taken
    // over at the first difference, so the search can stop there.
    const std::array<double, 5> gains { s.eqLow, s.eqMid, s.eqTone, s.eqPresence, s.eqAir };
    for (size_t b = 0; b < gains.size(); ++b)
        if (std::abs (gains[b] - eqGains[b]) > 1e-6)
        {
            eqGains = gains;
            eqRecompute = true;
            break;
        }
}

void EffectChain::process (float* left, float* right, int n)
{
    if (!prepared || left == nullptr || n <= 0 || maxChunk <= 0)
        return;
    // With maxChunk 512 a block of 1200 runs as 512, 512 and 176 samples. Every stage keeps its
    // state in members, so the cuts only bound the scratch buffers' use.
    for (int done = 0; done < n;)
    {
        const auto count = std::min (maxChunk, n - done);
        processChunk (left + done, right != nullptr ? right + done : nullptr, count, right == nullptr);
        done += count;
    }
}

// On entry left and right hold the stage's output and the dry buffers its input; the ramp moves
// between them, one step a sample for both channels.
void EffectChain::mixRamp (Ramp& ramp, float* left, float* right, const float* dryLeft, const float* dryRight,
                           int n)
{
    if (ramp.full())
    {
        // A full ramp stays at 1 the whole block: the same mix without the ramp's steps in between.
        for (int i = 0; i < n; ++i)
        {
            // Not shortened to the wet sample, which can differ in rounding: with dry 1 and wet
            // 1e-9 the float sum gives 0.
            left[i] = dryLeft[i] + (left[i] - dryLeft[i]) * 1.0f;
            right[i] = dryRight[i] + (right[i] - dryRight[i]) * 1.0f;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const auto r = (float) ramp.next();
        left[i] = dryLeft[i] + (left[i] - dryLeft[i]) * r;
        right[i] = dryRight[i] + (right[i] - dryRight[i]) * r;
    }
}

void EffectChain::processChunk (float* left, float* right, int n, bool mono)
{
    if (mono)
    {
        // Mono runs as two equal channels. This buffer stays the right channel through the whole
        // chunk, so no stage may use scratch[4] for its dry copy; they use 0 to 3.
        right = scratch[4].data();
        std::copy (left, left + n, right);
    }
    // Read before the stages run, because they advance their ramps: a fade-out ending inside this
    // chunk must still count for the ceiling below.
    const auto compActive = compRamp.active(), driveActive = driveRamp.active();
    if (compActive)
        compressor (left, right, n);
    if (driveActive)
        drive (left, right, n);
    if (chorusRamp.active())
        chorus (left, right, n);
    if (settings.delayOn)
        delay.process (left, right, n);
    const auto amplified = amplifierSection (left, right, n);
    const auto roomActive = roomRamp.active();
    if (roomActive)
        roomStage (left, right, n);
    width (left, right, n, mono);
    // The ceiling covers the stages that can raise the level through gain or summing here; chorus,
    // delay or width alone leave it out.
    if (amplified || roomActive || compActive || driveActive)
    {
        dsp::simd::softCeiling (left, n);
        if (!mono)
            dsp::simd::softCeiling (right, n);
    }
}

namespace
{
#if CORVANE_DSP_WIDE
CORVANE_DSP_BEGIN_AVX2_FMA
/** x^exponent for x ≥ 1, four at a time as exp (exponent · log x): within a few units in the last
    place of double of std::pow. count is a multiple of 4. */
void powersWide (double* values, int count, double exponent)
{
    const auto e = _mm256_set1_pd (exponent);
    // The aligned loads and stores need values on a 32-byte boundary, which compressorRun's array
    // provides.
    for (int i = 0; i < count; i += 4)
        _mm256_store_pd (values + i,
                         _ZGVdN4v_exp (_mm256_mul_pd (_ZGVdN4v_log (_mm256_load_pd (values + i)), e)));
}
CORVANE_DSP_END_AVX2_FMA
#endif

/** In place, values ≥ 1, room for count rounded up to 4. */
void powers (double* values, int count, double exponent, bool wide)
{
#if CORVANE_DSP_WIDE
    if (wide)
    {
        // The lanes past count are filled with 1, whose logarithm is 0, so they never hold stale
        // values: a count of 61 fills three and computes 64.
        std::fill (values + count, values + (count + 3) / 4 * 4, 1.0);
        powersWide (values, (count + 3) / 4 * 4, exponent);
        return;
    }
#endif
    // 1 marks samples at or under the threshold, so quiet passages skip the power altogether.
    for (int i = 0; i < count; ++i)
        values[i] = values[i] == 1.0 ? 1.0 : std::pow (values[i], exponent);
}

/** value + (target − value) × coefficient, as one fused step where Fused: the compressor's two
    followers wait on this every sample. */
template <bool Fused>
CORVANE_DSP_INLINE double follow (double value, double target, double coefficient)
{
    // fma rounds once where the other branch rounds twice, so the two paths may differ in the last
    // bits.
    if constexpr (Fused)
        return std::fma (target - value, coefficient, value);
    else
        return value + (target - value) * coefficient;
}
} // namespace

// A peak follower feeds a gain curve, and a second follower smooths the gain. Being inlined into
// its callers, the code is compiled for each caller's instruction set, which the fused variant
// relies on.
template <bool Fused>
CORVANE_DSP_INLINE void EffectChain::compressorRun (float* left, float* right, int n)
{
    const auto threshold = dsp::dynamics::dbToGain (compThresholdDb);
    // Gain is (envelope / threshold) to this power. At ratio 4 an envelope four times the
    // threshold, 12 dB over, gets 4^-0.75 = 0.354, about -9 dB, and ends 3 dB over.
    const auto exponent = 1.0 / compRatio - 1.0;
    // The envelope depends on nothing after it, so a stretch of it comes first and its powers are
    // taken together.
    constexpr int stretch = 64;
    // The length must stay a multiple of 4, since powers pads up to the next one inside this
    // array.
    alignas (32) double targets[stretch];
    auto envelope = compEnvelope, gain = compGain;
    for (int from = 0; from < n; from += stretch)
    {
        const auto length = std::min (stretch, n - from);
        float* l = left + from;
        float* r = right + from;
        for (int i = 0; i < length; ++i)
        {
            // The louder channel drives one gain for both, so compression does not shift the
            // stereo image.
            const double peak = std::max (std::abs (l[i]), std::abs (r[i]));
            envelope = follow<Fused> (envelope, peak, envelope < peak ? compAttack : compRelease);
            targets[i] = envelope <= threshold ? 1.0 : envelope / threshold;
        }
        powers (targets, length, exponent, Fused);
        for (int i = 0; i < length; ++i)
        {
            const auto target = targets[i];
            // A falling gain takes the fast attack, a rising one the slow release, the mirror of
            // the envelope above.
            gain = follow<Fused> (gain, target, target <= gain ? compAttack : compRelease);
            const auto ramp = compRamp.next();
            const auto g = gain * compMakeUp;
            l[i] = (float) (l[i] + (l[i] * g - l[i]) * ramp);
            r[i] = (float) (r[i] + (r[i] * g - r[i]) * ramp);
        }
    }
    compEnvelope = envelope;
    compGain = gain;
}

#if CORVANE_DSP_WIDE
// Call only after hasAvx2Fma has returned true, as compressor does; other processors lack these
// instructions.
CORVANE_DSP_TARGET_AVX2_FMA void EffectChain::compressorFused (float* left, float* right, int n)
{
    compressorRun<true> (left, right, n);
}
#endif

void EffectChain::compressor (float* left, float* right, int n)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2Fma())
    {
        compressorFused (left, right, n);
        return;
    }
#endif
    compressorRun<false> (left, right, n);
}

// The high-pass thins the lows before the saturator and the low-pass softens the harmonics it
// adds, so the order shapes the sound. The dry copy is taken first because all three work in
// place.
void EffectChain::drive (float* left, float* right, int n)
{
    auto* dryL = scratch[0].data();
    auto* dryR = scratch[1].data();
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    processBiquadPairs (&driveHighPass[0], &driveHighPass[1], 1, left, right, n);
    saturator.process (left, right, n, false);
    processBiquadPairs (&driveLowPass[0], &driveLowPass[1], 1, left, right, n);
    mixRamp (driveRamp, left, right, dryL, dryR, n);
}

namespace
{
/** The chorus's write index and sweep phase a sample on. */
CORVANE_DSP_INLINE void stepChorus (int& write, double& phase, int length, double increment)
{
    if (++write == length)
        write = 0;
    // One subtraction keeps the phase in [0, 1), as the increment is at most 6 Hz over the rate,
    // far below 1.
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
}
} // namespace

// Hands out copies of the write index, phase and ramp, so the loops work on locals. endChorus must
// store them back, or the next chunk would repeat this one's sweep and overwrite its samples. The
// values follow ChorusPass's field order, by which the callers unpack it.
EffectChain::ChorusPass EffectChain::beginChorus()
{
    // Squared for finer control at slow speeds: 0 gives 0.2 Hz, 50 gives 1.65 Hz and 100 gives 6
    // Hz. Full depth swings 5 ms either way.
    const auto rateValue = clampPercent (settings.chorusRate) / 100.0;
    return { (int) chorusLines[0].size(),
             0.2 + 5.8 * rateValue * rateValue,
             clampPercent (settings.chorusDepth) * 5.0 / 100.0,
             { chorusLines[0].data(), chorusLines[1].data() },
             chorusWrite,
             chorusPhase,
             chorusRamp };
}

void EffectChain::endChorus (const ChorusPass& pass)
{
    chorusWrite = pass.write;
    chorusPhase = pass.phase;
    chorusRamp = pass.ramp;
}

void EffectChain::chorus (float* left, float* right, int n)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        chorusWide (left, right, n);
        return;
    }
#endif
    auto pass = beginChorus();
    auto& [length, frequency, depthMs, lines, write, phase, ramp] = pass;
    const auto read = [&pass, this] (const float* line, double sweep)
    {
        // The delay is 14 ms plus or minus the depth, so 9 to 19 ms, or 432 to 912 samples at 48
        // kHz.
        auto position = pass.write - (sweep * pass.depthMs + 14.0) * 0.001 * rate;
        while (position < 0.0)
            position += pass.length;
        // A tiny negative position plus the length can round to the length itself, one past the
        // end; the minimum keeps the index inside the line.
        const auto j = std::min ((int) position, pass.length - 1);
        const auto frac = (float) (position - j);
        const auto a = line[j];
        // A compare where a remainder's division cost more than the rest of the sample.
        const auto b = line[j + 1 == pass.length ? 0 : j + 1];
        return a + (b - a) * frac;
    };
    for (int i = 0; i < n; ++i)
    {
        lines[0][write] = left[i];
        lines[1][write] = right[i];
        // The right side sweeps a quarter cycle ahead, so the two delays differ and the chorus
        // sounds wide.
        auto phaseR = phase + 0.25;
        if (phaseR >= 1.0)
            phaseR -= 1.0;
        const auto wetL = read (lines[0], std::sin (twoPi * phase));
        const auto wetR = read (lines[1], std::sin (twoPi * phaseR));
        // At full ramp the output is half dry, half delayed.
        const auto r = (float) (ramp.next() * 0.5);
        left[i] += (wetL - left[i]) * r;
        right[i] += (wetR - right[i]) * r;
        stepChorus (write, phase, length, frequency / rate);
    }
    endChorus (pass);
}

#if CORVANE_DSP_WIDE
/** Both sides in one vector, the sweep turned sample by sample from its exact value at the chunk's
    start, the right side a quarter turn ahead (its sine the left's cosine), instead of two sines a
    sample. Every read lies at most 19 ms back, within the line, so one wrap suffices. */
CORVANE_DSP_TARGET_AVX2 void EffectChain::chorusWide (float* left, float* right, int n)
{
    auto pass = beginChorus();
    auto& [length, frequency, depthMs, lines, write, phase, ramp] = pass;
    const auto step = twoPi * frequency / rate;
    // [sine, cosine], turned as [s C + c S, c C − s S].
    auto sweep = _mm_set_pd (std::cos (twoPi * phase), std::sin (twoPi * phase));
    const auto turnCosine = _mm_set1_pd (std::cos (step));
    const auto turnSine = _mm_set_pd (-std::sin (step), std::sin (step));
    const auto depth = _mm_set1_pd (depthMs), centre = _mm_set1_pd (14.0), perMs = _mm_set1_pd (0.001);
    const auto rateVector = _mm_set1_pd (rate), lengthVector = _mm_set1_pd (length);
    const auto last = _mm_set1_epi32 (length - 1), lengthIndex = _mm_set1_epi32 (length),
               one = _mm_set1_epi32 (1);
    for (int i = 0; i < n; ++i)
    {
        lines[0][write] = left[i];
        lines[1][write] = right[i];
        // Lane 0 is the left side's read position and lane 1 the right side's, by the same formula
        // as in chorus.
        auto position = _mm_sub_pd (
            _mm_set1_pd (write),
            _mm_mul_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (sweep, depth), centre), perMs), rateVector));
        // The comparison yields all ones where the position is negative, so the mask adds the
        // length in those lanes and zero in the others.
        position =
            _mm_add_pd (position, _mm_and_pd (_mm_cmplt_pd (position, _mm_setzero_pd()), lengthVector));
        // Truncation equals rounding down here because the position is no longer negative. The
        // minimum guards the case where adding the length rounds up to it.
        const auto j = _mm_min_epi32 (_mm_cvttpd_epi32 (position), last);
        const auto frac = _mm_cvtpd_ps (_mm_sub_pd (position, _mm_cvtepi32_pd (j)));
        auto next = _mm_add_epi32 (j, one);
        // Clears the lanes that reached the length to 0: the sample after the last one is the
        // line's first.
        next = _mm_andnot_si128 (_mm_cmpeq_epi32 (next, lengthIndex), next);
        const auto a =
            _mm_setr_ps (lines[0][_mm_cvtsi128_si32 (j)], lines[1][_mm_extract_epi32 (j, 1)], 0.0f, 0.0f);
        const auto b = _mm_setr_ps (lines[0][_mm_cvtsi128_si32 (next)], lines[1][_mm_extract_epi32 (next, 1)],
                                    0.0f, 0.0f);
        const auto wet = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), frac));
        const auto dry = _mm_setr_ps (left[i], right[i], 0.0f, 0.0f);
        const auto r = _mm_set1_ps ((float) (ramp.next() * 0.5));
        const auto out = _mm_add_ps (dry, _mm_mul_ps (_mm_sub_ps (wet, dry), r));
        left[i] = _mm_cvtss_f32 (out);
        right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
        stepChorus (write, phase, length, frequency / rate);
        // The shuffle swaps sine and cosine, so one multiply and add turns both lanes by a
        // sample's angle.
        sweep = _mm_add_pd (_mm_mul_pd (sweep, turnCosine),
                            _mm_mul_pd (_mm_shuffle_pd (sweep, sweep, 1), turnSine));
    }
    endChorus (pass);
}
#endif

bool EffectChain::amplifierSection (float* left, float* right, int n)
{
    // A pending redesign must let the section run, since only equaliser clears eqRecompute and
    // updates eqAnyActive. The result tells processChunk whether the ceiling is due.
    if (!(ampRamp.active() || cabRamp.active() || eqRecompute || eqAnyActive))
        return false;
    const auto blend = std::clamp (settings.ampBlend, 0.0, 1.0);
    auto* dryL = scratch[2].data();
    auto* dryR = scratch[3].data();
    // The blend spans amplifier, cabinet and equaliser together. Its dry copy lives in buffers 2
    // and 3 because amplifier and cabinet overwrite 0 and 1. From 0.999 up it counts as full and
    // both copies are skipped.
    if (blend < 0.999)
    {
        std::copy (left, left + n, dryL);
        std::copy (right, right + n, dryR);
    }
    if (ampRamp.active())
        amplifier (left, right, n);
    if (cabRamp.active())
        cabinet (left, right, n);
    equaliser (left, right, n);
    if (blend < 0.999)
        for (int i = 0; i < n; ++i)
        {
            left[i] = dryL[i] + (left[i] - dryL[i]) * (float) blend;
            right[i] = dryR[i] + (right[i] - dryR[i]) * (float) blend;
        }
    return true;
}

void EffectChain::amplifier (float* left, float* right, int n)
{
    const auto model = std::clamp (settings.ampModel, 0, AmpModel::modelCount - 1);
    // Drive is compared with the value last prepared, so small moves are held until they sum to
    // more than 0.5 and a slow turn does not start a fade every block.
    if (model != currentAmpModel || std::abs (settings.ampDrive - currentAmpDrive) > 0.5)
    {
        if (currentAmpModel >= 0)
        {
            // The copy carries the old model's filter state, so the outgoing sound continues
            // unbroken while the new one starts. A negative currentAmpModel means there is nothing
            // to fade from.
            fadingAmp = activeAmp;
            crossfadeCount = crossfadeLength;
        }
        activeAmp.prepare (rate, model, settings.ampDrive);
        currentAmpModel = model;
        currentAmpDrive = settings.ampDrive;
    }
    if (ampRamp.full() && crossfadeCount == 0)
    {
        activeAmp.process (left, right, n);
        return;
    }
    auto* dryL = scratch[0].data();
    auto* dryR = scratch[1].data();
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    activeAmp.process (left, right, n);
    if (crossfadeCount > 0)
    {
        // Borrowed from the room stage, which runs later in the chunk and fills these buffers
        // afresh. Both models get the same dry input.
        auto* oldL = roomScratch[0].data();
        auto* oldR = roomScratch[1].data();
        std::copy (dryL, dryL + n, oldL);
        std::copy (dryR, dryR + n, oldR);
        fadingAmp.process (oldL, oldR, n);
        for (int i = 0; i < n && crossfadeCount > 0; ++i, --crossfadeCount)
        {
            // Starts at 1, all old model, and falls by 1/crossfadeLength a sample. The count is a
            // member, so a fade longer than a chunk goes on in the next.
            const auto c = (float) crossfadeCount / (float) crossfadeLength;
            left[i] += (oldL[i] - left[i]) * c;
            right[i] += (oldR[i] - right[i]) * c;
        }
    }
    mixRamp (ampRamp, left, right, dryL, dryR, n);
}

void EffectChain::cabinet (float* left, float* right, int n)
{
    // Once the setting turns negative, currentCab keeps the last model so that the fade-out still
    // sounds like it.
    if (settings.cab >= 0)
        currentCab = std::min (settings.cab, 3);
    if (currentCab < 0)
        return;
    auto* dryL = scratch[0].data();
    auto* dryR = scratch[1].data();
    if (cabRamp.full())
    {
        // The FIR refuses, leaving the samples untouched, when its taps serve another model; the
        // filters then stand in until the right impulse is written.
        if (!impulses.fir().process (left, right, n, currentCab))
            cabinetFilters.process (currentCab, left, right, n);
        return;
    }
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    if (!impulses.fir().process (left, right, n, currentCab))
        cabinetFilters.process (currentCab, left, right, n);
    mixRamp (cabRamp, left, right, dryL, dryR, n);
    // Forgotten only when the ramp has reached 0.
    if (settings.cab < 0 && cabRamp.value <= 0.0)
        currentCab = -1;
}

void EffectChain::equaliser (float* left, float* right, int n)
{
    if (eqRecompute)
    {
        eqRecompute = false;
        struct Band
        {
            dsp::BiquadShape shape;
            double hz, q;
        };
        // The shelves' zero q is never used: their q comes from shelfQ below.
        constexpr std::array<Band, 5> bands { { { dsp::BiquadShape::lowShelf, 180.0, 0.0 },
                                                { dsp::BiquadShape::peak, 2400.0, 0.8 },
                                                { dsp::BiquadShape::highShelf, 3000.0, 0.0 },
                                                { dsp::BiquadShape::highShelf, 5500.0, 0.0 },
                                                { dsp::BiquadShape::highShelf, 11000.0, 0.0 } } };
        double total = 0.0;
        for (size_t b = 0; b < bands.size(); ++b)
        {
            const auto gain = eqGains[b];
            total += std::abs (gain);
            eqActive[b] = std::abs (gain) > 0.01;
            auto coefficients = dsp::passThroughCoefficients;
            if (eqActive[b])
            {
                const auto q =
                    bands[b].shape == dsp::BiquadShape::peak ? bands[b].q : dsp::Biquad::shelfQ (gain, 1.0);
                coefficients =
                    dsp::Biquad::section (bands[b].shape, bands[b].hz, gain, q, rate, dsp::nyquistClamp);
            }
            for (auto& f : eqBands[b])
                f.coefficients = coefficients;
        }
        // A band counts above 0.01, the whole equaliser above a summed 0.03, so a single gain of
        // 0.02 still leaves it bypassed.
        eqAnyActive = total > 0.03;
    }
    if (!eqAnyActive)
        return;
    // Gathers the active bands without gaps, in band order, so flat bands cost nothing.
    std::array<dsp::BiquadState*, 5> bandsLeft {}, bandsRight {};
    int active = 0;
    for (size_t b = 0; b < eqBands.size(); ++b)
        if (eqActive[b])
        {
            bandsLeft[(size_t) active] = &eqBands[b][0];
            bandsRight[(size_t) active++] = &eqBands[b][1];
        }
    processRoundedBiquadPairs (bandsLeft.data(), bandsRight.data(), active, left, right, n);
}

void EffectChain::roomStage (float* left, float* right, int n)
{
    auto* dryL = scratch[0].data();
    auto* dryR = scratch[1].data();
    std::copy (left, left + n, dryL);
    std::copy (right, right + n, dryR);
    const auto selected = std::clamp (settings.room, 0, 3);
    if (!impulses.isRoomReady (selected))
    {
        float* channels[2] { left, right };
        algorithmicRoom.process (channels, 2, n);
        // The algorithmic room mixes dry and wet itself, by the mix from applySettings, so the
        // ramp crosses from the input to its output. The convolver's result below is added on top
        // of the dry signal instead.
        mixRamp (roomRamp, left, right, dryL, dryR, n);
        return;
    }
    convolverUsed = true;
    auto* wetL = roomScratch[0].data();
    auto* wetR = roomScratch[1].data();
    std::copy (left, left + n, wetL);
    std::copy (right, right + n, wetR);
    impulses.convolver().process (wetL, wetR, n);
    // The dry level stays put and the wet one reaches at most 0.8; a mix of 50 gives 0.4.
    const auto k = clampPercent (settings.roomMix) * 0.8 / 100.0;
    for (int i = 0; i < n; ++i)
    {
        const auto g = (float) (roomRamp.next() * k);
        left[i] = dryL[i] + wetL[i] * g;
        right[i] = dryR[i] + wetR[i] * g;
    }
}

void EffectChain::width (float* left, float* right, int n, bool mono)
{
    // Scales the difference between the channels: 0 is mono, 1 unchanged, 2 doubled. Left 0.8 and
    // right 0.4 have mid 0.6 and side 0.2; at 2 they become 1.0 and 0.2.
    const auto w = std::clamp (settings.width, 0.0, 200.0) / 100.0;
    if (mono)
    {
        // Width has no effect in mono, so the glide jumps to its target and a later stereo block
        // starts settled.
        smoothedWidth = w;
        for (int i = 0; i < n; ++i)
            left[i] = (left[i] + right[i]) * 0.5f;
        return;
    }
    // Both target and glide must be near 1: with only the target there, the rest of the glide
    // would be cut off as a click.
    if (std::abs (w - 1.0) < 0.001 && std::abs (smoothedWidth - 1.0) < 0.001)
    {
        smoothedWidth = w;
        return;
    }
    // The width glides with a 20 ms time constant.
    const auto k = 1.0 - std::exp (-1.0 / (rate * 0.02));
    if (smoothedWidth + (w - smoothedWidth) * k == smoothedWidth)
    {
        // Settled where a step no longer moves it, so it holds the whole block: the same sums
        // without waiting on the glide each sample.
        const auto held = smoothedWidth;
        for (int i = 0; i < n; ++i)
        {
            const auto mid = (left[i] + right[i]) * 0.5f;
            const auto half = (float) ((left[i] - right[i]) * 0.5f * held);
            left[i] = mid + half;
            right[i] = mid - half;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        smoothedWidth += (w - smoothedWidth) * k;
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (float) ((left[i] - right[i]) * 0.5f * smoothedWidth);
        left[i] = mid + side;
        right[i] = mid - side;
    }
}
} // namespace corvane::guitar
