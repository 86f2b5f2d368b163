#include "instruments/qkeys/audio/EffectRack.h"

#include "dsp/simd/WideKernels.h"
#include "instruments/qkeys/audio/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace corvane::qkeys
{
namespace
{
// -90 dBFS: below it an echo is inaudible under any playing level.
constexpr double echoFloor = 3.1622776601683795e-5;

/** The motion's output level in dB for its mix: a gain that keeps the blend as loud as the dry. */
double motionLevelDb (double mix)
{
    static constexpr double xs[] = { 0.0, 0.25, 0.45, 0.7, 1.0 };
    static constexpr double ys[] = { 0.0, 2.3, 4.0, 5.3, 3.6 };
    if (mix >= 1.0)
        return 3.6;
    for (int i = 1; i < 5; ++i)
        if (mix <= xs[i])
            return ys[i - 1] + (ys[i] - ys[i - 1]) * (mix - xs[i - 1]) / (xs[i] - xs[i - 1]);
    return 3.6;
}
} // namespace

EffectRack::EffectRack()
{
    prepare (48000.0, 512);
}

void EffectRack::prepare (double sampleRate, int blockSize)
{
    settle();
    rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    space.prepare (rate);
    delay.prepare (rate);
    motion.prepare (rate);
    echoLeft.assign ((size_t) std::max (1, blockSize), 0.0f);
    echoRight.assign ((size_t) std::max (1, blockSize), 0.0f);
    mixSlew = 1.0 / (0.01 * rate);
    limiterRelease = 1.0 - std::exp (-1.0 / (0.05 * rate));
    limiterRestsAtOne = 1.0 * (1.0 - limiterRelease) + limiterRelease >= 1.0;
    reverbSent = false;
    apply (requested);
    reset();
}

void EffectRack::reset()
{
    settle();
    space.reset();
    delay.reset();
    motion.reset();
    spaceTail = delayTail = motionTail = compTail = 0;
    delayTrailing = delayWanted();
    quietSamples = 0;
    envelope = compGainDb = compMixNow = 0.0;
    limiterGain = 1.0;
    resting = settledIdle();
}

void EffectRack::applyPending()
{
    pending = false;
    resting = restingBeforePending;
    takeSettings (pendingRecord);
}

void EffectRack::takeSettings (const Settings& given)
{
    // While idle a record that switches nothing on needs no work: whatever it changes is applied when
    // a later one switches an effect on, as that record differs from the last applied.
    if (resting & !switchesOn (given))
        return;
    if (given == requested)
        refreshTails();
    else
        apply (given);
}

void EffectRack::refreshTails()
{
    if (sentReverb.mix > 0.0)
        spaceTail = seconds (12.0);
    if (delayWanted())
    {
        delayTail = seconds (8.0);
        delayTrailing = true;
        quietSamples = 0;
    }
    if (motionWanted())
        motionTail = seconds (1.0);
    if (settings.compOn)
        compTail = seconds (1.0);
    resting = settledIdle();
}

void EffectRack::apply (const Settings& given)
{
    requested = given;
    auto& s = settings;
    s = given;
    // A value that is not a number takes the lower end of its range.
    const auto clamp = [] (double& value, double low, double high)
    { value = std::isnan (value) ? low : std::clamp (value, low, high); };
    clamp (s.spacePreDelayMs, 0.0, 200.0);
    for (auto* fraction : { &s.spaceSize, &s.spaceDamping, &s.spaceMix, &s.delayMix, &s.motionDepth,
                            &s.motionSpread, &s.motionMix, &s.compAmount, &s.compMix, &s.bloom })
        clamp (*fraction, 0.0, 1.0);
    clamp (s.delayTimeMs, 50.0, 1000.0);
    clamp (s.delayFeedback, 0.0, 0.9);
    clamp (s.motionRateHz, 0.05, 8.0);
    clamp (s.compAttackMs, 1.0, 100.0);
    clamp (s.compReleaseMs, 20.0, 1000.0);

    attackCoefficient = 1.0 - std::exp (-1.0 / (s.compAttackMs * 0.001 * rate));
    releaseCoefficient = 1.0 - std::exp (-1.0 / (s.compReleaseMs * 0.001 * rate));

    dsp::FdnReverb::Settings room;
    room.decay = s.spaceOn ? s.spaceSize * 6.5 + 0.5 : 3.75;
    room.size = s.spaceOn ? s.spaceSize + 0.5 : 1.0;
    room.damping = 20000.0 * std::pow (0.05, s.spaceOn ? s.spaceDamping : 0.5);
    room.preDelayMs = s.spaceOn ? s.spacePreDelayMs : 0.0;
    room.mix = std::clamp ((s.spaceOn ? s.spaceMix : 0.0) + 0.35 * s.bloom, 0.0, 1.0);
    room.width = 1.0;
    room.diffusion = 1.0;
    if (!reverbSent || room != sentReverb)
    {
        space.setParameters (room);
        sentReverb = room;
        reverbSent = true;
    }

    if (delayWanted())
    {
        delayWet = s.delayMix * 0.8;
        delay.setParameters (delayWet, s.delayTimeMs * 0.001, s.delayFeedback);
    }
    else if (delayTrailing)
        delay.setParameters (delayWet, s.delayTimeMs * 0.001, s.delayFeedback);

    dsp::TempoModulator::Settings mod;
    mod.rate = s.motionRateHz;
    mod.depth = s.motionDepth * 5.0 + 1.0;
    mod.delay = 12.0;
    mod.spread = s.motionSpread;
    mod.mix = s.motionOn ? s.motionMix : 0.0;
    mod.voices = 3;
    mod.feedback = 0.0;
    mod.stereoWidth = 1.0;
    mod.tone = 20000.0;
    mod.input = 0.0;
    mod.output = motionLevelDb (s.motionMix);
    mod.phase = 90.0;
    mod.eqLow = mod.eqMid = mod.eqHigh = 0.0;
    mod.colour = 0.0;
    mod.shape = dsp::TempoModulator::sine;
    mod.character = dsp::TempoModulator::clean;
    mod.division = 1;
    mod.tempoBpm = 120.0;
    mod.sync = false;
    motion.setParameters (mod);

    refreshTails();
}

namespace
{
// dB from a natural logarithm and back.
constexpr double dbPerNeper = 8.685889638065037; // 20 / ln 10
constexpr double nepersPerDb = 0.11512925464970229;

/** x[i] = ln x[i] for the n values of a chunk from i on, two at a time where the vector maths library
    is. */
void naturalLogs (double* x, int n, int i = 0)
{
#if CORVANE_DSP_WIDE
    for (; i + 1 < n; i += 2)
        _mm_storeu_pd (x + i, _ZGVbN2v_log (_mm_loadu_pd (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = std::log (x[i]);
}

/** x[i] = e^x[i], likewise. */
void exponentials (double* x, int n, int i = 0)
{
#if CORVANE_DSP_WIDE
    for (; i + 1 < n; i += 2)
        _mm_storeu_pd (x + i, _ZGVbN2v_exp (_mm_loadu_pd (x + i)));
#endif
    for (; i < n; ++i)
        x[i] = std::exp (x[i]);
}

#if CORVANE_DSP_WIDE
/** The same four at a time, for a processor with AVX2; both library forms are within 4 units in the
    last place of the exact value. */
CORVANE_DSP_TARGET_AVX2 void naturalLogsAvx2 (double* x, int n)
{
    int i = 0;
    for (; i + 3 < n; i += 4)
        _mm256_storeu_pd (x + i, _ZGVdN4v_log (_mm256_loadu_pd (x + i)));
    naturalLogs (x, n, i);
}

CORVANE_DSP_TARGET_AVX2 void exponentialsAvx2 (double* x, int n)
{
    int i = 0;
    for (; i + 3 < n; i += 4)
        _mm256_storeu_pd (x + i, _ZGVdN4v_exp (_mm256_loadu_pd (x + i)));
    exponentials (x, n, i);
}
#endif

void naturalLogsOf (double* x, int n)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return naturalLogsAvx2 (x, n);
#endif
    naturalLogs (x, n);
}

void exponentialsOf (double* x, int n)
{
#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
        return exponentialsAvx2 (x, n);
#endif
    exponentials (x, n);
}
} // namespace

/** The compressor's curve for one amount, worked out once per block. */
struct EffectRack::CompressorCurve
{
    double threshold = 0.0, u = 0.0, makeup = 0.0;
    bool on = false;

    explicit CompressorCurve (double amount)
    {
        const auto m = std::clamp (amount, 0.0, 1.0);
        on = m > 0.0;
        threshold = -6.0 - 24.0 * m;
        u = 1.0 - 1.0 / (5.0 * m + 1.0);
        makeup = -threshold * u * 0.4;
    }

    /** The target gain in dB for a detector level in dB. */
    double targetDb (double levelDb) const
    {
        if (!on)
            return 0.0;
        const auto x = levelDb - threshold;
        const auto k = x >= 3.0 ? x : (x > -3.0 ? (x + 3.0) * (x + 3.0) / 12.0 : 0.0);
        return makeup - u * k;
    }
};

double EffectRack::compressorTargetDb (double level, double amount)
{
    return CompressorCurve (amount).targetDb (20.0 * std::log10 (std::max (level, 1e-9)));
}

void EffectRack::processActive (float* left, float* right, int count)
{
    if (pending)
    {
        applyPending();
        if (resting)
            return;
    }
    zeroNonFinite (left, right, count);
    if (settings.compOn || compTail != 0)
        processComp (left, right, count);

    if (motionTail != 0 || motionWanted())
    {
        motion.process (left, right, count);
        if (!motionWanted())
            motionTail -= std::min<std::uint64_t> (motionTail, (std::uint64_t) count);
    }

    if (delayTrailing)
        processDelay (left, right, count);

    if (spaceTail != 0 || spaceWanted())
    {
        float* channels[] = { left, right };
        space.process (channels, 2, count);
        if (!spaceWanted())
            spaceTail -= std::min<std::uint64_t> (spaceTail, (std::uint64_t) count);
    }
    resting = settledIdle();
}

void EffectRack::processComp (float* left, float* right, int count)
{
    const auto mixTarget = settings.compOn ? settings.compMix : 0.0;
    const CompressorCurve curve (settings.compOn ? settings.compAmount : 0.0);
    inChunks<compChunk> (left, right, count,
                         [&] (float* l, float* r, int n) { compressChunk (l, r, n, curve, mixTarget); });

    if (!settings.compOn)
        compTail -= std::min<std::uint64_t> (compTail, (std::uint64_t) count);
}

void EffectRack::compressChunk (float* l, float* r, int n, const CompressorCurve& curve, double mixTarget)
{
    // The detector and the gain glide run sample by sample, while the logarithms and exponentials
    // between them, which cost the most, are taken for the whole chunk at once.
    double levels[compChunk], gains[compChunk], mixes[compChunk];
    // A mix on its target stays there: its slew, four steps a sample, is left out.
    const bool mixGlides = compMixNow != mixTarget;
    for (int i = 0; i < n; ++i)
    {
        if (mixGlides)
            compMixNow += std::clamp (mixTarget - compMixNow, -mixSlew, mixSlew);
        mixes[i] = compMixNow;
        const auto p = std::max (std::abs ((double) l[i]), std::abs ((double) r[i]));
        // Both steps are taken and one kept, without a branch (rise and fall alternate unpredictably
        // on a busy signal) and without a table, whose load sat on the follower's critical path.
        const auto change = p - envelope;
        const auto rising = change * attackCoefficient, falling = change * releaseCoefficient;
#if CORVANE_DSP_WIDE
        // By a mask: the compiler turns the plain choice into a branch.
        const auto up = _mm_cmpgt_sd (_mm_set_sd (p), _mm_set_sd (envelope));
        envelope += _mm_cvtsd_f64 (
            _mm_or_pd (_mm_and_pd (up, _mm_set_sd (rising)), _mm_andnot_pd (up, _mm_set_sd (falling))));
#else
        envelope += p > envelope ? rising : falling;
#endif
        levels[i] = std::max (envelope, 1e-9);
    }
    naturalLogsOf (levels, n);
    // The glide and the limiter as weighted sums of their last values: fewer steps from one sample
    // to the next, which is what these loops wait on.
    for (int i = 0; i < n; ++i)
    {
        compGainDb = compGainDb * 0.99 + curve.targetDb (levels[i] * dbPerNeper) * 0.01;
        gains[i] = compGainDb * nepersPerDb;
    }
    exponentialsOf (gains, n);
    // The wet pair into levels and gains, whose values are used up.
    double* const wetLefts = levels;
    double* const wetRights = gains;
    bool over = false;
    for (int i = 0; i < n; ++i)
    {
        const double dryLeft = l[i], dryRight = r[i], g = gains[i];
        wetLefts[i] = (dryLeft * g - dryLeft) * mixes[i] + dryLeft;
        wetRights[i] = (dryRight * g - dryRight) * mixes[i] + dryRight;
        over |= std::max (std::abs (wetLefts[i]), std::abs (wetRights[i])) > 0.98;
    }
    // A resting limiter that nothing reaches stays at exactly 1: its glide, which each sample waits
    // on, is left out.
    if (!over && limiterGain == 1.0 && limiterRestsAtOne)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = static_cast<float> (wetLefts[i]);
            r[i] = static_cast<float> (wetRights[i]);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const auto c = std::max (std::abs (wetLefts[i]), std::abs (wetRights[i]));
        // The ceiling is at most 1, so the released gain never passes 1 either.
        const auto ceiling = c > 0.98 ? 0.98 / c : 1.0;
        limiterGain = std::min (limiterGain * (1.0 - limiterRelease) + limiterRelease, ceiling);
        l[i] = static_cast<float> (wetLefts[i] * limiterGain);
        r[i] = static_cast<float> (wetRights[i] * limiterGain);
    }
}

void EffectRack::processDelay (float* left, float* right, int count)
{
    if (delayWanted())
    {
        delay.process (left, right, count);
        return;
    }

    // Switched off: only the echoes already in the lines go on.
    const auto piece = static_cast<int> (echoLeft.size());
    const auto floor = static_cast<float> (echoFloor);
    for (int done = 0; done < count; done += piece)
    {
        const auto n = std::min (piece, count - done);
        std::fill (echoLeft.begin(), echoLeft.begin() + n, 0.0f);
        std::fill (echoRight.begin(), echoRight.begin() + n, 0.0f);
        delay.process (echoLeft.data(), echoRight.data(), n);
        for (int i = 0; i < n; ++i)
        {
            left[done + i] += echoLeft[(size_t) i];
            right[done + i] += echoRight[(size_t) i];
            const bool loud =
                std::abs (echoLeft[(size_t) i]) >= floor || std::abs (echoRight[(size_t) i]) >= floor;
            quietSamples = loud ? 0 : quietSamples + 1;
        }
    }

    delayTail -= std::min<std::uint64_t> (delayTail, (std::uint64_t) count);
    if (delayTail == 0 && quietSamples >= delay.delaySamples())
        endDelayTrail();
}

void EffectRack::endDelayTrail()
{
    delayTrailing = false;
    quietSamples = 0;
    delay.setParameters (0.0, settings.delayTimeMs * 0.001, settings.delayFeedback);
    delay.reset();
}
} // namespace corvane::qkeys
