#pragma once

#include "dsp/pitchshift/PitchShifterBank.h"
#include "dsp/reverb/FdnReverb.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace corvane::shimmer
{
enum class Algorithm
{
    shimmer,
    octave,
    fifth,
    air,
    reverse
};

/** What the engine renders, one field per parameter in the engine's units; Engine::setParameters
    sanitises it. */
struct Settings
{
    double interval = 12.0; ///< semitones, used by the Shimmer algorithm
    double feedback = 0.45; ///< fraction, at most 0.85
    double mix = 0.4;
    double decay = 4.0;    ///< seconds
    double lowCut = 120.0; ///< Hz, of the fed-back band
    double highCut = 12000.0;
    double damping = 0.35;
    double rate = 0.25; ///< Hz, of the pitch LFO
    double depth = 0.2;
    double diffusion = 0.65;
    double output = 0.0; ///< dB
    int algorithm = 0;   ///< Algorithm by index
    bool modulation = true;
};

/** A stereo feedback-delay-network reverb whose eight lines are band-limited, pitch-shifted (one
    shifter per pair of lines) and fed back into themselves on every sample, so each pass through
    the tail rises by the interval. Reverse feeds the core backward-read grains instead of the
    input. After 60 s of silence the tail fades out and the engine sleeps until the next sound.
    Audio thread; only prepare allocates. */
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

    /** Each frame's results of the last run, for the processor's meters and scopes. */
    struct RunResults
    {
        std::array<double, controlInterval> inputPower, wetPower, shimmerPower, monoInput, monoWet,
            shimmerSignal;
    };

    /** One stereo frame. Bypassed, the sanitised input comes back while the tail and the
        results run on. Before prepare the input comes back unchanged. */
    std::pair<float, float> processSample (float left, float right, bool bypassed) noexcept;
    /** Stereo frames in place, each as processSample gives it, up to the next core update: returns
        how many it took (at least one when count is positive), their results in runResults. */
    int processRun (float* left, float* right, int count, bool bypassed) noexcept;
    const RunResults& runResults() const noexcept { return results; }

    // The last frame's results.
    double inputPower() const noexcept { return results.inputPower[last]; }
    double wetPower() const noexcept { return results.wetPower[last]; }
    double shimmerPower() const noexcept { return results.shimmerPower[last]; }
    double monoInput() const noexcept { return results.monoInput[last]; }
    double monoWet() const noexcept { return results.monoWet[last]; }
    double shimmerSignal() const noexcept { return results.shimmerSignal[last]; }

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
    using Lanes = std::array<double, pairCount>;
    using Stereo = std::array<double, 2>;
    using Frame = std::array<double, dsp::FdnReverb::lineCount>;
    static constexpr auto maxRun = (std::size_t) controlInterval;

    struct Smoothed
    {
        double feedback, mix, decay, lowCut, highCut, damping, rate, depth, diffusion, output;
    };
    /** The feedback state of the four pairs of lines, a lane each; channel 0 and 1 of a pair. */
    struct Pairs
    {
        std::array<Lanes, 2> low {}, band {}, air {};
        Lanes powerIn {}, powerShifted {}, powerBefore {}, powerAfter {};
    };
    /** A backward read whose window sin (pi age / length) turns by a fixed rotation each frame;
        `turning` is false once frames passed unheard and the rotation must start afresh. */
    struct Grain
    {
        std::size_t start = 0, age = 0, length = 0;
        bool active = false, turning = false;
        double sine = 0.0, cosine = 1.0, stepSine = 0.0, stepCosine = 1.0;
    };
    /** A run's frames as the engine hands them to the core and its hook and takes them back. */
    struct Run
    {
        std::array<double, maxRun> feedback, decay, air, mix, output, gain, fade;
        std::array<double, maxRun> dryLeft, dryRight, shiftedSum, shiftedPower;
        std::array<Stereo, maxRun> reverse; ///< the grains' sums, left and right
        std::array<float, maxRun> wetLeft, wetRight;
        std::array<bool, maxRun> awake;
        std::size_t hookAt = 0;
    };
    /** The hook's working rows, a frame a row and a pair a lane. */
    struct Feedback
    {
        std::array<std::array<Lanes, 2>, maxRun> band, shifted, line; ///< line: in, then fed back
        std::array<Lanes, maxRun> over, under, before;
        // The shifters' voices, channel 0 of the four pairs, then channel 1.
        std::array<std::array<float, dsp::PitchShifterBank::voices>, maxRun> shifterIn, shifterOut;
    };

    static void feedbackHook (void* context, Frame* frames, int count);
    void processFeedback (Frame* frames, std::size_t count) noexcept;
    // The hook's steps, each over the run: band limit, shift, then power match, air and energy
    // limit; the wide forms are the same arithmetic four pairs at a time.
    void limitBands (const Frame* frames, std::size_t count) noexcept;
    void limitBandsWide (const Frame* frames, std::size_t count) noexcept;
    void shiftBands (std::size_t count) noexcept;
    void matchPowers (Frame* frames, std::size_t count, std::size_t at) noexcept;
    void matchPowersWide (Frame* frames, std::size_t count, std::size_t at) noexcept;
    /** Follows the energy peak with the frame's line powers; the factor that lifts a sagging tail. */
    double sustainBoost (const Lanes& before, double fed) noexcept;
    /** The same from the powers' sum, taken in lane order. */
    double sustainBoost (double sum, double fed) noexcept;
    double liftOf (double before, double fed) const noexcept;
    /** Where a run's grains are stepped: frame by frame, or for the whole run heard or unheard. */
    enum class Grains
    {
        frame,
        heardRun,
        unheardRun
    };
    /** The run's frames up to the core: smoothing, sleep, grains and the core's input; returns
        the frame the engine fell asleep at, or n. */
    template <Grains grainsBy>
    std::size_t prepareRun (const float* left, const float* right, std::size_t n) noexcept;
    /** Whether every smoothed setting stands at its goal. */
    bool glidesSettled() const noexcept;
    /** Whether nothing glides and the crossfades stand at their goals, so a run may be steady. */
    bool standsStill() const noexcept;
    /** A steady run's input, dry and clamped for the core, and its results, when every frame is
        loud enough to keep the engine awake: then the clamped input goes into the reverse lines
        from the writer on, which stays where it is. Whether they all were. */
    bool steadyFrames (const float* left, const float* right, std::size_t n) noexcept;
    /** The rest of prepareRun for a steady run, once its grains have run. */
    void finishSteadyRun (std::size_t n) noexcept;
    /** steadyFrames' wide form for the run's first frames in fours, without the lines; returns how
        many it took, `sounding` whether they all were loud. */
    std::size_t steadyFramesWide (const float* left, const float* right, std::size_t n,
                                  bool& sounding) noexcept;
    /** The output loop's wide form for the run's first frames in fours; returns how many it took. */
    std::size_t finishRunWide (float* left, float* right, std::size_t n, bool bypassed) noexcept;
    /** A heard Reverse run's grains mixed into the core's input; the wide form four frames a step. */
    void mixReverse (std::size_t n) noexcept;
    std::size_t mixReverseWide (std::size_t n) noexcept;
    /** Runs the core over the run's awake frames, clearing the tail where the engine fell asleep. */
    void runCore (std::size_t count, std::size_t asleepFrom) noexcept;
    /** The core and its hook over the run's frames from `from` up to `to`, all awake. */
    void runCoreOver (std::size_t from, std::size_t to) noexcept;
    /** The core update and the shifters' pitches at the LFO's phase, every control interval. */
    void updateControl() noexcept;
    void stepLfo (double step) noexcept;
    void updateCore() noexcept;
    void clearTail() noexcept;
    /** Starts and ages the grains; their sums are read only when `heard`. */
    std::pair<double, double> readGrains (bool heard) noexcept;
    /** As `frames` calls of readGrains at a decay that stands still, from the writer on: heard
        when given the frames' sums. */
    void runGrains (std::size_t frames, std::size_t length, Stereo* sums) noexcept;
    /** Adds a heard grain's next frames (until it ends) to the sums. */
    void readGrain (Grain& grain, std::size_t frames, Stereo* sums) noexcept;
    void startGrain (std::size_t at, std::size_t length) noexcept;
    std::size_t grainLength() const noexcept;
    Algorithm algorithm() const noexcept { return (Algorithm) targetSettings.algorithm; }

    dsp::FdnReverb core;
    /** A pair's shifter is the voices of its two channels; all stand at one shift. */
    dsp::PitchShifterBank shifters;
    Settings targetSettings;
    Smoothed smooth {};
    Pairs pairs {};
    double energyPeak = 0.0, peakDecay = 1.0;
    double airMix = 0.0, reverseMix = 0.0;

    std::vector<float> reverseLine; ///< the clamped input, a frame's left and right side by side
    std::size_t reverseFrames() const noexcept { return reverseLine.size() / 2; }
    std::size_t writeIndex = 0, sinceGrain = 0;
    std::array<Grain, 2> grains {};

    double lfoPhase = 0.0;
    std::uint64_t controlCounter = 0, silentSamples = 0;
    bool sleeping = false, prepared = false;

    double rate = 48000.0;
    double smoothing = 0.0, powerSmoothing = 0.0, crossfadeStep = 0.0;
    double lowCutCoefficient = 0.0, highCutCoefficient = 0.0, airCoefficient = 0.0;
    /** The smoothed decay, damping, diffusion and cuts updateCore last worked from. */
    using CoreInputs = std::array<double, 5>;
    CoreInputs coreInputs {};

    Run run {};
    Feedback feedback {};
    RunResults results {};
    std::size_t last = 0;                  // the last frame's row in results
    double gainDb = 0.0, outputGain = 1.0; // the output level's last dB and its factor
};
} // namespace corvane::shimmer
