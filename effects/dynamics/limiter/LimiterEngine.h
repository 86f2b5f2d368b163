#pragma once

#include "dsp/truepeak/TruePeakDetector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::limiter
{
/** What the processor hands the engine before every block, in the parameters' own units. */
struct Settings
{
    double drive = 0.0;      ///< dB
    double ceiling = -1.0;   ///< dBFS
    double release = 100.0;  ///< ms
    bool bypass = false;     ///< the dry input, delayed by the lookahead
    double threshold = -6.0; ///< dBFS, where the soft knee starts
    bool softKnee = false;
    double outputTrim = 0.0; ///< dB, after the ceiling clamp
    bool truePeak = false;
    bool autoRelease = false;
    bool softClip = false;
    bool delta = false; ///< what the limiter removes, untrimmed
};

/** A finer inter-sample peak reading than the 4x detector's: eight points a sample between the
    samples 32 and 31 frames back, each from the newest 64 samples through a Kaiser-windowed sinc,
    which stays flat far closer to the top of the band than the detector's 32 taps. Nothing
    allocates. */
class EightPointPeaks
{
public:
    static constexpr int taps = 64, points = 8, maxFrames = 256;
    /** An estimate depends on the newest sample and this many before it. */
    static constexpr int reach = taps - 1;

    EightPointPeaks();
    void reset() noexcept;
    /** Raises each frame's estimate to the largest magnitude at its points on either channel; at
        most maxFrames frames. */
    void raise (const double* a, const double* b, int frames, double* estimates) noexcept;

private:
    // Points 1 .. 7 (point 0 is a sample); coefficients[j][point - 1] weighs the sample j back.
    double coefficients[taps][points - 1] {};
    double lines[2][reach + maxFrames + 4] {}; // the reach before the frames, then them, then room
};

/** A stereo-linked lookahead peak limiter in double precision on one or two channels: no output
    sample, rounded to float, exceeds the ceiling while the trim is 0 dB or less and delta is off.
    Allocates only in prepare; one thread at a time. */
class Engine
{
public:
    Engine();

    /** Takes the settings, each not-a-number or infinity as its default and then clamped. */
    void setParameters (const Settings& settings) noexcept;

    /** Sizes the lines for the rate (not finite: 48000; then 8000 .. 384000) and clears all
        history and meters. Allocates. */
    void prepare (double sampleRate);

    /** In place on the first two channels; nothing before prepare or for an empty call. Audio
        thread; allocates nothing. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    int lookaheadSamples() const noexcept { return lookahead; }

    const Settings& settings() const noexcept { return current; }
    double sampleRate() const noexcept { return fs; }
    double ceilingLinear() const noexcept { return ceilingLin; }
    double releaseCoefficient() const noexcept { return releaseCoef; }
    double fastReleaseCoefficient() const noexcept { return fastReleaseCoef; }
    double trimTargetGain() const noexcept { return trimTarget; }

    /** Linear, held and falling 24 dB per second. */
    double inputPeak() const noexcept { return inputPeakHold; }
    double outputPeak() const noexcept { return outputPeakHold; }
    /** dB, positive for reduction, falling 24 dB per second. */
    double reductionHold() const noexcept;

private:
    static constexpr int chunkFrames = EightPointPeaks::maxFrames;

    /** A true-peak estimate depends on samples up to this many frames back: in true-peak mode the
        gain must stand still over all of them. */
    static constexpr int truePeakReach = EightPointPeaks::reach;

    struct Frame
    {
        double driven[2];
        double dry[2];
        double peak; // what the detector read for the frame
    };
    struct QueuedPeak
    {
        double peak;
        std::int64_t stamp;
    };

    /** The largest of the peaks pushed over the last span + 1 stamps, as a queue of falling peaks. */
    class PeakWindow
    {
    public:
        /** Allocates. */
        void prepare (int span);
        void clear() noexcept { head = tail = 0; }
        /** The largest peak over this stamp and the span before it. */
        double push (double peak, std::int64_t stamp) noexcept;

    private:
        std::vector<QueuedPeak> queue;
        int head = 0, tail = 0; // entries run head .. tail - 1, modulo the queue's size
        int reach = 0;
    };
    double targetGain (double peak) noexcept;
    /** The limiter over frames whose drive and trim gains (and true-peak estimates, or null) are
        known. */
    void limitChunk (const double (*driven)[chunkFrames], const double (*dry)[chunkFrames],
                     const double* trims, const double* estimates, float* const* out, int count,
                     int frames) noexcept;

    Settings current;
    double fs = 48000.0;
    double ceilingLin = 1.0;
    double releaseCoef = 0.0, fastReleaseCoef = 0.0;
    double driveGain = 1.0, driveTarget = 1.0, trimGain = 1.0, trimTarget = 1.0;
    double thresholdLin = 0.5;
    double smoothCoef = 0.0, meterDecay = 0.0;
    double gain = 1.0, gainSum = 0.0;
    // The sum of the newest rampEntries gains: the shorter ramp of true-peak mode, which ends
    // before the oldest sample an estimate depends on leaves the delay line.
    double rampSum = 0.0;
    int rampEntries = 1;
    double targetPeak = -1.0, target = 1.0; // the last window peak and the gain it asked for
    std::vector<double> gainHistory;
    std::vector<Frame> delayLine;
    PeakWindow lookaheadPeaks;
    // Over the delayed frame and the frames its inter-sample neighbours were estimated from.
    PeakWindow guardPeaks;
    std::int64_t sampleCounter = 0;
    int writeIndex = 0;
    int lookahead = 240;
    TruePeakDetector detectorIn;
    EightPointPeaks finePeaks;
    int reach = truePeakReach; // less at rates whose lookahead is shorter
    bool primed = false;
    double inputPeakHold = 0.0, outputPeakHold = 0.0;
    double reductionHoldGain = 1.0; // the held reduction as a gain, 1 for none
};
} // namespace corvane::limiter
