#pragma once

#include "dsp/pitch/PitchTracker.h"
#include "dsp/pitch/PsolaShifter.h"
#include "dsp/pitch/ScaleQuantizer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvane::harmony
{
/** Up to three pitch-shifted voices that follow a detected monophonic line through a chord, an
    interval, a scale or a fixed note, humanised, panned, widened and mixed over the input delayed
    by the shifters' latency. Allocates nothing after prepare; takes no lock. */
class Engine
{
public:
    static constexpr int voiceCount = 3;
    static constexpr unsigned hop = 128;

    enum Mode
    {
        chordMode,
        intervalMode,
        scaleMode,
        fixedMode
    };
    enum Style
    {
        natural,
        modern,
        choir,
        formant
    };
    enum Space
    {
        subtle,
        wide,
        big,
        ambient
    };

    struct Settings
    {
        int key = 0, scale = 0, mode = chordMode, voices = 3, style = natural, chord = 0, space = wide;
        double humanize = 0.0; ///< fraction
        double timing = 12.0;  ///< largest onset delay, ms
        double drift = 8.0;    ///< largest pitch drift, cents
        std::array<double, voiceCount> interval { 7.0, -3.0, -7.0 };
        std::array<double, voiceCount> level { -3.2, -4.1, -6.0 };
        std::array<double, voiceCount> pan { 0.0, 0.0, 0.0 };
        double width = 100.0, output = 0.0;
        bool enabled = false;
    };

    struct Display
    {
        bool voiced = false;
        double note = 0.0;
        std::array<double, voiceCount> offsets { 7.0, -3.0, -7.0 };
        std::array<double, voiceCount> timing {};
        double peakLeft = 0.0, peakRight = 0.0;
    };

    struct Voice
    {
        dsp::PsolaShifter shifter;
        std::vector<float> block, delayRing;
        std::uint64_t delayWrite = 0;
        double timingTarget = 0.0, timing = 0.0, driftTarget = 0.0, drift = 0.0;
        double gain = 0.0, gainLeft = 1.0, gainRight = 1.0;
        double toneLow = 0.0, darkLow = 0.0, brightAmount = 0.0, darkAmount = 0.0;
        bool active = false;
    };

    Engine();

    /** Sizes every buffer, then resets. */
    void prepare (double sampleRate, unsigned maxBlock);
    /** Sanitises `s` in place and keeps it. Audio thread. */
    void setSettings (Settings& s);
    /** Clears the audio state; the random sequence goes on. */
    void reset();
    /** In place; a null right channel is mono. Does nothing before prepare. Audio thread. */
    void process (float* left, float* right, unsigned n, bool bypass);

    unsigned latency() const { return latencySamples; }
    const Display& display() const { return shown; }
    const Settings& settings() const { return current; }
    const Voice& voice (int j) const { return voices[(size_t) j]; }
    /** Samples since the last analysis hop. */
    unsigned hopPhase() const { return hopCounter; }

    static void sanitise (Settings& s);

private:
    void processChunk (float* left, float* right, unsigned m, bool bypass);
    void analyse();
    void aimVoice (int j, double f0, double w, double vibrato);
    double draw();

    Settings current;
    double rate = 48000.0;
    unsigned largestBlock = 8192;
    dsp::PitchTracker tracker;
    dsp::ScaleQuantizer quantizer;
    std::array<Voice, voiceCount> voices;

    std::vector<float> analysisRing, frame, monoBlock;
    /** A chunk's pan scale and its voices' left and right sums, sample by sample. */
    std::vector<double> chunkPan, chunkLeft, chunkRight;
    std::uint64_t analysisWrite = 0;
    std::array<std::vector<float>, 2> dryRing, spaceRing;
    std::uint64_t dryWrite = 0, spacePosition = 0;
    unsigned latencySamples = 0;

    double wet = 0.0, outputGain = 1.0, widthAmount = 1.0, panScale = 1.0;
    double spaceLowA = 0.0, spaceLowB = 0.0, chorusPhase = 0.0, vibratoPhase = 0.0, hopClock = 0.0;
    unsigned hopCounter = 0;
    std::uint64_t random = 0x9e3779b97f4a7c15ull;
    Display shown;
};
} // namespace corvane::harmony
