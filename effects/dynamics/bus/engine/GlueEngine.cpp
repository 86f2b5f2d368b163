/*
 * Derives one gain reduction in decibels from the louder channel and applies it to both, in chunks
 * of at most 64 frames. process() hands the samples to processChunks(), which runs the detector,
 * then reduceChunk() for the envelopes and the reduced signal, then the tone block unless it is
 * dormant, and last writeChunk() for output gain, bypass, meters and history. The stages pass
 * per-frame arrays on the stack and keep their running state in members, so a signal carries on
 * from one call to the next. Changes of threshold, ratio, glue and output glide in, while bypass
 * and a style's times apply at once.
 */
#include "effects/dynamics/bus/engine/GlueEngine.h"

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/simd/WideKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvane::bus
{
namespace
{
constexpr double floatLimit = (double) std::numeric_limits<float>::max();
// Size of the stack arrays in processChunks(), so a chunk may never be longer. A block of 1000
// frames runs as 15 chunks of 64 and one of 40.
constexpr int chunkFrames = 64;

struct StyleTimes
{
    double fastAttack, fastRelease, slowAttack, slowRelease, saturationMix;
};

// Indexed directly by the style number. reset() and process() take style 1 to be the one row with
// a saturation mix, so another row that blends the tone block in needs both of them changed, and a
// fourth row needs the clamp in setParameters() widened.
constexpr StyleTimes styles[] = {
    { 10.0, 80.0, 350.0, 700.0, 0.0 },   // Clean
    { 15.0, 120.0, 300.0, 900.0, 0.35 }, // Warm
    { 30.0, 60.0, 450.0, 500.0, 0.0 },   // Punch
};

// Feedback factor of a one-pole filter whose distance to its target falls to 1/e, about 37 %, in
// the given time. For 10 ms at 48 kHz that is 480 samples, so exp (-1 / 480) = 0.99792.
double coefficient (double milliseconds, double rate) noexcept
{
    return std::exp (-1.0 / (milliseconds * rate * 0.001));
}

// Turns the natural logarithm of a power into decibels: ln 0.25 = -1.386 becomes -6.02 dB.
constexpr double dbPerNeper = 4.3429448190325175; // 10 / ln 10

// Clamps first because casting a finite double beyond the range of float is undefined in C++.
float limitToFloat (double value) noexcept
{
    return (float) std::clamp (value, -floatLimit, floatLimit);
}

// The floor of 1e-12 turns silence into -120 dB, the level an unwritten history point also holds,
// instead of minus infinity.
double powerDb (double power) noexcept
{
    return 10.0 * std::log10 (std::max (power, 1e-12));
}
} // namespace

GlueEngine::GlueEngine()
{
    prepare (sampleRate);
}

void GlueEngine::prepare (double rate)
{
    // The rate comes first because the coefficients, the window and setParameters() all work from
    // it.
    sampleRate = dsp::dynamics::sanitiseSampleRate (rate);
    smoothing = std::exp (-1.0 / (sampleRate * 0.02));
    detector = std::exp (-1.0 / (sampleRate * 0.01));
    meterDecay = dsp::dynamics::gainPerSample (-24.0, sampleRate);
    // 50 ms in whole frames: 2400 at 48 kHz, 2205 at 44.1 kHz, 400 at 8 kHz.
    window = std::max (1, (int) std::lround (sampleRate * 0.05));
    // Run again with the settings already held, as the envelope coefficients depend on the rate.
    // reset() comes last so that the smoothed values start from these limited settings.
    setParameters (current);
    tone.prepare (sampleRate);
    reset();
}

void GlueEngine::setParameters (const GlueSettings& settings) noexcept
{
    current = settings;
    current.threshold = dsp::dynamics::sanitised (settings.threshold, -12.0, { -36.0, 0.0 });
    current.ratio = dsp::dynamics::sanitised (settings.ratio, 2.0, { 1.5, 4.0 });
    current.glue = dsp::dynamics::sanitised (settings.glue, 0.5, { 0.0, 1.0 });
    current.output = dsp::dynamics::sanitised (settings.output, 0.0, { -18.0, 18.0 });
    // Keeps the lookup below inside the three-row table.
    current.style = std::clamp (settings.style, 0, 2);

    const auto& times = styles[current.style];
    fastAttack = coefficient (times.fastAttack, sampleRate);
    fastRelease = coefficient (times.fastRelease, sampleRate);
    slowAttack = coefficient (times.slowAttack, sampleRate);
    slowRelease = coefficient (times.slowRelease, sampleRate);
    // The dormant block has to be refilled before its mix rises, or Warm would fade in filters
    // that still hold old input.
    if (toneDormant && times.saturationMix > 0.0)
        wakeTone();
    tone.setParameters (0.18, times.saturationMix, 0.0);
}

// Feeds the block the recorded inputs, oldest first, and discards what comes out. toneIndex is the
// slot written next, so it holds the 66th newest input and reading starts one after it: with
// toneIndex 10 the slots run from 11 to 65 and on from 0 to 9.
void GlueEngine::wakeTone() noexcept
{
    // The tone block's state is a function of its last 65 inputs alone, so running them through a
    // cleared block restores exactly what it would hold had it run all along.
    constexpr int frames = toneHistory - 1;
    float primeLeft[frames], primeRight[frames];
    for (int i = 0; i < frames; ++i)
    {
        const auto at = (toneIndex + 1 + (std::size_t) i) % toneHistory;
        primeLeft[i] = toneInputs[0][at];
        primeRight[i] = toneInputs[1][at];
    }
    tone.reset();
    tone.processOversampled (primeLeft, primeRight, frames, false);
    toneDormant = false;
}

void GlueEngine::reset() noexcept
{
    // The smoothed controls jump to their targets, so the first frames after a reset do not glide.
    threshold = current.threshold;
    ratio = current.ratio;
    glue = current.glue;
    output = current.output;
    meanSquare = fast = slow = reduction = 0.0;
    tone.reset();
    for (auto& channel : toneInputs)
        channel.fill (0.0f);
    toneIndex = 0;
    toneDormant = current.style != 1;
    // NaN differs from any value, so the first frame is sure to compute outputGain afresh.
    gainDb = std::numeric_limits<double>::quiet_NaN();
    inputPeaks.fill (0.0);
    outputPeaks.fill (0.0);
    ring.fill ({});
    ringIndex = 0;
    history.fill ({});
    points = 0;
    inputPower = outputPower = reductionSum = 0.0;
    windowCounter = 0;
}

void GlueEngine::process (float* const* channels, int channelCount, int sampleCount) noexcept
{
    if (channels == nullptr || channelCount <= 0 || sampleCount <= 0)
        return;
    const bool stereo = channelCount >= 2;
    float* left = channels[0];
    float* right = stereo ? channels[1] : nullptr;
    // A stereo block with one channel missing is left untouched rather than treated as mono.
    if (left == nullptr || (stereo && right == nullptr))
        return;

    // A blend that has settled at nothing leaves the tone block's output its input 32 samples late.
    if (!toneDormant && current.style != 1 && tone.smoothedMix() * tone.smoothedDrive() < 1e-12)
        toneDormant = true;

#if CORVANE_DSP_WIDE
    if (dsp::simd::hasAvx2())
    {
        processWide (left, right, sampleCount);
        return;
    }
#endif
    processChunks (left, right, sampleCount);
}

#if CORVANE_DSP_WIDE
// The same steps in AVX2's three-operand forms, without fused multiply-adds, so the same bits.
__attribute__ ((flatten)) CORVANE_DSP_TARGET_AVX2 void GlueEngine::processWide (float* left, float* right,
                                                                                int sampleCount) noexcept
{
    processChunks (left, right, sampleCount);
}
#endif

CORVANE_DSP_INLINE void GlueEngine::processChunks (float* left, float* right, int sampleCount) noexcept
{
    const bool stereo = right != nullptr;
    // The tone block runs over whole chunks so its filters stay in their vector loops; nothing it
    // does depends on what follows it, so this is the same as one frame at a time.
    float toneLeft[chunkFrames], toneRight[chunkFrames];
    float dryLeft[chunkFrames], dryRight[chunkFrames];
    double frameReduction[chunkFrames], outputDb[chunkFrames];
    double levels[chunkFrames];

    for (int start = 0; start < sampleCount; start += chunkFrames)
    {
        const int frames = std::min (chunkFrames, sampleCount - start);
        // The detector's recursion first, so that its logarithms can then run side by side.
        double square = meanSquare;
        for (int i = 0; i < frames; ++i)
        {
            // The mean square feeds back into itself, so a single NaN let through here would stay
            // in it until the next reset.
            const double xl = dsp::dynamics::finiteOrZero (left[start + i]);
            const double xr = stereo ? dsp::dynamics::finiteOrZero (right[start + i]) : 0.0;
            const double peak = std::max (std::abs (xl), std::abs (xr));
            // One-pole average of the squared peak over 10 ms. In mono xr is 0, so the left
            // channel alone decides. A steady mono sine of amplitude 0.5 averages 0.125, about -9
            // dB once the logarithm is taken.
            square = (square - peak * peak) * detector + peak * peak;
            levels[i] = square;
            dryLeft[i] = (float) xl;
            dryRight[i] = (float) xr;
        }
        meanSquare = square;
        dsp::dynamics::scaledLogs (levels, levels, (std::size_t) frames, 1e-24, dbPerNeper, 0.0);
        reduceChunk (levels, dryLeft, dryRight, frames, toneLeft, toneRight, frameReduction, outputDb);

        // While dormant, reduceChunk() has already put the delayed signal into toneLeft and
        // toneRight, so running the block as well would delay it twice.
        if (!toneDormant)
            tone.processOversampled (toneLeft, stereo ? toneRight : nullptr, frames, false);

        writeChunk (left + start, stereo ? right + start : nullptr, frames, dryLeft, dryRight, toneLeft,
                    toneRight, frameReduction, outputDb);
    }
}

CORVANE_DSP_INLINE void GlueEngine::reduceChunk (const double* levelDb, const float* dryLeft,
                                                 const float* dryRight, int frames, float* toneLeft,
                                                 float* toneRight, double* frameReduction,
                                                 double* outputDb) noexcept
{
    double thresholdNow = threshold, ratioNow = ratio, glueNow = glue, outputNow = output;
    double fastNow = fast, slowNow = slow, reductionNow = reduction;
    const auto target = current;
    for (int i = 0; i < frames; ++i)
    {
        // Moves towards the target with a 20 ms time constant. A threshold changed from -12 to -24
        // dB stands near -19.6 dB after 20 ms.
        thresholdNow = (thresholdNow - target.threshold) * smoothing + target.threshold;
        ratioNow = (ratioNow - target.ratio) * smoothing + target.ratio;
        glueNow = (glueNow - target.glue) * smoothing + target.glue;
        outputNow = (outputNow - target.output) * smoothing + target.output;

        const double over = levelDb[i] - thresholdNow;
        // The share of the overshoot that is taken away: 0.5 at 2:1, 0.75 at 4:1.
        const double gainSlope = 1.0 - 1.0 / ratioNow;
        // Below the knee the reduction stays 0. Inside it the parabola gives 0.375 dB at the
        // threshold for 2:1 (0.5 * 9 / 12) and 1.5 dB at 3 dB over, where it meets the straight
        // line in value and slope.
        double r = 0.0;
        if (over >= 3.0)
            r = gainSlope * over;
        else if (over > -3.0)
            r = gainSlope * (over + 3.0) * (over + 3.0) / 12.0;

        // Rising reduction uses the attack factor and falling reduction the release factor. With
        // Clean's 10 ms attack, a step from 0 to 6 dB reaches about 3.8 dB after 10 ms.
        fastNow = (fastNow - r) * (r > fastNow ? fastAttack : fastRelease) + r;
        slowNow = (slowNow - r) * (r > slowNow ? slowAttack : slowRelease) + r;
        // The slow envelope takes over once its weighted value exceeds the fast one. With fast at
        // 1 dB, slow at 5 dB and glue 0.5 the reduction is 2.5 dB; with glue 0 the fast envelope
        // acts alone.
        reductionNow = std::max (slowNow * glueNow, fastNow);

        const double g = reductionNow == 0.0 ? 1.0 : dsp::dynamics::dbToGain (-reductionNow);
        const double xl = dryLeft[i], xr = dryRight[i];
        toneLeft[i] = limitToFloat (xl * g);
        toneRight[i] = limitToFloat (xr * g);
        // Recorded whether or not the block is dormant, so that the last 66 inputs are at hand
        // whenever it falls asleep or wakes.
        toneInputs[0][toneIndex] = toneLeft[i];
        toneInputs[1][toneIndex] = toneRight[i];
        if (toneDormant)
        {
            // Steps back 32 slots around the ring: toneIndex 40 reads slot 8, toneIndex 10 reads
            // slot 44.
            const auto delayed = toneIndex >= (std::size_t) latencySamples
                                     ? toneIndex - latencySamples
                                     : toneIndex + toneHistory - latencySamples;
            toneLeft[i] = toneInputs[0][delayed];
            toneRight[i] = toneInputs[1][delayed];
        }
        toneIndex = toneIndex + 1 == toneHistory ? 0 : toneIndex + 1;
        frameReduction[i] = reductionNow;
        outputDb[i] = outputNow;
    }
    threshold = thresholdNow;
    ratio = ratioNow;
    glue = glueNow;
    output = outputNow;
    fast = fastNow;
    slow = slowNow;
    reduction = reductionNow;
}

CORVANE_DSP_INLINE void GlueEngine::writeChunk (float* left, float* right, int frames, const float* dryLeft,
                                                const float* dryRight, const float* toneLeft,
                                                const float* toneRight, const double* frameReduction,
                                                const double* outputDb) noexcept
{
    // Bypass is applied at the output alone. The envelopes and the tone stage run on, so switching
    // it off picks up a current reduction.
    const bool stereo = right != nullptr, bypass = current.bypass;
    // Halving is exact, so this is the same as dividing by the channel count.
    const double perChannel = stereo ? 0.5 : 1.0;
    double inLeft = inputPeaks[0], inRight = inputPeaks[1], outLeft = outputPeaks[0],
           outRight = outputPeaks[1];
    double inPower = inputPower, outPower = outputPower, reductions = reductionSum;
    int counter = windowCounter;
    auto at = (std::size_t) ringIndex;
    for (int i = 0; i < frames; ++i)
    {
        // The ring holds 33 frames, so the slot after the one just written is the oldest, 32
        // frames back. That matches the delay of the toned signal.
        ring[at] = { dryLeft[i], dryRight[i], frameReduction[i] };
        const auto next = at + 1 == ring.size() ? 0 : at + 1;
        const auto& delayed = ring[next];

        // Skips the decibel conversion while the smoothed gain stands still.
        if (outputDb[i] != gainDb)
        {
            gainDb = outputDb[i];
            outputGain = dsp::dynamics::dbToGain (gainDb);
        }
        const double gain = outputGain;
        // The output gain can add up to 18 dB, so a very large sample is clamped again. Bypass
        // takes the delayed input, which keeps its timing equal to the processed path.
        const double outL = bypass ? (double) delayed.left : (double) limitToFloat (toneLeft[i] * gain);
        const double outR = bypass ? (double) delayed.right : (double) limitToFloat (toneRight[i] * gain);
        left[i] = (float) outL;
        if (stereo)
            right[i] = (float) outR;

        // The input peak follows the undelayed signal, so a click shows here 32 frames before it
        // reaches the output peak.
        inLeft = std::max (inLeft * meterDecay, (double) std::abs (dryLeft[i]));
        outLeft = std::max (outLeft * meterDecay, std::abs (outL));
        // The history uses the delayed input instead, so that a point compares the same stretch of
        // signal before and after.
        double inSquares = (double) delayed.left * delayed.left;
        double outSquares = outL * outL;
        if (stereo)
        {
            inRight = std::max (inRight * meterDecay, (double) std::abs (dryRight[i]));
            outRight = std::max (outRight * meterDecay, std::abs (outR));
            inSquares += (double) delayed.right * delayed.right;
            outSquares += outR * outR;
        }
        inPower += inSquares * perChannel;
        outPower += outSquares * perChannel;
        reductions += bypass ? 0.0 : delayed.reductionDb;
        // The counter lives on between calls, so a window may span several blocks.
        if (++counter >= window)
        {
            // Points wrap at 400: the point with index 400 overwrites slot 0. The sums are divided
            // by the frame count to give means.
            history[(size_t) (points % historySize)] = { (float) powerDb (inPower / counter),
                                                         (float) powerDb (outPower / counter),
                                                         (float) (reductions / counter) };
            ++points;
            inPower = outPower = reductions = 0.0;
            counter = 0;
        }
        at = next;
    }
    inputPeaks = { inLeft, inRight };
    outputPeaks = { outLeft, outRight };
    inputPower = inPower;
    outputPower = outPower;
    reductionSum = reductions;
    windowCounter = counter;
    ringIndex = at;
}
} // namespace corvane::bus
