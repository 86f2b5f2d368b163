#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/delay/PingPongDelay.h"
#include "dsp/modulation/TempoModulator.h"
#include "dsp/reverb/FdnReverb.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::brass
{
/** What the processor hands the rack for each rendered chunk. */
struct RackSettings
{
    bool power = true;
    std::array<bool, 5> on {};
    std::array<std::int32_t, 5> type {};
};

/** The last stage of the output: EQ, Compressor, Chorus, Delay and Reverb in that order, each
    with an on switch and a type, behind one power switch. Every stage fades in and out over about
    20 ms and sleeps once it is off and its tail has passed, so an idle rack returns at once. Audio
    thread, except prepare; allocates only in prepare. */
class EffectRack
{
public:
    static constexpr int stageCount = 5;
    enum Stage : int
    {
        eqStage = 0,
        compressorStage = 1,
        chorusStage = 2,
        delayStage = 3,
        reverbStage = 4,
    };

    /** The stage's name ("EQ" … "Reverb"), with the index clamped to 0..4. */
    static const char* stageName (int stage);
    static int typeCount (int stage);
    /** The text of the type, both indices clamped. */
    static const char* typeName (int stage, int type);
    /** Seconds an idle stage keeps running before its state is cleared. */
    static double tailSeconds (int stage);

    /** The compressor's curve for an amount: threshold and make-up in dB, slope 1 - 1 / ratio. */
    struct Curve
    {
        double thresholdDb, slope, makeUpDb;
    };
    static Curve compressorCurve (double amount);
    /** The EQ type's low shelf, peak and high shelf at the rate. */
    static std::array<dsp::BiquadCoefficients, 3> eqDesign (int type, double sampleRate);

    EffectRack();

    /** Rates that are not positive (or not finite) run as 48000; the block is at least 1. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Reconfigures the stages whose type changed, then takes the switches. Audio thread. */
    void setSettings (const RackSettings& next);
    /** In place; does nothing without a right channel. Asleep, it returns before any call. Audio
        thread. */
    void process (float* left, float* right, int count)
    {
        if (left != nullptr && right != nullptr && count > 0 && !(asleep && !anyLive))
            processAwake (left, right, count);
    }
    void reset();

    double stageMix (int stage) const { return stages[(std::size_t) clampStage (stage)].mix; }
    /** Whether the stage is still run: live, fading or within its tail. */
    bool stageAwake (int stage) const;
    const RackSettings& settings() const { return applied; }

private:
    struct StageState
    {
        double mix = 0.0;
        std::int64_t idle = 0;
        std::int64_t tail = 0;
    };

    static int clampStage (int stage) { return stage < 0 ? 0 : (stage > 4 ? 4 : stage); }
    bool live (int stage) const { return applied.power && applied.on[(std::size_t) stage]; }
    void processAwake (float* left, float* right, int count);
    void configure (int stage);
    void clearStage (int stage);
    void runStage (int stage, float* left, float* right, int count);
    void runCompressor (float* left, float* right, int count);

    RackSettings applied;
    /** Whether any stage is live, and whether every stage slept through the last call: together
        they let an idle rack return before looking at a stage. */
    bool anyLive = false;
    bool asleep = true;
    double rate = 48000.0;
    double k20 = 0.0;
    std::array<StageState, stageCount> stages {};

    std::array<std::array<dsp::BiquadState, 3>, 2> eqFilters {};

    double compAmount = 0.0, attackCoefficient = 0.0, releaseCoefficient = 0.0;
    Curve curve { -6.0, 0.0, 0.0 };
    double envelope = 0.0, gainDb = 0.0;

    dsp::TempoModulator modulator;
    dsp::PingPongDelay echo;
    dsp::FdnReverb hall;

    std::vector<float> dryLeft, dryRight;
};
} // namespace corvane::brass
