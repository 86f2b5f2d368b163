#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/drive/ToneBlock.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

namespace corvane::drive
{
/** The engine's targets; these defaults also replace values that are not finite. */
struct DriveSettings
{
    double drive = 0.25;
    double mix = 1.0;
    double output = 0.0; ///< dB
    double input = 0.0;  ///< dB
    int driveType = 0;   ///< "Tube", "Tape", "Transistor", "Diode", "Fuzz"
    int character = 1;   ///< "Clean Boost", "Warm", "Aggressive"
    bool outputPre = false;
    double low = 0.0, mid = 0.0, high = 0.0; ///< dB
    double mixDynamics = 0.0;
    bool softClip = false;
    bool preFilterOn = false;
    int preFilterType = 0; ///< high pass, low pass, band pass
    double preFilterFrequency = 80.0;
    bool postFilterOn = false;
    int postFilterType = 1;
    double postFilterFrequency = 12000.0;
    bool oversample4x = true;
    bool stereoLink = true;
};

/** Input gain, pre filter, one of five curves (four times oversampled or not), mix, three-band tone,
    post filter, a parallel 3:1 compressor and output gain around a soft clipper, on one or two
    channels, 32 samples late in every mode. Every control glides; allocates nothing. Once the
    switch to the base rate has faded the oversampled path out, its filters rest; switched back, they
    run 65 frames to fill their rings before the fade in starts. */
class DriveEngine
{
public:
    static constexpr int latencySamples = dsp::ToneBlock::latencySamples;

    /** Prepared at 48 kHz, so that a host that processes before preparing hears the defaults. */
    DriveEngine() { prepare (48000.0); }

    /** Sanitises and stores the targets; smoothing moves towards them while processing. */
    void setSettings (const DriveSettings& settings);
    const DriveSettings& settings() const { return target; }

    /** Clamps the rate to 8 to 384 kHz (48 kHz when not finite), then resets. */
    void prepare (double sampleRate);
    /** Clears every ring and filter state and snaps the smoothed values to their targets. */
    void reset();

    /** Audio thread. In place; right may be null (mono). Bypassed, the output glides over 10 ms to
        the untouched input, delayed like the processed signal. */
    void process (float* left, float* right, int numSamples, bool bypassed);

    /** The curve of a type, 1 at 1 only once divided by its value at the drive gain. */
    static double shapeSample (int type, double x);
    static double characterFactor (int character);
    /** The pre or post filter: a high pass (0), low pass (1) or band pass (2) with f kept to
        10 Hz .. 0.45 fs. */
    static dsp::BiquadCoefficients designFilter (int type, double frequency, double sampleRate);

    double sampleRate() const { return rate; }
    const dsp::BiquadCoefficients& preFilter() const { return channels[0].filters[pre].coefficients; }
    const dsp::ToneBlock::Filter& oversamplingFilter() const { return lowPass; }

private:
    enum Stage
    {
        pre,
        post,
        lowShelf,
        midPeak,
        highShelf,
        stageCount
    };

    /** The last 32 values, oldest first, so that a run's values come out 32 frames late. */
    struct DelayLine
    {
        std::array<double, latencySamples> values {};
        /** Swaps a run's first count values (at most 32) for the ones 32 frames before each, in
            whole copies of 32 that need no count; the rest of the run is left undefined. */
        void delay (double (&run)[latencySamples], int count)
        {
            // A whole run becomes the last 32 values and takes the 32 before it.
            if (count == latencySamples)
            {
                std::swap_ranges (values.begin(), values.end(), run);
                return;
            }
            double joined[2 * latencySamples];
            std::copy_n (values.data(), latencySamples, joined);
            std::copy_n (run, latencySamples, joined + latencySamples);
            std::copy_n (joined + count, latencySamples, values.data());
            std::copy_n (joined, latencySamples, run);
        }
    };

    struct Channel
    {
        dsp::ToneBlock::Oversampler oversampler;
        /** Each stage with the coefficients both channels share. */
        std::array<dsp::BiquadState, stageCount> filters {};
        double envelope = 0.0;
        // The shaper's input 32 frames late, for the base-rate curve, whether or not the
        // oversampler runs.
        DelayLine dry, untouched, shaperInput;
    };

    /** A curve at one drive gain, with the value that brings 1 back to 1. */
    struct Curve
    {
        int type = 0;
        // What the gain was made for; NaN marks it empty.
        double drive = std::numeric_limits<double>::quiet_NaN(), factor = 1.0;
        double gain = 1.0, normaliser = 1.0, reciprocal = 1.0;
        /** shapeSample (type, gain v) / normaliser on four values; wide where AVX2 and FMA run. */
        void shapeFour (const double* in, double* out, bool wide) const;
    };

    /** What the stages after the controls need of one frame. */
    struct FrameControls
    {
        double amount = 0.0, oversampleRamp = 1.0, postRamp = 0.0, clipRamp = 0.0;
        double positionRamp = 0.0, bypassRamp = 0.0, mixDynamics = 0.0, preClipGain = 1.0, postClipGain = 1.0;
        double inputGain = 1.0, preRamp = 0.0;
        bool toneActive = false;
    };

