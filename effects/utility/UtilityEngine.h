#pragma once

#include "dsp/simd/WideKernels.h"
#include "dsp/stereo/BandSplitter.h"

#include <algorithm>
#include <vector>

namespace corvane::utility
{
/** The soft clipper: samples within ±0.7 pass, above that they bend towards ±1 and never reach it. */
float softClip (float x) noexcept;

/** The Utility signal path on one stereo pair: routing, delay, mono-below and width, level with pan
    law and polarity, DC filter, soft clip, peak limiter, auto gain, output trim and listen mode.
    Switched stages fade over 10 ms; level, width, limiter and trim are smoothed. Allocates only in
    prepare; one thread (the audio thread once prepared). */
class Engine
{
public:
    struct Settings
    {
        float gainDb = 0.0f;
        bool invertLeft = false, invertRight = false;
        int delaySamples = 0;
        float width = 1.0f;
        float monoBelowHz = 0.0f;
        float pan = 0.0f;
        int panLaw = 0, listen = 0, inputRoute = 0;
        bool dcFilter = false, softClip = false, limiter = false;
        float limThresholdDb = -1.0f, limCeilingDb = -0.1f, limReleaseMs = 100.0f;
        bool autoGain = false;
        float outputTrimDb = 0.0f;
        bool bypassFx = false;
    };

    /** Channel gains of a pan law at a pan position, before level and polarity. */
    struct PanGains
    {
        float left = 1.0f, right = 1.0f;
    };
    static PanGains panGains (int panLaw, float pan) noexcept;

    /** A rate not above 0 becomes 48000; sizes the delay lines to hold at least one second. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Takes the record (non-finite numbers become their defaults) and the targets it sets. */
    void setSettings (const Settings& settings, double sampleRate) noexcept;
    /** Every smoother and stage mix at its target, lines and filters silent. */
    void reset() noexcept;
    /** In place; nothing happens for count below 1 or a null channel. */
    void process (float* left, float* right, int count) noexcept;
    /** process() on input not yet searched for NaNs and infinities, where the idle pass can search
        it itself (plain routing, idle, delay 0, the AVX2 kernel): true when it processed the block.
        False when it cannot, or when it found one, leaving the block as it came. */
    bool processCheckedIdle (float* left, float* right, int count) noexcept;
    /** Whether processCheckedIdle may take the next block: the last one left the engine idle. */
    bool searchesIdleInput() const noexcept
    {
        return stillIdle && recordsPlainInput() && current.delaySamples <= 0 && dsp::simd::hasAvx2();
    }
    /** Plain routing: the lines record the input as it came, so they can stand for the dry signal. */
    bool recordsPlainInput() const noexcept { return current.inputRoute == 0; }

    /** One channel through a delay line of the current delay; an empty line passes the samples. */
    void delayChannel (float* samples, std::vector<float>& line, int& writePosition,
                       int count) const noexcept;

    /** How many of the latest input samples the delay lines hold. */
    int recordLength() const noexcept { return (int) lineLeft.size(); }
    /** Hands the latest count (at most recordLength()) input samples the lines took in, oldest
        first, to take (left, right, length) in at most two runs. */
    template <typename Take>
    void forRecentInput (int count, Take&& take) const noexcept
    {
        const int length = recordLength();
        const int from = writeLeft - count < 0 ? writeLeft - count + length : writeLeft - count;
        const int first = std::min (count, length - from);
        take (lineLeft.data() + from, lineRight.data() + from, first);
        if (count > first)
            take (lineLeft.data(), lineRight.data(), count - first);
    }

    const Settings& settings() const noexcept { return current; }
    /** The deepest limiter reduction in dB since the last clear, 0 or negative. */
    float blockReductionDb() const noexcept { return reductionDb; }
    void clearBlockReduction() noexcept { reductionDb = 0.0f; }

