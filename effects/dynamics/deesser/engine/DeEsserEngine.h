#pragma once

#include "dsp/dynamics/DynamicsMath.h"
#include "dsp/keyfilter/Detector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

namespace corvane::deesser
{
/** What the engine takes from the parameters for one block, in real units; fractions for intensity
    and mix. The engine sanitises every field. */
struct Settings
{
    double frequency = 6200.0; ///< Hz, the band's centre (Bell) or corner (High Pass)
    double q = 3.0;
    double attack = 1.0;      ///< ms
    double release = 80.0;    ///< ms
    double threshold = -24.0; ///< dB
    double range = 6.0;       ///< dB, the deepest reduction
    double intensity = 1.0;   ///< dB of reduction per dB above the threshold
    double mix = 1.0;
    double trim = 0.0; ///< dB
    bool wideBand = false;
    bool sibilantDetector = true;
    bool highPassFilter = false;
};

/** One sample's result: the output, what the listen buttons can play and what the meters show. */
struct SampleResult
{
    float outputLeft, outputRight;
    float keyBandLeft, keyBandRight; ///< the key through the key band filter
    float removedLeft, removedRight; ///< (1 - gain) x the reduced signal, before mix and trim
    float scaledLeft, scaledRight;   ///< (1 - gain) x the unfiltered input
    float gain;                      ///< linear, 1 = no reduction
    float level;                     ///< the detection level, linear
    float ratio;                     ///< band-to-key loudness, the larger channel
};

/** The de-esser: a key band's loudness, optionally weighted by its share of the key, above the
    threshold becomes a smoothed reduction that lowers the band (Split Band) or the whole signal
    (Wide Band). A plain object owned by its processor; nothing allocates. */
class Engine
{
public:
    Engine();

    /** Clears every envelope and filter state. Message thread, while audio is stopped. */
    void prepare (double sampleRate);
    /** Sanitises and takes the settings; envelopes and filter states carry on. Audio thread. */
    void setParameters (const Settings& settings);

    /** Audio thread. Inline: the processor runs it for every sample. */
    SampleResult processSample (float inLeft, float inRight, float keyLeft, float keyRight,
                                bool bypassed) noexcept
    {
        const Filtered f = filter (inLeft, inRight, keyLeft, keyRight);
        // The channels side by side: one square root or division serves both.
        const auto [bandLeft, bandRight] = dsp::dynamics::squareRoots (bandSquareLeft, bandSquareRight);
        const auto [keyLoudLeft, keyLoudRight] = dsp::dynamics::squareRoots (keySquareLeft, keySquareRight);
        const auto [ratioLeft, ratioRight] = dsp::dynamics::quotients (
            bandLeft, bandRight, std::max (keyLoudLeft, 1e-9), std::max (keyLoudRight, 1e-9));
        double overLeft = 1.0, overRight = 1.0;
        if (current.sibilantDetector)
            std::tie (overLeft, overRight) =
                dsp::dynamics::quotients (ratioLeft - 0.1, ratioRight - 0.1, 0.1, 0.1);
        return reduce (f, { bandLeft, bandRight }, { ratioLeft, ratioRight }, { overLeft, overRight },
                       bypassed);
    }

    /** The longest run processChunk takes. */
    static constexpr int chunkSize = 64;
    /** processSample on up to chunkSize samples, the same bits: the filters and mean squares run
        first, then the roots and quotients of the whole run side by side, then the reduction. Every
        input is read before any result is written, so the results may go where the inputs were. */
    void processChunk (const float* inLeft, const float* inRight, const float* keyLeft, const float* keyRight,
                       int count, bool bypassed, SampleResult* results) noexcept;

    const Settings& settings() const noexcept { return current; }
    double sampleRate() const noexcept { return rate; }
    /** The smoothed reduction, dB, 0 or negative. */
    double reductionDb() const noexcept { return reduction; }

private:
    static float finite (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
    static bool sameBits (float a, float b) noexcept
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }
    /** One sample's finite input and its band and key band, the mean squares taken. */
    struct Filtered
    {
        float xL, xR, bL, bR, yL, yR;
    };
    using Pair = std::pair<double, double>;

