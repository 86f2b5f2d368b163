#pragma once

#include "dsp/pitchshift/PitchShifter.h"
#include "effects/shimmer/ShimmerEngine.h"

namespace corvane::shimmer::former
{
/** The engine as it was before it ran a control period at a time, frame by frame throughout: the
    reference the engine's output is held to. A stereo feedback-delay-network reverb whose eight lines are
   band-limited, pitch-shifted (one shifter per pair of lines) and fed back into themselves on every sample,
   so each pass through the tail rises by the interval. Reverse feeds the core backward-read grains instead of
   the input. After 60 s of silence the tail fades out and the engine sleeps until the next sound. Audio
   thread; only prepare allocates. */
class Engine
{
public:
    static constexpr int controlInterval = 32;
    static constexpr int pairCount = dsp::FdnReverb::lineCount / 2;
    static constexpr double sleepSeconds = 60.0;

    Engine();

    /** Sanitises the record in place and makes it the target the smoothing follows. */
    void setParameters (Settings& settings) noexcept;
    void prepare (double sampleRate);
    void reset() noexcept;

    /** One stereo frame. Bypassed, the sanitised input comes back while the tail and the
        results run on. Before prepare the input comes back unchanged. */
    std::pair<float, float> processSample (float left, float right, bool bypassed) noexcept;

    // The last frame's results, for the processor's meters and scopes.
    double inputPower() const noexcept { return inPower; }
    double wetPower() const noexcept { return outPower; }
    double shimmerPower() const noexcept { return shiftedPower; }
    double monoInput() const noexcept { return inMono; }
    double monoWet() const noexcept { return wetMono; }
    double shimmerSignal() const noexcept { return shiftedSignal; }

    const Settings& target() const noexcept { return targetSettings; }
    /** The settings the core was last given. */
    const dsp::FdnReverb::Settings& coreSettings() const noexcept { return core.settings(); }
    double sampleRate() const noexcept { return rate; }
    bool isSleeping() const noexcept { return sleeping; }
    double reverseAmount() const noexcept { return reverseMix; }
    double airAmount() const noexcept { return airMix; }
    /** The interval the algorithm shifts by, before the LFO. */
    double algorithmInterval() const noexcept;

private:
    struct Smoothed
    {
        double feedback, mix, decay, lowCut, highCut, damping, rate, depth, diffusion, output;
    };
    struct Pair
    {
        std::array<double, 2> low {}, band {}, air {};
        double powerIn = 0.0, powerShifted = 0.0, powerBefore = 0.0, powerAfter = 0.0;
    };
    struct Grain
    {
        std::size_t start = 0, age = 0, length = 0;
        bool active = false;
    };

    static void feedbackHook (void* context, std::array<double, dsp::FdnReverb::lineCount>& lines);
    void processFeedback (std::array<double, dsp::FdnReverb::lineCount>& lines) noexcept;
    void updateCore() noexcept;
    void clearTail() noexcept;
    /** Starts and ages the grains; their sums are read only when `heard`. */
    std::pair<double, double> readGrains (bool heard) noexcept;
    Algorithm algorithm() const noexcept { return (Algorithm) targetSettings.algorithm; }

    dsp::FdnReverb core;
    std::array<dsp::PitchShifter, pairCount> shifters;
    Settings targetSettings;
    Smoothed smooth {};
    std::array<Pair, pairCount> pairs {};
    double energyPeak = 0.0, peakDecay = 1.0;
    double airMix = 0.0, reverseMix = 0.0;

    std::array<std::vector<float>, 2> reverseLines;
    std::size_t writeIndex = 0, sinceGrain = 0;
    std::array<Grain, 2> grains {};

    double lfoPhase = 0.0;
    std::uint64_t controlCounter = 0, silentSamples = 0;
    bool sleeping = false, prepared = false;

    double rate = 48000.0;
    double smoothing = 0.0, powerSmoothing = 0.0, crossfadeStep = 0.0;
    double lowCutCoefficient = 0.0, highCutCoefficient = 0.0, airCoefficient = 0.0;

    double inPower = 0.0, outPower = 0.0, shiftedPower = 0.0, inMono = 0.0, wetMono = 0.0,
           shiftedSignal = 0.0;
    double shiftedSum = 0.0;
    double gainDb = 0.0, outputGain = 1.0; // the output level's last dB and its factor
};
} // namespace corvane::shimmer::former
