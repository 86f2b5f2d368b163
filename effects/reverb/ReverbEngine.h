#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/reverb/FdnReverb.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::reverb
{
/** The character stages of Corvane Reverb. Values that are not finite take the defaults below,
    the rest are clamped. */
struct Settings
{
    double output = 0.0;    ///< dB, -24..24; below 0.0005 in magnitude counts as 0
    bool outputPre = false; ///< the output gain on the wet signal before the mix
    bool toneOn = false;
    double brightness = 18.0; ///< percent, 0..100; 18 is flat
    double hpf = 180.0;       ///< Hz, 20..2000
    double lpf = 9500.0;      ///< Hz, 1000..20000
    double air = 22.0;        ///< percent, 0..100
    bool earlyOn = false;
    double earlyLevel = -4.0;   ///< dB, -60..12; -60 silences
    double earlySize = 65.0;    ///< percent, 0..100
    double earlySpread = 100.0; ///< percent, 0..200
    int earlyRoom = 0;          ///< 0..3
    bool modOn = false;
    double modDepth = 18.0;    ///< percent, 0..100
    double modRate = 0.32;     ///< Hz, 0..10
    double modStereo = 100.0;  ///< percent, 0..200
    int modMode = 0;           ///< 1 "Random", anything else "Chorus"
    double duck = 0.0;         ///< percent, 0..100
    double duckAttack = 250.0; ///< ms, 0..1000
    double duckRelease = 1.2;  ///< s, 0..8

    bool operator== (const Settings& other) const noexcept;
    bool operator!= (const Settings& other) const noexcept { return !(*this == other); }
};

/** Modulation of the eight lines inside the core's feedback, early reflections of four rooms, a
    tone stage (high-pass, low-pass, two shelves), ducking of the wet signal by the input and the
    output gain before or after the mix, all through the hooks of a dsp::FdnReverb. A stage runs
    only while its mix is away from neutral, clears its memory once it has faded out and starts
    from silence when switched on again. Allocates only in prepare; prepare must not overlap
    process. */
class Engine
{
public:
    static constexpr int roomCount = 4;
    static constexpr int tapCount = 8;

    struct Tap
    {
        double timeMs, gain, pan;
    };
    /** The eight taps of each room, by room index. */
    static const std::array<std::array<Tap, tapCount>, roomCount>& rooms();

    /** Rates that are not finite run as 48000, others are clamped to 8000..384000; then applies
        the stored settings and resets. Allocates. */
    void prepare (double sampleRate);
    /** Clears every stage and puts every smoothed value on its target. */
    void reset();
    /** Stores the settings and derives the targets. Audio thread, before every block. */
    void setParameters (const Settings& settings);
    /** Runs the core over the block with the engine's hooks, then the gain after the mix. Before
        prepare only the core runs. Audio thread. */
    void process (dsp::FdnReverb& core, float* const* channels, int channelCount, int count);

    const Settings& settings() const noexcept { return current; }
    double sampleRate() const noexcept { return rate; }

private:
    static constexpr int toneUpdateInterval = 16;

    /** One smoothed value: moves k of the way to its target each step. */
    struct Smoothed
    {
        double target = 1.0, value = 1.0;
        void step (double k) { value += (target - value) * k; }
        void snap() { value = target; }
    };

    struct ModulatedLine
    {
        std::vector<double> buffer;
        std::size_t write = 0;
        double phase = 0.0, previous = 0.0, currentRandom = 0.0;
        std::uint32_t generator = 1;
        double sine = 0.0, cosine = 1.0; ///< of 2 pi m, turned on by the phase step each sample
    };

    static void feedbackHook (void* context, std::array<double, dsp::FdnReverb::lineCount>& lines);
    static void outputHook (void* context, dsp::FdnReverb::OutputFrame& frame);
    void modulate (std::array<double, dsp::FdnReverb::lineCount>& lines);
    void shape (dsp::FdnReverb::OutputFrame& frame);
    void addEarlyReflections (dsp::FdnReverb::OutputFrame& frame);
    void filterTone (dsp::FdnReverb::OutputFrame& frame);
    void updateTone();
    void clearTone();
    void clearEarly();
    void clearLines();
    void placeTaps();
    void startSines();

    double rate = 48000.0;
    double targetsRate = 0.0; // the rate the targets were derived at
    bool prepared = false;
    Settings current;

    Smoothed preGain, postGain;
    Smoothed toneMix { 0.0, 0.0 }, earlyMix { 0.0, 0.0 }, duckAmount { 0.0, 0.0 }, modMix { 0.0, 0.0 };

    // Tone stage; the four filters of each channel run in series.
    Smoothed highPassHz { 180.0, 180.0 }, lowPassHz { 9500.0, 9500.0 };
    Smoothed brightnessDb { 0.0, 0.0 }, airDb { 0.0, 0.0 };
    int toneCounter = 0;
    bool toneDirty = false;
    std::array<std::array<dsp::BiquadState, 4>, 2> tone {};

    // Early reflections.
    std::vector<double> early;
    std::size_t earlyWrite = 0;
    Smoothed earlyGain, sizeFactor;
    double spreadFactor = -1.0; // none yet: the first settings place the taps
    int room = 0;
    bool earlyDirty = false;
    // Each tap's share of the room's gain, panned, for the current room and spread.
    std::array<double, tapCount> tapLeft {}, tapRight {};

    // Ducking.
    double envelope = 0.0, attack = 1.0, release = 1.0;

    // Modulation.
    Smoothed depthSamples { 0.0, 0.0 };
    double modRate = 0.32, stereoFactor = 1.0;
    double stepSine = 0.0, stepCosine = 1.0, stepRate = 0.0; // of one phase step at stepRate
    bool randomMode = false, linesDirty = false;
    std::array<ModulatedLine, dsp::FdnReverb::lineCount> lines {};

    double k20 = 0.0, k50 = 0.0, kTone = 0.0;
};
} // namespace corvane::reverb
