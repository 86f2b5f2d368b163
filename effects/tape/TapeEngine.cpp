#include "effects/tape/TapeEngine.h"
#include "dsp/dynamics/DynamicsMath.h"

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
void glide (double& value, double target, double coefficient)
{
    if (value == target)
        return;
    value += (target - value) * coefficient;
    if (std::abs (target - value) < 1e-9)
        value = target;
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
    rate = std::isfinite (sampleRate) ? std::clamp (sampleRate, 8000.0, 384000.0) : 48000.0;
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
}

void Engine::smoothTowardsTargets() noexcept
{
    const double k = smoothing20;
    glide (smoothed.wow, current.wow, k);
    glide (smoothed.flutter, current.flutter, k);
    glide (smoothed.bump, current.bump, k);
    glide (smoothed.mix, current.mix, k);
    glide (smoothed.output, current.output, k);
    glide (inputGainFactor, targets.inputGain, k);
    glide (hot, targets.hot, k);
    glide (typeAmount, targets.typeAmount, k);
    glide (biasOffset, targets.biasOffset, k);
    glide (biasAmount, targets.biasAmount, k);
    glide (noiseAmplitude, targets.noiseAmplitude, k);
    glide (quality, targets.quality, k);
    glide (highQualityAmount, targets.highQuality, k);
    glide (oversampledAmount, targets.oversampled, k);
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

double Engine::outputGain() noexcept
{
    if (smoothed.output != outputDb)
    {
        outputDb = smoothed.output;
        outputFactor = dsp::dynamics::dbToGain (outputDb, dsp::dynamics::DbForm::pow);
    }
    return outputFactor;
}

void Engine::process (float* left, float* right, int count, bool bypassed)
{
    if (left == nullptr || count < 1 || !isPrepared())
        return;
    const auto wetLength = (int) channels[0].wet.size();
    const auto dryLength = (int) channels[0].dry.size();
    const Settings& s = current;

    for (int n = 0; n < count; ++n)
    {
        smoothTowardsTargets();
        const bool typeRuns = typeAmount > 0.0 || s.tapeType != 0;
        const bool biasRuns = biasAmount > 0.0 || s.bias != 0.0 || s.biasMode != 1;
        const bool wearRuns = highQualityAmount > 0.0 || s.quality > 0.5;
        const bool noiseRuns = noiseAmplitude > 0.0 || s.noiseType != 0;

        const double xLeft = finiteOrZero (left[n]);
        const double x[2] = { xLeft, right != nullptr ? finiteOrZero (right[n]) : xLeft };

        // Drive: the head bump blended in, the hot boost, the input gain and the bias offset.
        const double drive = (hot + 1.0) * inputGainFactor;
        float oversampled[2], plain[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& channel = channels[(size_t) c];
            channel.dry[(size_t) dryIndex] = x[c];
            const double bumped = channel.bump.processFlushingTiny (x[c]);
            oversampled[c] = plain[c] =
                (float) (biasOffset + (x[c] + (bumped - x[c]) * smoothed.bump) * drive);
        }

        // Saturation. The plain path is held and fed its dry input while the oversampled one runs
        // alone, so its ring holds this moment's signal, not an old one, when a crossfade starts.
        oversampledTone.processOversampled (&oversampled[0], &oversampled[1], 1, false);
        const bool oversampledOnly = oversampledAmount == 1.0;
        plainTone.process (&plain[0], &plain[1], 1, oversampledOnly);
        double y[2];
        for (int c = 0; c < 2; ++c)
        {
            auto& ring = channels[(size_t) c].plainRing;
            const float delayedPlain = ring[(size_t) ringIndex];
            ring[(size_t) ringIndex] = plain[c];
            const double saturated =
                oversampledOnly ? (double) oversampled[c]
                                : delayedPlain + ((double) oversampled[c] - delayedPlain) * oversampledAmount;
            y[c] = saturated / (hot + 1.0);
        }
        ringIndex = ringIndex + 1 == toneLatency ? 0 : ringIndex + 1;

        const double noiseLevel = 2.0 * quality * noiseAmplitude;
        for (int c = 0; c < 2; ++c)
        {
            auto& channel = channels[(size_t) c];
            double v = y[c];
            if (biasRuns)
            {
                channel.biasFollower += (v - channel.biasFollower) * onePole5;
                v -= channel.biasFollower * biasAmount;
            }
            if (typeRuns)
            {
                const double k = typeLowPassCoefficient (tapeCutoffsHz[s.tapeType]);
                channel.typeLowPass += (v - channel.typeLowPass) * k;
                v += (channel.typeLowPass - v) * typeAmount;
            }
            if (wearRuns)
            {
                channel.wearLowPass += (v - channel.wearLowPass) * onePole8k;
                v += (channel.wearLowPass - v) * highQualityAmount;
            }
            if (noiseRuns)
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
                v += noiseLevel * noise;
            }
            y[c] = v;
        }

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
            flutter.sine * smoothed.flutter * 0.1 * 2.0 * quality + wow.sine * smoothed.wow * 2.0 * quality;
        wow.rotate();
        flutter.rotate();
        const double delay = baseDelay + modulationMs * rate / 1000.0;
        double position = wetIndex - delay;
        if (position < 0.0)
            position += wetLength;
        int i = (int) position;
        const double fraction = position - i;
        if (i >= wetLength) // a position a rounding step below 0 wraps onto the length itself
            i -= wetLength;
        const int next = i + 1 == wetLength ? 0 : i + 1;
        const int dryRead = dryIndex + 1 == dryLength ? 0 : dryIndex + 1;
        const double gain = outputGain();

        for (int c = 0; c < 2; ++c)
        {
            auto& channel = channels[(size_t) c];
            channel.wet[(size_t) wetIndex] = (double) (float) y[c];
            const double dry = channel.dry[(size_t) dryRead];
            double out = dry;
            if (!bypassed)
            {
                const double a = channel.wet[(size_t) i], b = channel.wet[(size_t) next];
                const double wet = a + (b - a) * fraction;
                out = (dry + (wet * autoGain - dry) * smoothed.mix) * gain;
            }
            if (c == 0)
                left[n] = (float) out;
            else if (right != nullptr)
                right[n] = (float) out;
        }

        wetIndex = wetIndex + 1 == wetLength ? 0 : wetIndex + 1;
        dryIndex = dryRead;
        wowPhase += 0.5 / rate;
        if (wowPhase >= 1.0)
            wowPhase -= 1.0;
        flutterPhase += 7.0 / rate;
        if (flutterPhase >= 1.0)
            flutterPhase -= 1.0;
    }
}
} // namespace corvane::tape
