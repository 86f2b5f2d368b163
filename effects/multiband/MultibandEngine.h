#pragma once

#include "effects/multiband/BandSplitter.h"
#include "effects/multiband/MultibandSettings.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane::multiband
{
/** The Multiband's signal path: the main and key signals split into four bands by a
    Linkwitz-Riley tree whose sum is an allpass, a detector and gain computer per band (downward
    compression or upward expansion, soft knee, attack and release in dB, range, optional link),
    the bands delayed by the lookahead, then gain, makeup and character per band, solo and the
    dry/wet mix. 64-bit arithmetic inside. Owned by value by the processor; only prepare
    allocates. */
class MultibandEngine
{
public:
    static constexpr int historySlots = 200;
    static constexpr int crossfadeLength = 240;

    /** The band whose filtered key a listener hears, written for every processed sample. */
    struct Audition
    {
        int band = 0;
        float* left = nullptr;
        float* right = nullptr;
    };

    using History = std::array<std::array<float, 4>, historySlots>;

    MultibandEngine();

    /** Sizes the lookahead line (20 ms) and computes the rate's coefficients, then re-applies the
        settings and resets. 8 kHz .. 384 kHz; a rate that is not finite is taken as 48 kHz. Not for
        the audio thread. */
    void prepare (double sampleRate);

    /** Sanitises and applies the settings; any change clears the history. Audio thread. */
    void setParameters (const MultibandSettings& settings) noexcept;

    /** Clears all signal and measurement state. Audio thread. */
    void reset() noexcept;

    /** Moves the lookahead delay (held to the line), over 240 samples with crossfade. Audio thread. */
    void setLookahead (int samples, bool crossfade) noexcept;

    /** From now on only setLookahead moves the delay, not the lookahead setting. */
    void setLookaheadFromOutside (bool fromOutside) noexcept { lookaheadFromOutside = fromOutside; }

    /** Processes one or two main channels in place, keyed by the key channels (the main ones when
        none). Does nothing before prepare or for another channel count. Audio thread; allocates
        nothing. */
    void process (float* const* main, int numChannels, int numSamples, const float* const* key,
                  int numKeyChannels, const Audition* audition) noexcept;

    const MultibandSettings& settings() const noexcept { return current; }
    double sampleRate() const noexcept { return rate; }

    /** What the automatic makeup lifts a band by (dB): a 0 dBFS signal back to where it was. */
    static double makeupTarget (const BandSettings& band, bool autoMakeup, bool upward) noexcept;
    /** The gain law (dB) for a soft-knee overshoot over the threshold. */
    static double gainFor (const BandSettings& band, bool upward, double slope, double over) noexcept;
    /** The static curve: a steady level's output (dB) with no smoothing and no link. */
    static double staticOutputDb (const BandSettings& band, bool autoMakeup, bool upward,
                                  double inputDb) noexcept;
    bool isPrepared() const noexcept { return !line.empty(); }
    int lineLength() const noexcept { return (int) line.size(); }
    int targetDelay() const noexcept { return target; }
    int currentDelay() const noexcept { return delay; }

    /** Per band, after a block: the applied dynamic gain and the total gain in dB, the peak holds
        before and after its gain (linear). */
    double appliedGain (int band) const noexcept { return bands[(size_t) band].applied; }
    double totalGain (int band) const noexcept { return bands[(size_t) band].total; }
    double bandInputPeak (int band) const noexcept { return bands[(size_t) band].inputHold; }
    double bandOutputPeak (int band) const noexcept { return bands[(size_t) band].outputHold; }
    double inputPeak (int channel) const noexcept { return inputHold[(size_t) channel]; }
    double outputPeak (int channel) const noexcept { return outputHold[(size_t) channel]; }

    /** Slot n of the 10 ms reduction history (dB, the band's mean reduction) is at n modulo 200. */
    const History& history() const noexcept { return historyValues; }
    std::int64_t historyCount() const noexcept { return slotCount; }
    /** How often the history was cleared; a reader that copies only new slots starts over when it moves. */
    std::int64_t historyClears() const noexcept { return clears; }
    int historySlotLength() const noexcept { return slotLength; }

private:
    /** 10^(dB/20), recomputed only when the value changes. */
    struct DbToGain
    {
        double db = std::nan ("");
        double gain = 1.0;

        double operator() (double value) noexcept;
    };

    struct Band
    {
        double kneeStart = 0.0, kneeStartSquared = 0.0;
        double attack = 0.0, release = 0.0;
        double slope = 0.0; // 1 - 1 / ratio, the share of the overshoot taken away
        double makeupTarget = 0.0;
        StereoSection keyFilter;
        double meanSquare = 0.0, gainState = 0.0, applied = 0.0, total = 0.0, makeup = 0.0;
        double inputHold = 0.0, outputHold = 0.0, reductionSum = 0.0;
        std::array<double, 2> envelope {};
        DbToGain totalGain, keyGain;
    };

    /** The delayed band signals and dry input of one sample. */
    struct Frame
    {
        std::array<std::array<double, 4>, 2> bands {};
        std::array<double, 2> dry {};
    };

    static MultibandSettings sanitised (MultibandSettings settings, double sampleRate) noexcept;
    /** The coefficients of the settings at the current rate. */
    void design (const MultibandSettings& s) noexcept;
    void clearHistory() noexcept;
    void followMainSplitter (bool mono) noexcept;
    void filterKeys (BandBlocks& keys, int n, const Audition* audition, int offset) noexcept;
    void processBlock (float* const* main, int numChannels, int start, int n, const float* keyLeft,
                       const float* keyRight, bool keyIsMain, bool soloActive,
                       const Audition* audition) noexcept;
    void detect (const BandBlocks& keys, size_t i) noexcept;
    void updateGains() noexcept;
    double linkValue() const noexcept;
    /** The frame the delay reads, or while crossfading the blend of both delays' frames. */
    const Frame& readLine (Frame& blended) noexcept;
    void endOfSample() noexcept;

    MultibandSettings current;
    double rate = 48000.0;
    double designedRate = std::nan ("");
    double detectorCoefficient = 0.0, smoothing = 0.0, meterDecay = 1.0, characterCoefficient = 0.0;
    double mixSmoothed = 1.0, outputSmoothed = 0.0;
    DbToGain outputGain;

    BandSplitter mainSplitter, keySplitter;
    // The key splitter is primed from the main one on the first block with a key; while the key is
    // the main input itself it would split alike, so it is left alone and only catches up when
    // another key arrives.
    bool keyPrimed = false, keyFollowsMain = false;
    std::array<Band, 4> bands {};
    std::array<double, 2> inputHold {}, outputHold {};

    std::vector<Frame> line;
    int writeIndex = 0, delay = 0, target = 0, crossfadeFrom = 0, crossfadeCountdown = 0;
    bool lookaheadFromOutside = false;

    int slotLength = 480, slotCounter = 0;
    std::int64_t slotCount = 0, clears = 0;
    History historyValues {};
};
} // namespace corvane::multiband
