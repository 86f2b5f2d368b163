#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/tone/ToneStage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::qbass
{
/** The tone shaping right after the sample engine: punch, drive, body shelf and character peak,
    tone tilt, pick and finger noise bursts started by note starts, width, then a soft clip. Each
    stage runs on for 400 ms after its amount returns to 0, then stops; with every stage idle a
    chunk comes back untouched. Audio thread, except prepare; allocates nothing outside it. */
class VoiceChain
{
public:
    /** Percent values; one that is not finite counts as 0, all are clamped to 0..100. */
    struct Settings
    {
        double drive = 0.0, body = 50.0, punch = 0.0, tone = 50.0, character = 0.0, noise = 0.0, width = 0.0;
    };

    static constexpr int maxTriggers = 16;
    static constexpr int noiseVoices = 6;
    static constexpr int shelfBlock = 16;

    void prepare (double sampleRate);
    void reset();
    /** Arrives every block; a repeat of the last settings only keeps the running stages' tails full. */
    void setParameters (const Settings& settings)
    {
        if (!applied || !sameSettings (settings, received))
            apply (settings);
        rearmTails();
    }
    /** A note start at a block-relative offset; beyond 16 pending it is dropped. */
    void triggerNoise (int velocity, int sampleOffset);
    /** Drops pending triggers; bursts already sounding go on. */
    void clearTriggers() { triggerCount = 0; }
    /** In place; right may be null. position is the chunk's start within the block. */
    void process (float* left, float* right, int n, int position)
    {
        // Every stage idle: the chunk comes back untouched, before any per-chunk work.
        if (driveTail < 1 && punchTail < 1 && bodyTail < 1 && characterTail < 1 && widthTail < 1 &&
            triggerCount == 0 && burstsSounding == 0 && !toneStage.tiltActive() && !toneStage.filterActive())
            return;
        processActive (left, right, n, position);
    }

    // What the settings came to, for the face and for tests.
    double driveAmount() const { return driveTarget; }
    double punchAmount() const { return punchTarget; }
    double bodyGainDb() const { return bodyTarget; }
    double characterGainDb() const { return characterTarget; }
    double punchGain() const { return punchGainValue; }
    int pendingTriggers() const { return triggerCount; }
    int soundingBursts() const { return burstsSounding; }
    bool bodyRunning() const { return bodyTail > 0; }
    bool widthRunning() const { return widthTail > 0; }
    int tailLength() const { return tail; }
    /** The shelf and peak as last designed. */
    const dsp::BiquadCoefficients& bodyCoefficients() const { return bodyFilter[0].coefficients; }
    const dsp::BiquadCoefficients& characterCoefficients() const { return characterFilter[0].coefficients; }

private:
    struct Trigger
    {
        int offset = 0, velocity = 0;
    };
    struct Burst
    {
        bool active = false;
        int delay = 0;
        double level = 0.0, gain = 0.0;
        double lp400 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    };

    static bool sameSettings (const Settings& a, const Settings& b)
    {
        // One branch for the whole; a NaN never matches, so it is cleaned again each time.
        return (a.drive == b.drive) & (a.body == b.body) & (a.punch == b.punch) & (a.tone == b.tone) &
               (a.character == b.character) & (a.noise == b.noise) & (a.width == b.width);
    }
    void apply (const Settings& settings);
    void rearmTails()
    {
        if (driveTarget > 0.0)
            driveTail = tail;
        if (punchTarget > 0.0)
            punchTail = tail;
        if (bodyTarget != 0.0)
            bodyTail = tail;
        if (characterTarget > 0.0)
            characterTail = tail;
        if (widthTarget > 0.0)
            widthTail = tail;
    }
    void processActive (float* left, float* right, int n, int position);
    void clearState();
    void runPunch (float* left, float* right, int n);
    template <bool stereo>
    void runPunchOn (float* left, float* right, int n);
    void runShelves (float* left, float* right, int n);
    void runNoise (float* left, float* right, int n, int position);
    void runWidth (float* left, float* right, int n);
    void clearShelf (std::array<dsp::BiquadState, 2>& filter, double& glided, double& designed);

    double rate = 48000.0;
    int tail = 19200;
    double a20 = 0.0, a05 = 0.0, a120 = 0.0, a1 = 0.0, shelfGlide = 0.0;
    double k400 = 0.0, k2000 = 0.0, k200 = 0.0, noiseDecay = 0.0;

    Settings received, current; ///< as last handed in, and cleaned
    bool applied = false;
    double driveTarget = 0.0, punchTarget = 0.0, bodyTarget = 0.0, characterTarget = 0.0;
    double noiseTarget = 0.0, widthTarget = 0.0;
    int driveTail = 0, punchTail = 0, bodyTail = 0, characterTail = 0, widthTail = 0;

    double punchAmountValue = 0.0, fast = 0.0, slow = 0.0, punchGainValue = 1.0;

    double bodyGlided = 0.0, characterGlided = 0.0, bodyDesigned = 0.0, characterDesigned = 0.0;
    std::array<dsp::BiquadState, 2> bodyFilter {}, characterFilter {};

    dsp::ToneBlock driveBlock;
    dsp::ToneStage toneStage;

    std::array<Trigger, maxTriggers> triggers {};
    int triggerCount = 0;
    std::array<Burst, noiseVoices> bursts {};
    int burstsSounding = 0;
    std::uint32_t noiseState = 0x2545F491u;

    std::vector<float> widthLine;
    int widthIndex = 0;
    double widthL1 = 0.0, widthL2 = 0.0, widthGlided = 0.0;
};

/** Above 0.9 in magnitude a sample bends smoothly towards 1: the last stage of both halves. */
void softClip (float* samples, int n);
} // namespace corvane::qbass
