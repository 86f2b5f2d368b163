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
constexpr std::uint32_t leftNoiseSeed = 2463534242u;
constexpr std::uint32_t rightNoiseSeed = 1013904223u;

constexpr double saturationFactors[] = { 1.0, 1.4, 2.0 };       // Soft, Medium, Hard
constexpr double tapeDriveFactors[] = { 1.0, 0.85, 1.15, 1.3 }; // Studio A, Studio B, Vintage, Cassette
// Studio A has no low-pass; while its blend fades out after a switch it runs at Studio B's cutoff.
constexpr double tapeCutoffsHz[] = { 16000.0, 16000.0, 11000.0, 8000.0 };

/** Infinite and not-a-number samples (every exponent bit set) count as silence. */
double finiteOrZero (float sample)
{
    return std::isfinite (sample) ? (double) sample : 0.0;
}

/** Marsaglia's 32-bit xorshift, scaled to -1..1. */
double nextWhite (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (double) state * (1.0 / 2147483648.0) - 1.0;
}

/** One step of a one-pole glide. It lands on the target once within 1e-9: the plain recursion
    stalls a few ulps short of it, and the stages that wait for an exact 0 or 1 would never rest. */
bool glide (double& value, double target, double coefficient)
{
    if (value == target)
        return false;
    value += (target - value) * coefficient;
    if (std::abs (target - value) < 1e-9)
        value = target;
    return true;
}
} // namespace

dsp::BiquadCoefficients peakingCoefficients (double frequencyHz, double sampleRate)
{
    return dsp::Biquad::coefficients (
        { (std::int32_t) dsp::BiquadShape::peak, frequencyHz, 6.0, 1.0 / std::sqrt (2.0) }, sampleRate);
}

Engine::Engine()
{
    setParameters (current);
    smoothed = current;
    jumpToTargets();
}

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
    s.tapeType = std::clamp (s.tapeType, 0, 3);
    s.saturationMode = std::clamp (s.saturationMode, 0, 2);
    s.biasMode = std::clamp (s.biasMode, 0, 2);
    s.noiseType = std::clamp (s.noiseType, 0, 2);
    s.oversampling = s.oversampling != 0 ? 2 : 0;
    current = s;
    glidesSettled = false;
    targets.inputGain = dsp::dynamics::dbToGain (s.inputGain, dsp::dynamics::DbForm::pow);
    targets.hot = s.inputCharacter ? 1.0 : 0.0;
    targets.typeAmount = s.tapeType != 0 ? 1.0 : 0.0;
    targets.biasOffset = (s.biasMode - 1) * 0.15 + s.bias * 0.25;
    targets.biasAmount = s.bias != 0.0 || s.biasMode != 1 ? 1.0 : 0.0;
    targets.noiseAmplitude =
        s.noiseType != 0 ? dsp::dynamics::dbToGain (s.noise, dsp::dynamics::DbForm::pow) : 0.0;
    targets.quality = s.quality;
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

    const double amount =
        std::min (1.0, s.drive * tapeDriveFactors[s.tapeType] * saturationFactors[s.saturationMode]);
    oversampledTone.setParameters (amount, 1.0, 0.0);
    plainTone.setParameters (amount, 1.0, 0.0);
    if (s.bumpHz != headBumpHz)
        designHeadBump();
}

void Engine::Oscillator::anchor (double phase) noexcept
{
    sine = std::sin (twoPi * phase);
    cosine = std::cos (twoPi * phase);
}

void Engine::Oscillator::rotate() noexcept
{
    const double s = sine * step.cosine + cosine * step.sine;
    cosine = cosine * step.cosine - sine * step.sine;
    sine = s;
}

Engine::Oscillator::Step Engine::Oscillator::stepFor (double phaseIncrement) noexcept
{
    return { std::sin (twoPi * phaseIncrement), std::cos (twoPi * phaseIncrement) };
}

void Engine::designHeadBump()
{
    headBumpHz = current.bumpHz;
    headBump = peakingCoefficients (headBumpHz, rate);
    for (auto& channel : channels)
        channel.bump.coefficients = headBump;
}

void Engine::prepare (double sampleRate, int)
{
    rate = dsp::dynamics::sanitiseSampleRate (sampleRate);
    baseDelay = (int) std::lrint (0.012 * rate);
    smoothing20 = 1.0 - std::exp (-1.0 / (0.02 * rate));
    designHeadBump();
    smoothing300 = 1.0 - std::exp (-1.0 / (0.3 * rate));
    onePole8k = 1.0 - std::exp (-twoPi * 8000.0 / rate);
    onePole5 = 1.0 - std::exp (-twoPi * 5.0 / rate);
    typeCutoffHz = 0.0; // made again for this rate

    const auto wetLength = (std::size_t) std::ceil (0.02 * rate) + 4;
    const auto dryLength = (std::size_t) (baseDelay + toneLatency + 1);
    for (auto& channel : channels)
    {
        channel.wet.assign (wetLength, 0.0);
        channel.dry.assign (dryLength, 0.0);
    }
    Settings settings = current;
    setParameters (settings);
    oversampledTone.prepare (rate);
    plainTone.prepare (rate);
    reset();
}

