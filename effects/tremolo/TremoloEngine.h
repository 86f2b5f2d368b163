#pragma once

#include <array>
#include <cstdint>

namespace corvane::tremolo
{
inline constexpr int stepCount = 16;

/** One block's targets, one field per parameter, in engine units (fractions rather than percent). */
struct Settings
{
    double rate = 4.0;     ///< Hz, 0.05 .. 30, free-running only
    double depth = 0.0;    ///< 0 .. 1
    double smooth = 0.1;   ///< 0 .. 1: a gain glide of 1 ms + 40 ms × smooth
    double phase = 0.0;    ///< degrees, 0 .. 360
    double width = 1.0;    ///< 0 .. 1: the right channel up to half a cycle ahead
    double bias = 0.0;     ///< -1 .. 1
    double mix = 1.0;      ///< 0 .. 1
    double outputDb = 0.0; ///< -18 .. 6
    double swing = 0.0;    ///< 0 .. 1
    double tempo = 120.0;  ///< BPM, 30 .. 300
    int shape = 0;         ///< 0 Sine, 1 Triangle, 2 Square, 3 Saw, 4 Random
    int division = 1;      ///< 0 "1/16" .. 4 "1/1"
    int mode = 1;          ///< 0 Mono, 1 Stereo, 2 Ping Pong
    bool sync = false;
    bool run = true;
    std::array<double, stepCount> steps = filledSteps();

    static constexpr std::array<double, stepCount> filledSteps()
    {
        std::array<double, stepCount> values {};
        for (auto& value : values)
            value = 0.5;
        return values;
    }
};

/** Non-finite fields become the defaults, then every field is clamped into its range. */
void sanitise (Settings& settings) noexcept;

/** Beats per oscillator cycle and per step of a division index, clamped into 0 .. 4. */
double beatsPerCycle (int division) noexcept;

/** The gain of a step value: (2v)² up to 0.5 (0 silent, 0.5 unity), then up to +6 dB at 1. */
double stepGainOf (double value) noexcept;

/** The oscillator at a phase in cycles, 0 .. 1. The bias bends the cycle's time axis; the seed is
    the Random shape's SplitMix64 state, so one cycle holds one random value. */
double shapeValue (double phase, std::uint64_t seed, int shape, double bias) noexcept;

/** What the editor shows, taken at the end of each block. */
struct DisplayValues
{
    double currentStep = 0.0;
    double phaseLeft = 0.0, phaseRight = 0.0;
    double gainLeft = 1.0, gainRight = 1.0;
    double peakLeft = 0.0, peakRight = 0.0;
};

/** A stereo gain modulator: an oscillator of five shapes times a 16-step gain pattern with swing,
    free-running or locked to the host's beat. Audio thread, but for prepare, which runs where the
    host prepares and never beside process. Allocates nothing. */
class Engine
{
public:
    Engine() noexcept;

    /** Sanitises the record in place, refreshes the gains of changed steps and takes it as the
        block's targets. */
    void setParameters (Settings& settings) noexcept;

    /** Restarts the oscillator and the pattern at their beginnings, the glides on the targets. */
    void prepare (double sampleRate) noexcept;

    /** One block in place; right may be null (mono), a null left does nothing. A bypassed block
        passes the input (non-finite samples as 0) while the oscillator and the steps run on. */
    void process (float* left, float* right, int count, bool bypassed) noexcept;

    /** tempo / (beats per cycle × 60) when synced, else the rate; Hz. */
    double effectiveRate() const noexcept;

    const DisplayValues& display() const noexcept { return shown; }
    double sampleRate() const noexcept { return rate; }
    double phasePosition() const noexcept { return lfoPhase; }
    double stepPositionNow() const noexcept { return stepPosition; }

    /** The host's beat position in quarter notes, set before each block; the engine locks to it
        when valid, synced and running. */
    double hostPpq = 0.0;
    bool hostPositionValid = false;

private:
    Settings settings, running;
    std::array<double, stepCount> stepGain {}, stepValueCache {};
    std::array<double, 2> channelGain { 1.0, 1.0 };
    double rate = 48000.0, k = 0.0;
    double lfoPhase = 0.0, stepPosition = 0.0, stereoOffset = 0.0;
    std::uint64_t cycleCounter = 0;
    double outputDbCache = 1e300, outputGain = 1.0;
    double exponentBias = 0.0, exponent = 1.0; // the bias bend, refreshed only when the bias moved
    int lastStep = 0;
    DisplayValues shown;
};
} // namespace corvane::tremolo
