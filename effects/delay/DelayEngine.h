#pragma once

#include "dsp/pitchshift/PitchShifter.h"
#include "effects/delay/DelayFrameMath.h"
#include "effects/delay/DelaySettings.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace corvane::delay
{
/** The echo engine of Corvane Delay: two lines of up to 8 s with up to four taps each, a feedback
    path that filters, damps, saturates and pitch-shifts every repeat before writing it back, an
    LFO on the delay time, the feedback filter or the wet level, ping-pong, width on the wet
    signal, ducking by the dry input and three output modes. Double precision inside, float
    lines. Audio thread; only prepare allocates. */
class Engine
{
public:
    struct Frame
    {
        float left, right;
    };

    Engine();

    /** Sizes the lines for the rate (not finite counts as 48000, else clamped to 8000..384000),
        re-derives the settings' coefficients and resets. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Copies the record, a value that is not finite taking its default and every value clamped
        to its range. Any time, on the audio thread. */
    void setSettings (const Settings& settings);
    /** Clears the lines and the filter and LFO states; the settings and the random state stay. */
    void reset();

    /** In place; without a right channel both outputs are averaged into the one. Before prepare
        the audio passes unchanged. */
    void processBlock (float* left, float* right, int count);
    Frame processSample (float left, float right);

    /** `time`, or with sync the tempo's note length, at most 8000 ms. */
    double baseDelayMs() const;

    const Settings& settings() const noexcept { return current; }
    double sampleRate() const noexcept { return rate; }
    std::size_t lineLength() const noexcept { return lines[0].size(); }
    /** The sample last written into a line (0 left, 1 right). */
    float lastWritten (int channel) const noexcept;

private:
    static constexpr int maxSteadyRun = 128; // frames, so a run's scratch stays small on the stack

    struct Tap
    {
        double left = 0.0, right = 0.0, gain = 0.0; // delays in samples
    };
    struct ChannelState
    {
        double low = 0.0, high = 0.0; // feedback band filter
        double damping = 0.0;
        double split = 0.0, age = 0.0; // saturation's 1 kHz split and age low-pass
    };

    /** A value worked out from one input, again only when the input changes (the rate is fixed
        between prepares, which forget them all). */
    struct Derived
    {
        double input = std::numeric_limits<double>::quiet_NaN(), output = 0.0;

        template <typename Function>
        double of (double x, Function&& function)
        {
            if (!(x == input))
            {
                input = x;
                output = function (x);
            }
            return output;
        }
    };
    struct DerivedValues
    {
        Derived duckRelease, lowCut, highCut, masterGain, outputGain, damping;
    };

    Frame step (float left, float right);
    /** The damping low-pass's coefficient at the damping amount reached. */
    double dampingCoefficient();
    /** step for count frames in place; without a right channel the left is both inputs and takes the
        average. */
    void stepFrames (float* left, float* right, int count);
    framemath::OutputMix outputMix() const;
    /** True when the settings move no delay per sample and let nothing read the LFO, so that once
        the glides end the engine is in the state steadyRun works in. */
    bool canSettle() const;
    /** How many frames a steady run may take at once: none reads what another of them writes. */
    int steadyRunLimit() const;
    /** Frames of a steady run, each as step gives it: the taps read for the whole run first, then
        the feedback filters, the shifter and the writes each a run at a time. Without a right
        channel the left is both inputs and takes the average. */
    void steadyRun (float* left, float* right, int count);
    double readLine (const std::vector<float>& line, double delay, std::int64_t at) const;
    double filterFeedback (ChannelState& state, double x) const;
    /** What the saturation of one sample shares between the channels. */
    struct Saturation
    {
        double gain, highTilt, lowTilt, ageCoefficient, bias;
    };
    Saturation saturationStage() const;
    double saturate (ChannelState& state, double x, const Saturation& stage) const;
    double nextRandom();
    double lfoStep();
    double flutterStep();
    /** Calls visit (value, target) for every smoothed value, and for every tap's delays and gain. */
    template <typename Visit>
    void forEachGlide (Visit&& visit);
    template <typename Visit>
    void forEachTapGlide (double base, Visit&& visit);
    /** True while a value still glides. */
    bool smoothTowardTargets (double amount);
    bool glideTaps (double amount, double base);
    void readTaps (double modulation, double flutter, double& wetL, double& wetR) const;

    Settings current;
    Settings lastGiven; // the record as last given, before its sanitising
    bool lastGivenValid = false;
    dsp::PitchShifter shifter;
    double rate = 48000.0;
    std::array<std::vector<float>, 2> lines;
    std::uint64_t writeIndex = 0;
    std::array<Tap, 4> taps;
    std::array<ChannelState, 2> channels;

    // Smoothed values, all toward the targets setSettings derives.
    double mix = 0.3, feedback = 0.35, pingPong = 0.0;
    double lfoPhase = 0.0, modDepth = 0.0, modRate = 0.4;
    double lowCoefficient = 0.0, highCoefficient = 0.0;
    double lowTarget = 0.0, highTarget = 0.0;
    double smoothing = 0.0;
    double masterGain = 1.0, outputGain = 1.0, width = 1.0, damping = 0.0;
    double duckEnvelope = 0.0, duckGain = 1.0, duckReleaseCoefficient = 0.0, duckOn = 0.0;
    double saturationOn = 0.0, drive = 0.0, tone = 0.0, age = 0.0, flutter = 0.0;
    double modWidth = 1.0, modAmount = 0.42;
    double lfoValue = 0.0;
    double randomPrevious = 0.0, randomNext = 0.0;
    double flutterPrevious = 0.0, flutterNext = 0.0, flutterPhase = 0.0;
    std::uint32_t randomState = 0x9E3779B9u;
    bool gliding = true; // false once every glide has reached its target, until the next settings

    // Derived once per settings or rate, so the sample loop evaluates no constant exponential.
    double masterTarget = 1.0, outputTarget = 1.0;
    double lengthAsDouble = 0.0; // of each line
    double samplesPerMs = 48.0, secondsPerSample = 1.0 / 48000.0, lfoStepPerHz = 0.0;
    double duckAttackCoefficient = 0.0, splitCoefficient = 0.0;
    DerivedValues derived; // the exponentials setSettings and the damping need, kept between calls
};
} // namespace corvane::delay
