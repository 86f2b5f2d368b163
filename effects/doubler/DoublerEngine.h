#pragma once

#include "dsp/pitchshift/PitchShifterBank.h"
#include "effects/doubler/DoublerSettings.h"
#include "effects/doubler/DoublerVoiceLanes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::doubler
{
/** The auto gain's target from the smoothed input and output powers (mean squares): the root of
    their ratio, clamped to -3.01 dB .. 0 dB, or 1 where either power is below 1e-16. */
double autoGainTarget (double inputPower, double outputPower) noexcept;

/** Up to eight delayed, slightly detuned copies of the input's mid, read from one shared line and
    mixed mostly into the side so the source widens without cancelling in mono. Settings glide over
    20 ms; the voices' tone filters and the auto gain (at most 3.01 dB down) act on the doubled
    signal only. Audio thread throughout; only prepare allocates. */
class Engine
{
public:
    /** One frame's result: the outputs, each voice after its level and fade, and the input mid. */
    struct Frame
    {
        float outLeft = 0.0f, outRight = 0.0f;
        std::array<float, maxVoices> voice {};
        float inputMid = 0.0f;
    };

    /** A rate that is not finite runs as 48000, others are clamped to 8000..384000. Sizes the line
        and the shifters, re-applies the settings and resets. */
    void prepare (double sampleRate);
    /** Sanitises the record and makes it the target; once per block. */
    void setSettings (const Settings& settings);
    /** Clears the signal state and jumps every glide to the target. */
    void reset();
    /** One stereo frame. Before prepare the input comes back unchanged. Bypassed, the state still
        advances but the output is the input. */
    Frame processSample (float left, float right, bool bypass) noexcept;
    /** count frames, each as processSample gives it; left and right may be the same. */
    void processBlock (const float* left, const float* right, int count, bool bypass, Frame* frames) noexcept;

    const Settings& targetSettings() const noexcept { return target; }
    double rate() const noexcept { return sampleRate; }
    std::size_t lineLength() const noexcept { return line.size(); }
    double autoGain() const noexcept { return autoGainValue; }
    dsp::PitchShifterBank::Voice shifter (int voice) const { return shifters.voice ((std::size_t) voice); }

private:
    /** 10^(dB/20), worked out again only when the dB value moves. */
    struct DbGain
    {
        double db = 0.0, gain = 1.0;
        bool valid = false;
        double operator() (double value) noexcept;
    };

    /** A one-pole coefficient for a cut-off, worked out again only when it or the rate moves. */
    struct CutCoefficient
    {
        double hz = -1.0, rate = -1.0, coefficient = 0.0;
        double operator() (double cutHz, double rateHz) noexcept;
    };

    double highCutFor (double hz) const noexcept;
    /** The first voice of those that may rest from this chunk on, 3 or 5 (index 2 or 4), or
        maxVoices: those voices all silent, nothing gliding, and the glides at rest since the last
        reset or for as long as a wake replays. Notes when the glides came to rest. */
    std::size_t readyToRest() noexcept;
    /** How many frames a wake replays: enough for the slowest tone filter to forget the silence it
        starts from, and at least the shifters' lines. */
    std::uint64_t replayLength() const noexcept;
    /** Takes resting voices up again where they would stand had they run: their lines,
        filters and heads rebuilt from the input's history, from the last reset or over the last
        replayLength frames, under the settings that have held since. */
    void wake() noexcept;
    /** Steps the glides one frame; false once none of them moves any more. */
    bool glideSettings() noexcept;
    /** Up to chunkLength frames: every mid is written before the voices read, as none reads a
        sample newer than its own frame nor one the chunk's later writes replace. */
    void processChunk (const float* left, const float* right, int count, bool bypass, Frame* frames) noexcept;

    /** The chunk's wet signal and powers four frames at a time where AVX2 runs; the frames it
        leaves. */
    int mixWide (int count) noexcept;
    /** The chunk's sanitised inputs and mids four frames at a time where AVX2 runs; the frames it
        leaves. */
    int inputsWide (const float* left, const float* right, int count) noexcept;
    int inputFours (const float* left, const float* right, int count) noexcept;
    /** The chunk's power glides, in place, and the auto gain glide they drive. */
    void autoGainRun (int count) noexcept;
    void autoGainFused (int count) noexcept;
    template <typename PowerGlide, typename GainGlide>
    void autoGainSteps (int count, PowerGlide power, GainGlide gain) noexcept;
    int mixFours (int count) noexcept;
    /** The chunk's outputs, unless bypassed, four frames at a time where AVX2 runs; the frames it
        leaves. */
    int outputsWide (Frame* frames, int count) noexcept;
    int outputFours (Frame* frames, int count) noexcept;

    static constexpr int maxChunk = 48;

    /** What the mix takes of each frame of a chunk. */
    struct ChunkValues
    {
        double left[maxChunk], right[maxChunk], mid[maxChunk];
        double sum[maxChunk], total[maxChunk], panned[maxChunk];
        double width[maxChunk], mix[maxChunk], gain[maxChunk], autoGainAmount[maxChunk];
        double wetLeft[maxChunk], wetRight[maxChunk];
        double inputPower[maxChunk], outputPower[maxChunk], autoGain[maxChunk];
        VoiceLanes::Tone tone[maxChunk];
        alignas (32) float delayed[maxChunk][maxVoices];
        alignas (32) float shifted[maxChunk][maxVoices];
    };

    static_assert (dsp::PitchShifterBank::voices == (std::size_t) maxVoices);

    Settings target, current;      // current's voices are not read: the lanes glide them
    std::optional<Settings> given; // the last record handed to setSettings, as it came
    VoiceLanes voices;
    dsp::PitchShifterBank shifters;
    DbGain outputGain;
    std::vector<float> line;
    std::uint64_t writeIndex = 0;
    // The last six or four voices rest while silent and still, as with two or four voices: a wake
    // rebuilds them from these mids, kept since the last reset as far back as a replay reaches.
    static constexpr std::uint64_t noFrame = ~std::uint64_t { 0 };
    std::vector<float> history;
    std::size_t historyMask = 0;
    std::uint64_t framesDone = 0;
    std::uint64_t settledSince = noFrame; // the frame since which nothing glides
    std::size_t restingFrom = maxVoices;  // the first resting voice, maxVoices while all run
    bool unchangedSinceReset = true;
    int chunkLength = 1;
    bool gliding = true; // cleared once a frame's glides leave every value where it was
    alignas (32) ChunkValues chunk;
    double sampleRate = 48000.0;
    double smoothing = 0.0, powerCoefficient = 0.0, gainCoefficient = 0.0;
    double lowCoefficient = 0.0, highCoefficient = 0.0;
    CutCoefficient lowTarget, highTarget;
    double toneAmount = 1.0, autoGainAmount = 1.0;
    double inputPower = 0.0, outputPower = 0.0;
    double autoGainValue = 1.0;
};
} // namespace corvane::doubler