    Filtered filter (float inLeft, float inRight, float keyLeft, float keyRight) noexcept
    {
        const float xL = finite (inLeft), xR = finite (inRight);
        const float kL = finite (keyLeft), kR = finite (keyRight);
        // A key that is the input itself gives the band's own filtering: while it has been, the key
        // filter is the band filter and runs once. The first other key gives it its own state back.
        if (keyIsInput && !(sameBits (kL, xL) && sameBits (kR, xR)))
        {
            keyIsInput = false;
            keyBand.left = mainBand.left;
            keyBand.right = mainBand.right;
        }
        const auto [bL, bR] = mainBand.process (xL, xR);
        const auto [yL, yR] = keyIsInput ? std::pair { bL, bR } : keyBand.process (kL, kR);

        const double c = follower;
        bandSquareLeft = c * bandSquareLeft + (1.0 - c) * (double) yL * yL;
        bandSquareRight = c * bandSquareRight + (1.0 - c) * (double) yR * yR;
        keySquareLeft = c * keySquareLeft + (1.0 - c) * (double) kL * kL;
        keySquareRight = c * keySquareRight + (1.0 - c) * (double) kR * kR;
        return { xL, xR, bL, bR, yL, yR };
    }

    /** The rest of a sample from the band's loudness, its ratio to the key's and, with the Sibilant
        detector, that ratio's excess over a tenth in tenths. */
    SampleResult reduce (const Filtered& f, Pair band, Pair ratio, Pair over, bool bypassed) noexcept
    {
        double weightLeft = 1.0, weightRight = 1.0;
        if (current.sibilantDetector)
        {
            // Under a tenth of the key's loudness counts for nothing, a fifth or more fully.
            weightLeft = dsp::dynamics::unitClamp (over.first);
            weightRight = dsp::dynamics::unitClamp (over.second);
        }
        const double level = std::max ({ band.first * weightLeft, band.second * weightRight, 0.0 });
        // One dB of reduction per dB over the threshold, scaled by intensity, at most the range: the
        // logarithm is needed only between the threshold and where the range is reached.
        double target = 0.0;
        if (level > thresholdLinear)
        {
            if (level >= rangeReachedLinear)
                target = -current.range;
            else
            {
                // The float log and exp are several times quicker than log10 and pow in double, and
                // a float is all the decibels and the gain need.
                const double levelDb = decibelsPerNeper * std::log ((float) level);
                target = -std::min (std::max (levelDb - current.threshold, 0.0) * current.intensity,
                                    current.range);
            }
        }
        reduction =
            target + (reduction - target) * (reduction > target ? attackCoefficient : releaseCoefficient);
        // A steady target is reached exactly once the difference falls under the last bit.
        if (reduction != gainReduction)
        {
            gainReduction = reduction;
            reducedGain = (double) std::exp ((float) (reduction / decibelsPerNeper));
        }
        const double gain = bypassed ? 1.0 : reducedGain;

        const double cut = 1.0 - gain;
        const double removedLeft = cut * (current.wideBand ? f.xL : f.bL);
        const double removedRight = cut * (current.wideBand ? f.xR : f.bR);
        SampleResult r;
        r.outputLeft = bypassed ? f.xL : (float) ((f.xL - removedLeft * current.mix) * trimGain);
        r.outputRight = bypassed ? f.xR : (float) ((f.xR - removedRight * current.mix) * trimGain);
        r.keyBandLeft = f.yL;
        r.keyBandRight = f.yR;
        r.removedLeft = (float) removedLeft;
        r.removedRight = (float) removedRight;
        r.scaledLeft = (float) (cut * f.xL);
        r.scaledRight = (float) (cut * f.xR);
        r.gain = (float) gain;
        r.level = (float) level;
        r.ratio = (float) std::max ({ ratio.first, ratio.second, 0.0 });
        return r;
    }

    static constexpr double decibelsPerNeper = 8.685889638065035; // 20 / ln 10
    /** The coefficients and linear levels of the current settings at the current rate. */
    void derive();

    Settings current;
    double rate = 48000.0;
    Detector mainBand, keyBand;
    bool keyIsInput = true; // every key so far was the input, so keyBand's state is mainBand's
    double bandSquareLeft = 0.0, bandSquareRight = 0.0, keySquareLeft = 0.0, keySquareRight = 0.0;
    double follower = 0.0; // the 10 ms one-pole coefficient of the four mean squares
    double attackCoefficient = 0.0, releaseCoefficient = 0.0;
    double reduction = 0.0;                        // dB
    double gainReduction = 0.0, reducedGain = 1.0; // the last reduction turned into a gain, and that gain
    double thresholdLinear = 0.0,
           rangeReachedLinear = 0.0; // the levels where reduction starts and reaches the range
    double trimGain = 1.0;
    struct ChunkRuns
    {
        double squares[4 * chunkSize], roots[4 * chunkSize], ratios[2 * chunkSize], overs[2 * chunkSize];
    } chunk {}; // processChunk's runs, kept here so that no chunk clears them
};
} // namespace corvane::deesser