    /** The curves of a stretch of frames, which share them and whether they morph. */
    struct StretchCurves
    {
        Curve current, previous;
    };

    /** A run of frames between two filter updates, each stage's values side by side. */
    struct Run
    {
        static constexpr int frames = 32;
        /** Each frame's controls up to steadyFrom; the frames from it on share the one before it. */
        std::array<FrameControls, frames> controls;
        int steadyFrom = 1;
        /** Frame n's controls, the steady ones from steadyFrom on. */
        const FrameControls& controlsAt (int n) const noexcept
        {
            return controls[(size_t) std::min (n, steadyFrom - 1)];
        }
        /** Some frame still hears the base-rate curve, as the oversampling ramps. */
        bool baseRateHeard = false;
        double shaperInput[2][frames], four[2][4 * frames], baseRate[2][frames], unread[frames];
        double wet[2][frames];
        // Whole, so the delay lines may copy past a short run's end.
        double dry[2][frames] {}, untouched[2][frames] {}, delayed[2][frames] {};
        double mixed[frames][2], dynamicsGain[2][frames];
        /** Each frame's blend from the previous curve to the current one. */
        double morph[frames];
        /** The first frame of each stretch, then the run's length. */
        int stretchStarts[frames + 1];
        std::array<StretchCurves, frames> stretchCurves;
        int stretchCount = 0;
    };
    static_assert (Run::frames == latencySamples, "the delay lines swap whole runs");

    void processFrames (float* left, float* right, int numSamples, bool bypassed, bool wide);
    int framesBeforeFilterUpdate() const;
    /** Steps the controls, the pre filter and the delay rings over a run's frames. */
    void glideControls (Run& run, float* const* io, int channelCount, int offset, int count, bool bypassed,
                        bool wide);
    /** The input gain and pre filter over a run's frames. */
    void inputFrames (Run& run, float* const* io, int channelCount, int offset, int count);
    /** The input gain and pre filter on both channels, the pair in one register: for AVX2 with FMA. */
    void inputPairs (Run& run, float* const* io, int offset, int count);
    /** body (controls, n) for each of a run's frames. */
    template <typename Body>
    static void eachFrame (const Run& run, int count, Body&& body);
    /** One frame's controls after its step, the filters designed when due: true when a curve changed. */
    bool glideFrame (FrameControls& frame, bool bypassed);
    /** Mix, dynamics, tone, post filter, clipper, output gain and bypass over a run's frames. */
    void finishFrames (Run& run, float* const* io, int channelCount, int offset, int count, bool wide);
    /** The stages after the mix on both channels, the pair in one register: for AVX2 with FMA. */
    void finishPairs (const Run& run, float* const* io, int offset, int count, const double* const* gains);
    /** The drive stage on every frame of a run, in place in its fourfold values. */
    void shapeRun (Run& run, int channelCount, int count, bool wide);
    void processWide (float* left, float* right, int numSamples, bool bypassed);
    void updateFilters();
    void stepControls();
    /** True when either curve changed. */
    bool updateCurves();
    /** The drive stage on four values in place: the current curve, blended from the previous one
        while they morph. */
    static void shapeFour (const Curve& now, const Curve& before, double blend, double* values, bool wide);

    DriveSettings target;
    double rate = 48000.0;
    double c20 = 0.0, r10 = 0.0, c5 = 0.0, c80 = 0.0;
    dsp::ToneBlock::Filter lowPass;

    double drive = 0.25, mix = 1.0, outputDb = 0.0, inputGain = 1.0, targetInputGain = 1.0;
    double low = 0.0, mid = 0.0, high = 0.0, mixDynamics = 0.0;
    double preFrequency = 80.0, postFrequency = 12000.0;
    double preRamp = 0.0, postRamp = 0.0, clipRamp = 0.0, oversampleRamp = 1.0, positionRamp = 0.0;
    double bypassRamp = 0.0;
    bool bypassSnaps = true; // the first block after a reset has no earlier output to blend from
    // Every smoothed value and ramp has stopped at its target; the filters were designed from them.
    bool settled = false, filtersSettled = false, curvesSettled = false;
    int type = 0, previousType = 0, character = 1;
    double factor = 1.0, previousFactor = 1.0, morph = 1.0;
    int counter = 0;
    /** Frames the oversampler has run in a row, up to warmFrames: its rings hold stale values until
        it has run for both filters' lengths, and the switch to it waits for that. */
    int oversampledFrames = 0;
    static constexpr int warmFrames = 2 * latencySamples + 1;

    // Derived once per sample; each cache is valid for the value it was made for, NaN marks it empty.
    Curve current, previous;
    double cachedOutputDb = std::numeric_limits<double>::quiet_NaN(), outputGain = 1.0;

    std::array<Channel, 2> channels {};
    // Every field a stage reads is written earlier in the same run, so it is made once, not per block.
    Run scratch;
};
} // namespace corvane::drive
