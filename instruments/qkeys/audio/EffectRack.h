#pragma once

#include "dsp/delay/PingPongDelay.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/reverb/FdnReverb.h"
#include "instruments/qkeys/audio/FiniteSamples.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corvane::qkeys
{
/** The last stage before the output gain: comp, motion, delay and space in that order. The bloom
    target sends the mix into the space even while it is off. Each effect rings out after it is
    switched off (space 12 s, delay at least 8 s and until its echoes have died away, motion and
    comp 1 s), and the whole rack is skipped while nothing is active. Audio thread, except prepare;
    allocates nothing there. */
class EffectRack
{
public:
    /** Built by the processor each block; fractions 0..1 unless stated. */
    struct Settings
    {
        // The defaults are the parameters' defaults. The four switches side by side, so an idle
        // rack reads them as one word.
        bool spaceOn = false, delayOn = false, motionOn = false, compOn = false;
        double spacePreDelayMs = 0.0;
        double spaceSize = 0.5;
        double spaceDamping = 0.5;
        double spaceMix = 0.0;
        double delayTimeMs = 375.0;
        double delayFeedback = 0.35;
        double delayMix = 0.0;
        double motionRateHz = 0.8;
        double motionDepth = 0.5;
        double motionSpread = 0.6;
        double motionMix = 0.0;
        double compAmount = 0.0;
        double compAttackMs = 10.0;
        double compReleaseMs = 150.0;
        double compMix = 1.0;
        double bloom = 0.0;

        bool operator== (const Settings& o) const
        {
            // One branch for the whole: the processor compares every block.
            return (spaceOn == o.spaceOn) & (spacePreDelayMs == o.spacePreDelayMs) &&
                   (spaceSize == o.spaceSize) & (spaceDamping == o.spaceDamping) & (spaceMix == o.spaceMix) &&
                   (delayOn == o.delayOn) & (delayTimeMs == o.delayTimeMs) &&
                   (delayFeedback == o.delayFeedback) & (delayMix == o.delayMix) & (motionOn == o.motionOn) &&
                   (motionRateHz == o.motionRateHz) & (motionDepth == o.motionDepth) &&
                   (motionSpread == o.motionSpread) & (motionMix == o.motionMix) & (compOn == o.compOn) &&
                   (compAmount == o.compAmount) & (compAttackMs == o.compAttackMs) &&
                   (compReleaseMs == o.compReleaseMs) & (compMix == o.compMix) & (bloom == o.bloom);
        }
    };

    EffectRack();

    void prepare (double sampleRate, int blockSize);

    /** Once per block; clamps the record and configures the blocks when the next process or any
        read below applies it (a record given again before then replaces it). A repeat of the last
        record only keeps the tails of the effects that are on. */
    void setParameters (const Settings& given)
    {
        // An idle rack given the usual idle record, every switch off and no bloom, has nothing to do:
        // one test on raw bits. Any other record is only kept, without a call, so a caller that goes
        // on to process needs no saved registers.
        if (!resting || stirBits (given) != 0)
        {
            restingBeforePending = pending ? restingBeforePending : resting;
            pendingRecord = given;
            pending = true;
            resting = false;
        }
    }

    /** In place, both channels. */
    void process (float* left, float* right, int count)
    {
        if (!resting && (count > 0))
            processActive (left, right, count);
    }

    void reset();

    // Each read applies a record still pending first.
    /** True while process returns at once. */
    bool idle()
    {
        settle();
        return resting;
    }

    bool spaceActive()
    {
        settle();
        return spaceWanted();
    }

    const dsp::FdnReverb& reverb()
    {
        settle();
        return space;
    }
    const dsp::TempoModulator& modulator()
    {
        settle();
        return motion;
    }
    /** The compressor's target gain in dB for a detector level, at an amount 0..1. */
    static double compressorTargetDb (double envelope, double amount);
    double compressorGainDb()
    {
        settle();
        return compGainDb;
    }

private:
    bool settledIdle() const
    {
        return (spaceTail == 0) && (delayTail == 0) && (motionTail == 0) && (compTail == 0) &&
               !delayTrailing && !spaceWanted() && !settings.compOn && !delayWanted() && !motionWanted();
    }
    bool spaceWanted() const
    {
        return (settings.spaceOn & (settings.spaceMix > 0.0)) | (settings.bloom > 0.0);
    }

    /** Zero for a record with every switch off and a bloom of exactly +0.0; read as raw bits, without a
        floating-point compare. Any other record takes the full check. */
    static std::uint64_t stirBits (const Settings& s)
    {
        static_assert (offsetof (Settings, compOn) == offsetof (Settings, spaceOn) + 3);
        std::uint32_t switches = 0;
        std::memcpy (&switches, reinterpret_cast<const unsigned char*> (&s) + offsetof (Settings, spaceOn),
                     sizeof (switches));
        return bitsDiffer (s.bloom, 0.0) | switches;
    }
    void settle()
    {
        if (pending)
            applyPending();
    }
    // Marked rare though an active rack calls it every block: an idle rack's test then falls straight
    // through to the return, and beside an active rack's work the call costs nothing.
    CORVANE_QKEYS_RARE void applyPending();
    void takeSettings (const Settings& given);
    static bool switchesOn (const Settings& s)
    {
        // Without && or ||, so each part takes one branch; mostly the switches and the bloom alone
        // settle it, and the mixes are not read.
        if (!((s.spaceOn | s.delayOn | s.motionOn | s.compOn) | (s.bloom > 0.0)))
            return false;
        return (s.spaceOn & (s.spaceMix > 0.0)) | (s.bloom > 0.0) | s.compOn |
               (s.delayOn & (s.delayMix > 0.0)) | (s.motionOn & (s.motionMix > 0.0));
    }
    CORVANE_QKEYS_RARE void apply (const Settings& given);
    void refreshTails();
    void processActive (float* left, float* right, int count);
    struct CompressorCurve;
    static constexpr int compChunk = 64;
    void processComp (float* left, float* right, int count);
    void compressChunk (float* left, float* right, int n, const CompressorCurve& curve, double mixTarget);
    void processDelay (float* left, float* right, int count);
    void endDelayTrail();
    bool delayWanted() const { return settings.delayOn & (settings.delayMix > 0.0); }
    bool motionWanted() const { return settings.motionOn & (settings.motionMix > 0.0); }
    std::uint64_t seconds (double s) const { return static_cast<std::uint64_t> (s * rate + 0.5); }

    Settings requested; // as last applied, before clamping
    Settings pendingRecord;
    Settings settings;
    dsp::FdnReverb space;
    dsp::PingPongDelay delay;
    dsp::TempoModulator motion;
    double rate = 48000.0;
    std::uint64_t spaceTail = 0, delayTail = 0, motionTail = 0, compTail = 0;
    dsp::FdnReverb::Settings sentReverb;
    bool reverbSent = false;

    // The delay's echoes ring out after it is switched off: fed silence at its last wet level until
    // they have stayed below -90 dBFS for one delay time.
    double delayWet = 0.0;
    bool delayTrailing = false;
    std::uint64_t quietSamples = 0;
    std::vector<float> echoLeft, echoRight;

    double envelope = 0.0, compGainDb = 0.0, compMixNow = 0.0;
    double attackCoefficient = 0.0, releaseCoefficient = 0.0, mixSlew = 0.0;
    double limiterGain = 1.0, limiterRelease = 0.0;
    bool limiterRestsAtOne = false; // a gain of 1 released again is still 1
    bool resting = true;            // settledIdle() as of the last change, and nothing pending
    bool pending = false, restingBeforePending = true;
};
} // namespace corvane::qkeys
