#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/simd/WideKernels.h"
#include "effects/tape/TapeSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::tape
{
/** The head-bump design: a cookbook peaking filter at +6 dB with Q 1/sqrt 2. */
dsp::BiquadCoefficients peakingCoefficients (double frequencyHz, double sampleRate);

/** The Tape signal chain: head bump, drive with hot boost and bias, a saturating tone block (plain
    or four times oversampled, crossfaded), bias DC removal, tape-type and wear low-passes, noise,
    auto gain, and a wow and flutter delay mixed against a latency-matched dry path. Stages and
    controls glide over 20 ms; the oversampled path rests once faded out, and fades back in once
    it has run 65 frames again. Owned by value by its processor; every call comes on the audio
    thread, and only prepare allocates. */
class Engine
{
public:
    /** The tone block's latency on top of the base delay. */
    static constexpr int toneLatency = dsp::ToneBlock::latencySamples;

    /** Init settings in both records, 48000 Hz, a base delay of 576 and no lines: process does
        nothing until prepare. */
    Engine();

    /** Sanitises the record in place (not finite: the default; then clamped), keeps it, programs
        both tone blocks and redesigns the head bump when its frequency moved. Allocates nothing. */
    void setParameters (Settings& settings);

    /** Sizes the lines for the rate (clamped to 8000..384000, 48000 when not finite), computes the
        coefficients and resets. The block size is not needed. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Clears every line, filter and follower, restarts the noise generators from their seeds and
        puts every smoothed value on its target. */
    void reset();

    /** Processes in place; right may be null for a mono bus. Nothing happens before prepare, for a
        null left or a count below 1. Bypassed, the output is the input delayed by the latency. */
    void process (float* left, float* right, int count, bool bypassed);

    /** Samples an impulse takes through the engine, processed or bypassed. */
    int latencySamples() const noexcept { return baseDelay + toneLatency; }

    int baseDelaySamples() const noexcept { return baseDelay; }
    double sampleRate() const noexcept { return rate; }
    bool isPrepared() const noexcept { return !channels[0].dry.empty(); }
    const Settings& settings() const noexcept { return current; }
    /** wow, flutter, bump, mix and output as they glide; the other fields as set. */
    const Settings& smoothedSettings() const noexcept { return smoothed; }
    double autoGainFactor() const noexcept { return autoGain; }
    double oversamplingAmount() const noexcept { return oversampledAmount; }

private:
    /** Where the smoothed controls head for the current settings. */
    struct Targets
    {
        double inputGain = 1.0, hot = 0.0, typeAmount = 0.0, biasOffset = 0.0, biasAmount = 0.0,
               noiseAmplitude = 0.0, quality = 0.5, highQuality = 0.0, oversampled = 1.0;
    };

    void designHeadBump();
    void smoothTowardsTargets() noexcept;
    void jumpToTargets() noexcept;
    double typeLowPassCoefficient (double cutoffHz) noexcept;
    double outputGain (double db) noexcept;
    /** Up to Frames::length frames: the controls and drive, both tone blocks over the run, then
        the stages after them. */
    void processFrames (float* left, float* right, int count, bool bypassed);

    Settings current, smoothed;
    Targets targets;

    // Smoothed controls; each glides to its target over 20 ms.
    double inputGainFactor = 1.0; // linear
    double hot = 0.0;             // 0..1
    double typeAmount = 0.0;      // blend of the tape-type low-pass
    double biasOffset = 0.0;
    double biasAmount = 0.0;     // blend of the bias DC removal
    double noiseAmplitude = 0.0; // linear
    double quality = 0.5;
    double highQualityAmount = 0.0; // blend of the wear low-pass
    double oversampledAmount = 1.0; // 1 oversampled only, 0 plain only
    double autoGain = 1.0;          // glides over 300 ms

    double rate = 48000.0;
    int baseDelay = 576;

    double smoothing20 = 0.0, smoothing300 = 0.0, onePole8k = 0.0, onePole5 = 0.0;
    dsp::BiquadCoefficients headBump = dsp::passThroughCoefficients;
    double headBumpHz = 0.0;
    // The tape-type low-pass coefficient for the cutoff it was made for.
    double typeCutoffHz = 0.0, typeCoefficient = 0.0;
    // The output gain for the smoothed dB it was made for.
    double outputDb = 0.0, outputFactor = 1.0;

    /** One channel's filters, lines and generator; a mono bus runs both with the same input. */
    struct Channel
    {
        dsp::BiquadState bump;
        std::vector<double> wet, dry;
        std::array<float, toneLatency> plainRing {}; // oldest first
        /** What the stages after the tone blocks carry from frame to frame. */
        struct Stages
        {
            double biasFollower = 0.0, typeLowPass = 0.0, wearLowPass = 0.0, noiseFilter = 0.0;
            std::uint32_t noiseState = 0;
        } stages;
    };
    std::array<Channel, 2> channels;
    int wetIndex = 0, dryIndex = 0;
    double wowPhase = 0.0, flutterPhase = 0.0; // 0..1

    /** sin and cos of 2 pi phase, turned by a fixed step per sample and set again from the phase at
        a fixed interval of samples, so that rounding never builds up and no block size shows. */
    struct Oscillator
    {
        static constexpr int anchorInterval = 256;
        double sine = 0.0, cosine = 1.0;
        struct Step
        {
            double sine = 0.0, cosine = 1.0;
        } step;

        void anchor (double phase) noexcept;
        void rotate() noexcept;
        static Step stepFor (double phaseIncrement) noexcept;
    };
    Oscillator wow, flutter;
    int modulationCountdown = 0;
    double inputPower = 0.0, outputPower = 0.0;

    dsp::ToneBlock oversampledTone, plainTone;
    /** Frames the oversampled tone block has run in a row, up to warmFrames: its rings hold stale
        values until it has run for both filters' lengths, and its fade in waits for that. */
    int oversampledFrames = 0;
    bool glidesSettled = false; // every smoothed value stands on its target
    static constexpr int warmFrames = 2 * toneLatency + 1;

    /** A run's values between its stages: what the stages after the tone blocks read of each frame. */
    struct Frames
    {
        static constexpr int length = 64;
        struct Values
        {
            bool typeRuns, biasRuns, wearRuns, noiseRuns;
            double hot, oversampledAmount, biasAmount, typeAmount, highQualityAmount, quality, noiseLevel;
            double wow, flutter, mix, outputDb, drive, biasOffset, bump;
        };
        Values values[length];
        /** Where each frame reads the wet line (whole, next, fraction), and the gains and mix its
            output takes. */
        int whole[length], next[length];
        double fraction[length], outputGain[length], autoGain[length], mix[length];
        double input[2][length], wet[2][length], modulationMs[length];
        float oversampled[2][length], plain[2][length];
    } frames;
    struct ModulationRun;
    /** The head bump and drive stage over a run's inputs, into both tone blocks' inputs, and the
        run's wow and flutter. */
    void driveFrames (int count, int varying) noexcept;
    /** The wet line's taps of a run, then both lines' reads into the output, a channel at a time:
        none reaches a value the run writes (the wet line's nearest tap lies further back than a
        run is long, the dry line's oldest value is the one read). */
    void readLines (float* left, float* right, int count, bool bypassed, int wetStart) noexcept;
#if CORVANE_DSP_WIDE
    /** readLines four frames a vector, every step rounded as readLines rounds it. */
    void readLinesWide (float* left, float* right, int count, bool bypassed, int wetStart) noexcept;
#endif
    /** Frame n's tap, its write position being writer. */
    void placeTap (int n, int writer, int wetLength) noexcept;
    /** Frame n's output from its dry sample and the wet line. */
    float frameOutput (const double* wetLine, double dry, int n, bool bypassed) const noexcept;
    /** What the other stages read of the smoothed controls now. */
    void storeValues (Frames::Values& values) const noexcept;
};
} // namespace corvane::tape