    /** True while every optional stage is off and every smoother has settled, so blocks take the
        short path. */
    bool idle() const noexcept;

private:
    void processFull (float* left, float* right, int count) noexcept;
    // Each stage with smoothers runs with them stepping, or, once no step would change them,
    // without the steps.
    void splitWidthLevelAndDc (float* left, float* right, int count) noexcept;
    template <bool moving>
    void splitWidthLevelAndDcRun (float* left, float* right, int count) noexcept;
    // The settled run with the split on, its frames' mid, side and level apart from its recurrences.
    void settledSplitPairs (float* left, float* right, int count) noexcept;
    void softClipStage (float* left, float* right, int count) noexcept;
    void limiterStage (float* left, float* right, int count) noexcept;
    template <bool moving>
    void limiterStageRun (float* left, float* right, int count) noexcept;
    bool limiterSettled() const noexcept;
    bool autoGainSettled() const noexcept;
    void autoGainAndTrim (float* left, float* right, int count) noexcept;
    // Settled mix and trim, the output powers of the piece known: the auto gain and trim.
    void settledAutoGain (float* left, float* right, int count) noexcept;
    // Both settled: the limiter and the auto gain in one pass.
    void settledLimiterAndAutoGain (float* left, float* right, int count) noexcept;
    template <bool limiting>
    void settledLimiterAndAutoGainRun (float* left, float* right, int count) noexcept;
    template <bool moving>
    void autoGainAndTrimRun (float* left, float* right, int count) noexcept;
    /** With recorded above 0, also writes the input into the lines from the write position on,
        recorded samples up to the lines' end and the rest from their start. With check, true (and
        the trackers left alone) when an input sample was a NaN or an infinity. */
    template <bool check = false>
    bool processIdle (float* left, float* right, int count, int recorded) noexcept;
    // Settles the idle smoothers; whether the idle pass records the lines itself this block.
    bool recordsWhileIdle (int count) noexcept;
    void advanceWrites (int count) noexcept;
    void settleIdleSmoothers() noexcept;
    void catchUpTrackers (float targetDrive, float targetCeiling) noexcept;

    Settings current;
    double sampleRate = 48000.0;
    std::vector<float> lineLeft, lineRight;
    // The input power of each sample of a piece, for the auto gain after the other stages.
    std::vector<float> inputPower = std::vector<float> (512, 0.0f);
    // The output power of each sample of a piece, for the auto gain's quotients.
    std::vector<float> outputPower = std::vector<float> (512, 0.0f);
    // The limiter's needed gain of each frame of a piece, while its drive and ceiling are settled.
    std::vector<float> limiterNeeded = std::vector<float> (512, 0.0f);
    // The split's low parts of each frame of a run, for the settled split run's later passes.
    std::vector<double> splitLowsLeft = std::vector<double> (512, 0.0), splitLowsRight = splitLowsLeft;
    int writeLeft = 0, writeRight = 0;
    dsp::BandSplitter splitter;

    float gainLeft = 1.0f, gainRight = 1.0f, targetLeft = 1.0f, targetRight = 1.0f;
    // Made once per settings, not per block: each is a power of ten.
    float ceilingTarget = 1.0f, driveTarget = 1.0f, trimTarget = 1.0f;
    float width = 1.0f;
    float dcMix = 0.0f, clipMix = 0.0f, limiterMix = 0.0f, autoGainMix = 0.0f;
    float dcInLeft = 0.0f, dcInRight = 0.0f, dcOutLeft = 0.0f, dcOutRight = 0.0f;
    float limiterGain = 1.0f, drive = 1.0f, ceiling = 1.0f, releaseCoefficient = 1.0f;
    float reductionDb = 0.0f;
    float inPower = 0.0f, outPower = 0.0f, autoGainTarget = 1.0f, autoGain = 1.0f;
    float trim = 1.0f;
    // The idle path leaves the always-running trackers behind; they are caught up on leaving it.
    bool trackersStale = false;
    // idle() as last found; cleared by anything that can move a stage or smoother.
    bool stillIdle = false;

    float smoothing = 1.0f, rampStep = 0.0f, dcPole = 0.995f, power = 1.0f, autoGainSmoothing = 1.0f;
};
} // namespace corvane::utility