void Engine::reset()
{
    for (auto& channel : channels)
    {
        std::fill (channel.wet.begin(), channel.wet.end(), 0.0);
        std::fill (channel.dry.begin(), channel.dry.end(), 0.0);
        channel.bump.reset();
        channel.plainRing.fill (0.0f);
        channel.biasFollower = channel.typeLowPass = channel.wearLowPass = channel.noiseFilter = 0.0;
    }
    channels[0].noiseState = leftNoiseSeed;
    channels[1].noiseState = rightNoiseSeed;
    wetIndex = dryIndex = ringIndex = 0;
    inputPower = outputPower = 0.0;
    wowPhase = flutterPhase = 0.0;
    wow.step = Oscillator::stepFor (0.5 / rate);
    flutter.step = Oscillator::stepFor (7.0 / rate);
    modulationCountdown = 0;
    oversampledTone.reset();
    plainTone.reset();
    jumpToTargets();
    autoGain = 1.0;
}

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
    glidesSettled = !moved;
}

double Engine::typeLowPassCoefficient (double cutoffHz) noexcept
{
    if (cutoffHz != typeCutoffHz)
    {
        typeCutoffHz = cutoffHz;
        typeCoefficient = 1.0 - std::exp (-twoPi * cutoffHz / rate);
    }
    return typeCoefficient;
}

double Engine::outputGain (double db) noexcept
{
    if (db != outputDb)
    {
        outputDb = db;
        outputFactor = dsp::dynamics::dbToGain (outputDb, dsp::dynamics::DbForm::pow);
    }
    return outputFactor;
}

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
    const __m128d signBit = _mm_set1_pd (-0.0), tiny = _mm_set1_pd (1e-30);
    __m128d s1 = _mm_set_pd (rightBump.s1, leftBump.s1), s2 = _mm_set_pd (rightBump.s2, leftBump.s2);
    const auto flushed = [&] (__m128d state)
    { return _mm_andnot_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, state), tiny), state); };
    for (int n = 0; n < count; ++n)
    {
        const auto& v = f.values[std::min (n, varying - 1)];
        const __m128d x = _mm_set_pd (f.input[1][n], f.input[0][n]);
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = flushed (_mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2));
        s2 = flushed (_mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y)));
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
    for (int n = 0; n < count; ++n)
    {
        const auto& v = f.values[std::min (n, varying - 1)];
        for (int c = 0; c < 2; ++c)
        {
            const double x = f.input[c][n];
            const double bumped = channels[(size_t) c].bump.processFlushingTiny (x);
            f.oversampled[c][n] = f.plain[c][n] =
                (float) (v.biasOffset + (x + (bumped - x) * v.bump) * v.drive);
        }
    }
