#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/delay/PingPongDelay.h"
#include "dsp/drive/ToneBlock.h"
#include "dsp/reverb/FdnReverb.h"
#include "instruments/guitar/AmpModel.h"
#include "instruments/guitar/CabinetFilters.h"
#include "instruments/guitar/CabinetRoomImpulses.h"
#include "instruments/guitar/ChainStage.h"
#include "instruments/guitar/EffectSettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace corvane::guitar
{
/** The pedal board, amplifier, cabinet, room and output stage every guitar note passes, in the
    fixed order compressor, drive, chorus, delay, amplifier section (model, cabinet, equaliser,
    blend), room, width, soft clip. Stages fade in and out over 10 ms. */
class EffectChain : public ChainStage
{
public:
    EffectChain();

    /** Sizes everything for chunks of at most maxBlock samples and resets; the next selection
        reloads both impulses. Not on the audio thread. */
    void prepare (double sampleRate, int maxBlock) override;

    /** Clears every state; stages jump to their switches. */
    void reset() override;

    /** Audio thread, once per block. */
    void applySettings (const EffectSettings& settings);
    void applySettings (const EngineSettings& engine) override
    {
        applySettings (static_cast<const EffectSettings&> (engine));
    }

    /** In place; right may be null for a mono output. Nothing before prepare. Audio thread;
        allocates and locks nothing. */
    void process (float* left, float* right, int n) override;

    /** Message thread: reads the libraries from their folders. */
    void loadCabLibrary (const juce::File& folder) { impulses.loadCabLibrary (folder); }
    void loadRoomLibrary (const juce::File& folder) { impulses.loadRoomLibrary (folder); }
    /** Both libraries from the first root that holds each. */
    void loadLibraries (const std::vector<juce::File>& roots) override;

    /** Message thread (the timer, and once from prepare). */
    void selectImpulses (int cab, int room) override { impulses.selectImpulses (cab, room); }

    void takeUpImpulses() override { impulses.fir().settle(); }

    CabinetRoomImpulses& impulseStages() { return impulses; }
    double sampleRate() const { return rate; }

private:
    struct Ramp
    {
        double value = 0.0, step = 0.0;
        bool on = false;
        double next()
        {
            value = std::clamp (value + (on ? step : -step), 0.0, 1.0);
            return value;
        }
        bool active() const { return on || value > 0.0; }
        bool full() const { return on && value >= 1.0; }
    };

    void setRampTargets();
    void processChunk (float* left, float* right, int n, bool mono);
    void compressor (float* left, float* right, int n);
    template <bool Fused>
    void compressorRun (float* left, float* right, int n);
    void compressorFused (float* left, float* right, int n);
    void drive (float* left, float* right, int n);
    /** What a chunk of the chorus works with: the sweep's rate and depth from the settings, and
        the lines, write index, phase and ramp as locals, where as members each sample stored and
        reloaded them. */
    struct ChorusPass
    {
        int length;
        double frequency, depthMs;
        float* lines[2];
        int write;
        double phase;
        Ramp ramp;
    };
    ChorusPass beginChorus();
    void endChorus (const ChorusPass& pass);
    void chorus (float* left, float* right, int n);
    void chorusWide (float* left, float* right, int n);
    bool amplifierSection (float* left, float* right, int n);
    void amplifier (float* left, float* right, int n);
    void cabinet (float* left, float* right, int n);
    void equaliser (float* left, float* right, int n);
    void roomStage (float* left, float* right, int n);
    void width (float* left, float* right, int n, bool mono);
    void mixRamp (Ramp& ramp, float* left, float* right, const float* dryLeft, const float* dryRight, int n);

    EffectSettings settings;
    double rate = 48000.0;
    int maxChunk = 512;
    bool prepared = false;

    Ramp compRamp, driveRamp, chorusRamp, ampRamp, cabRamp, roomRamp;

    double compThresholdDb = -20.0, compRatio = 3.0, compMakeUp = 1.0, compEnvelope = 0.0, compGain = 1.0;
    double compAttack = 0.0, compRelease = 0.0;

    std::array<dsp::BiquadState, 2> driveHighPass {}, driveLowPass {};
    /** The tone the drive's filters were designed for at this rate; NaN for none yet. */
    double designedDriveTone = std::numeric_limits<double>::quiet_NaN();
    dsp::ToneBlock saturator;

    std::array<std::vector<float>, 2> chorusLines;
    int chorusWrite = 0;
    double chorusPhase = 0.0;

    dsp::PingPongDelay delay;

    AmpModel activeAmp, fadingAmp;
    int currentAmpModel = -1;
    double currentAmpDrive = 0.0;
    int crossfadeLength = 1, crossfadeCount = 0;

    CabinetFilters cabinetFilters;
    CabinetRoomImpulses impulses;
    int currentCab = -1;

    std::array<std::array<dsp::BiquadState, 2>, 5> eqBands {};
    std::array<double, 5> eqGains {};
    std::array<bool, 5> eqActive {};
    bool eqAnyActive = false, eqRecompute = false;

    dsp::FdnReverb algorithmicRoom;
    int appliedRoom = -1;
    double appliedRoomMix = 0.0;
    bool convolverUsed = false;

    double smoothedWidth = 1.0;

    std::array<std::vector<float>, 5> scratch;
    std::array<std::vector<float>, 2> roomScratch;
};
} // namespace corvane::guitar
