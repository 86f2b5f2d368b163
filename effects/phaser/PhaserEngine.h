#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::phaser
{
inline constexpr int maximumStages = 12;

/** One block's targets in engine units (fractions rather than percent). */
struct Settings
{
    double rate = 0.35;     ///< Hz, 0.02 .. 10, free-running only
    double depth = 0.75;    ///< 0 .. 1: up to two octaves each way
    double feedback = 0.45; ///< -0.95 .. 0.95
    double centre = 1200.0; ///< Hz, 80 .. 6000
    double spread = 0.6;    ///< 0 .. 1
    double mix = 0.5;       ///< 0 .. 1
    double output = 0.0;    ///< dB, -18 .. 6
    double tempo = 120.0;   ///< BPM, 30 .. 300, used when synced
    int stages = 2;         ///< 0 = 4, 1 = 6, 2 = 8, 3 = 12 stages
    int mode = 0;           ///< 0 Classic, 1 Modern, 2 Bi-Phase, 3 Wide
    int shape = 0;          ///< 0 Sine, 1 Triangle, 2 Square, 3 Random
    int division = 1;       ///< 0 "1/8" .. 4 "2/1"
    bool sync = false;
};

/** Non-finite fields become the defaults, then every field is clamped into its range. */
void sanitise (Settings& settings) noexcept;

/** Beats per LFO cycle of a division index, clamped into 0 .. 4. */
double beatsPerCycle (int division) noexcept;

/** The oscillator rate the settings ask for: the tempo's when synced, else the free rate. */
double effectiveRate (const Settings& settings) noexcept;

/** The first-order all-pass coefficient (t - 1) / (t + 1), t = tan (pi f / rate), for f in
    0 .. rate / 2, as tan (pi f / rate - pi / 4) on a quarter turn, where one rational term is
    exact to a few units in the last place. */
double allPassCoefficient (double frequency, double sampleRate) noexcept;

/** Twelve first-order all-pass stages in two chains a channel, swept by one LFO of four shapes,
    with feedback, four modes that cross-fade, the stage count cross-faded likewise, and a mix with
    output gain. prepare is the reset. Audio thread; allocates nothing. */
class Engine
{
public:
    Engine() noexcept;

    /** Sanitised and kept as the target; smoothed values glide towards it. */
    void setParameters (const Settings& settings) noexcept;
    /** The sample rate (non-finite 48000, else 8000 .. 384000) and a reset onto the targets. */
    void prepare (double sampleRate) noexcept;
    /** In place; right may be null (mono). A bypassed block is the sanitised dry input while the
        filters and the LFO run on. A null left leaves everything alone. */
    void process (float* left, float* right, int count, bool bypassed) noexcept;

    double inputPeak() const noexcept { return peakIn; }
    double outputPeak() const noexcept { return peakOut; }
    double lfoPhase() const noexcept { return phase; }
    std::uint64_t lfoCycles() const noexcept { return cycles; }
    const Settings& target() const noexcept { return targets; }
    /** The left channel's all-pass coefficient of a chain (0 A, 1 B) and stage, last sample. */
    double leftCoefficient (int chain, int stage) const noexcept
    {
        return frames[(std::size_t) lastFrame].coefficients[(std::size_t) (stage * 4 + chain)];
    }

private:
    struct Smoothed
    {
        double rate, depth, feedback, centre, spread, mix, output;
    };

    /** What a sample's audio needs of the sweep and the glides. */
    struct Frame
    {
        /** Stage by stage, the four chains side by side. */
        alignas (32) std::array<double, 2 * 2 * maximumStages> coefficients {};
        /** The LFO's raw values, then the four chains' sweep frequencies. */
        alignas (32) std::array<double, 4> sweep {};
        /** The stage ratios while the glides move them; once settled, the engine's hold. */
        alignas (32) std::array<double, 2 * maximumStages> ratios {};
        std::array<double, 4> stageWeights {};
        double feedback = 0.0, mix = 0.0, gain = 1.0, biPhase = 0.0, wide = 0.0;
        double centre = 0.0, sweepDepth = 0.0;
        bool ownRatios = false, sameSweeps = false, ownRight = false;
    };
    /** A stretch's coefficients as cubics in t, its sweep exponent u scaled onto -1 .. 1: stage by
        stage, the powers of t from 0 to 3, the four chains side by side. */
    struct Cubics
    {
        alignas (32) double terms[maximumStages][4][4];
        /** t = u slope + offset, chain by chain. */
        alignas (32) double slope[4], offset[4];
    };
    static constexpr int stretch = 32;
    /** The sweep's kernels, in a baseline and an AVX2 form. */
    struct Kernels;

    void glide() noexcept;
    /** A chain's LFO value of a shape, but for the sine its phase in turns: the sines are taken
        a stretch at once. */
    template <int shape>
    double lfoValue (double offset, int chain) const noexcept;
    /** One sample's glides and settings; its LFO step follows. */
    void advance (Frame& into) noexcept;
    /** The LFO step: the frame's four LFO values (or phases, for the sine) go to its sweep, its
        other fields are left as they are. Alone for settled glides. */
    template <int shape>
    void step (Frame& into) noexcept;

    Settings targets;
    Smoothed smoothed {};
    std::array<double, 4> stageWeights {}, modeWeights {};
    /** Stage by stage, the four chains side by side. */
    alignas (32) std::array<double, 2 * 2 * maximumStages> memories {};
    /** A stretch of samples' sweeps, made ahead of their chains. */
    std::array<Frame, stretch> frames {};
    /** The LFO phases a stretch's sines are taken of, side by side. */
    alignas (32) std::array<double, 4 * stretch> phases {};
    /** A smooth stretch's coefficients, made before its chains run. */
    Cubics cubics {};
    int lastFrame = 0;
    std::array<double, 4> lfo {};
    std::array<double, 2> feedbackMemory {};
    /** Each stage's share of the sweep frequency, twice over. */
    alignas (32) std::array<double, 2 * maximumStages> ratios {};
    double ratioReach = -1.0; ///< the reach the ratios were made for; none yet
    double sampleRate = 48000.0, smoothing = 0.0, phase = 0.0;
    double phaseStep = 0.0; ///< the phase's step of the last sample
    bool settled = false;   ///< the glides have stopped moving under these targets
    std::uint64_t cycles = 0;
    double peakIn = 0.0, peakOut = 0.0;
    double gainLevel = 1e300, gain = 1.0;
};
} // namespace corvane::phaser