#endif
}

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
    for (int n = 0; n < count; ++n)
    {
        smoothTowardsTargets();
        if (n == 0 || !glidesSettled)
        {
            varying = n + 1;
            storeValues (f.values[n]);
        }

        const double xLeft = finiteOrZero (left[n]);
        f.input[0][n] = xLeft;
        f.input[1][n] = right != nullptr ? finiteOrZero (right[n]) : xLeft;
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
        const bool oversampledOnly = f.values[std::min (n, varying - 1)].oversampledAmount == 1.0;
        int end = n + 1;
        while (end < count &&
               (f.values[std::min (end, varying - 1)].oversampledAmount == 1.0) == oversampledOnly)
            ++end;
        plainTone.process (f.plain[0] + n, f.plain[1] + n, end - n, oversampledOnly);
        n = end;
    }
    if (!oversampledRuns)
        oversampledFrames = 0;
    else if (oversampledFrames < warmFrames && (oversampledFrames += count) >= warmFrames)
        glidesSettled = false; // the oversampled amount may move now

    for (int n = 0; n < count; ++n)
    {
        const auto& v = f.values[std::min (n, varying - 1)];
        const bool oversampledOnly = v.oversampledAmount == 1.0;
        double y[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& ring = channels[(size_t) c].plainRing;
            const float delayedPlain = ring[(size_t) ringIndex];
            ring[(size_t) ringIndex] = f.plain[c][n];
            const double oversampled = f.oversampled[c][n];
            const double saturated = oversampledOnly
                                         ? oversampled
                                         : delayedPlain + (oversampled - delayedPlain) * v.oversampledAmount;
            y[c] = saturated / (v.hot + 1.0);
        }
        ringIndex = ringIndex + 1 == toneLatency ? 0 : ringIndex + 1;

        for (int c = 0; c < 2; ++c)
        {
            auto& channel = channels[(size_t) c];
            double value = y[c];
            if (v.biasRuns)
            {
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
                channel.wearLowPass += (value - channel.wearLowPass) * onePole8k;
                value += (channel.wearLowPass - value) * v.highQualityAmount;
            }
            if (v.noiseRuns)
            {
                const double white = nextWhite (channel.noiseState);
                double noise;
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
            y[c] = value;
        }

        const double x[2] = { f.input[0][n], f.input[1][n] };
        if (s.autoGain || autoGain != 1.0)
        {
            inputPower += ((x[0] * x[0] + x[1] * x[1]) * 0.5 - inputPower) * smoothing300;
            outputPower += ((y[0] * y[0] + y[1] * y[1]) * 0.5 - outputPower) * smoothing300;
            const double target =
                s.autoGain ? std::clamp (std::sqrt ((inputPower + 1e-9) / (outputPower + 1e-9)), 0.25, 4.0)
                           : 1.0;
            glide (autoGain, target, smoothing300);
        }

        // Wow and flutter in milliseconds; none at quality 0.
        if (modulationCountdown-- == 0)
        {
            wow.anchor (wowPhase);
            flutter.anchor (flutterPhase);
            modulationCountdown = Oscillator::anchorInterval - 1;
        }
        const double modulationMs =
            flutter.sine * v.flutter * 0.1 * 2.0 * v.quality + wow.sine * v.wow * 2.0 * v.quality;
        wow.rotate();
        flutter.rotate();
        f.modulationMs[n] = modulationMs;
        f.gains[n] = { outputGain (v.outputDb), autoGain };
        for (int c = 0; c < 2; ++c)
            f.wet[c][n] = (double) (float) y[c];

        wowPhase += 0.5 / rate;
        if (wowPhase >= 1.0)
            wowPhase -= 1.0;
        flutterPhase += 7.0 / rate;
        if (flutterPhase >= 1.0)
            flutterPhase -= 1.0;
    }

    // The wet line's taps, which need nothing of each other.
    for (int n = 0, writer = wetIndex; n < count; ++n)
    {
        const double delay = baseDelay + f.modulationMs[n] * rate / 1000.0;
        double position = writer - delay;
        if (position < 0.0)
            position += wetLength;
        int i = (int) position;
        const double fraction = position - i;
        if (i >= wetLength) // a position a rounding step below 0 wraps onto the length itself
            i -= wetLength;
        f.taps[n] = { i, i + 1 == wetLength ? 0 : i + 1, fraction };
        writer = writer + 1 == wetLength ? 0 : writer + 1;
    }
    const int wetStart = wetIndex;
    wetIndex = (wetIndex + count) % wetLength;

    // The lines a channel at a time: every read of the run first, as none reaches a value the run
    // writes (the wet line's nearest tap lies further back than a run is long, the dry line's
    // oldest value is the one read), then every write.
    for (int c = 0; c < 2; ++c)
    {
        float* out = c == 0 ? left : right;
        if (out == nullptr)
            continue;
        const double* dryLine = channels[(size_t) c].dry.data();
        const double* wetLine = channels[(size_t) c].wet.data();
        int dryRead = dryIndex;
        for (int n = 0; n < count; ++n)
        {
            dryRead = dryRead + 1 == dryLength ? 0 : dryRead + 1;
            const double dry = dryLine[dryRead];
            double value = dry;
            if (!bypassed)
            {
                const auto& tap = f.taps[n];
                const double a = wetLine[tap.whole], b = wetLine[tap.next];
                const double wet = a + (b - a) * tap.fraction;
                const auto& gains = f.gains[n];
                value = (dry + (wet * gains.autoGain - dry) * f.values[std::min (n, varying - 1)].mix) *
                        gains.output;
            }
            out[n] = (float) value;
        }
    }
    for (int c = 0; c < 2; ++c)
    {
        double* dryLine = channels[(size_t) c].dry.data();
        double* wetLine = channels[(size_t) c].wet.data();
        for (int n = 0, d = dryIndex, w = wetStart; n < count; ++n)
        {
            dryLine[d] = f.input[c][n];
            wetLine[w] = f.wet[c][n];
            d = d + 1 == dryLength ? 0 : d + 1;
            w = w + 1 == wetLength ? 0 : w + 1;
        }
    }
    dryIndex = (dryIndex + count) % dryLength;
}
} // namespace corvane::tape
