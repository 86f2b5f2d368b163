#pragma once

#include "effects/flanger/FlangerLfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

namespace corvane::flanger
{
/** One block's targets in engine units (fractions rather than percent), copied whole. */
struct Settings
{
    double rate = 0.25;      ///< Hz, 0.02 .. 10, free-running only
    double depth = 0.75;     ///< 0 .. 1
    double manual = 5.0;     ///< centre delay, ms, 0.1 .. 10
    double feedback = 0.4;   ///< -0.95 .. 0.95
    double mix = 0.5;        ///< wet share, 0 .. 1
    double output = 0.0;     ///< dB, -18 .. 6
    double phase = 180.0;    ///< right channel's LFO lead, degrees, 0 .. 360
    double width = 1.0;      ///< 0 .. 2
    double lowCut = 50.0;    ///< feedback high-pass corner, Hz, 0 .. 1000
    double highCut = 8000.0; ///< feedback low-pass corner, Hz, 500 .. 20000
    double tempo = 120.0;    ///< BPM, 30 .. 300
    int division = 2;        ///< beats 0.5, 1, 2, 4, 8 per cycle
    int shape = 0;           ///< 0 sine, 1 triangle
    bool sync = false;
    bool throughZero = true;
    bool invert = false;
    int variant = 0;           ///< 0 standard, 1 tape, 2 multi-stage
    int voicing = 1;           ///< 0 subtle, 1 wide, 2 extreme
    int stages = 4;            ///< 2 .. 8 taps in multi-stage
    int stereoMode = 1;        ///< 0 mono, 1 stereo, 2 cross
    int waveExtra = 0;         ///< 0 none, 1 square, 2 saw, 3 random
    double stereoOffset = 0.0; ///< -1 .. 1
    double spread = 1.0;       ///< 0 .. 1
    bool autoGain = false;
};

/** Non-finite fields become the defaults, then every field is clamped into its range. */
void sanitise (Settings& settings) noexcept;

/** Depth and feedback multipliers of a voicing: subtle, wide (any value but 0 and 2), extreme. */
struct Voicing
{
    double depth, feedback;
};
Voicing voicingOf (int voicing) noexcept;

/** tempo / (60 × beats per cycle) of the division, clamped into 0 .. 4. Hz. */
double syncedRate (double tempo, int division) noexcept;

/** The dry path's delay: 5 ms rounded half away from zero, in samples. */
int dryDelayOf (double sampleRate) noexcept;

/** A feedback filter's one-pole coefficient (1 - t) / (1 + t), t = tan(π × corner / rate), the
    corner held below 0.45 × the rate. */
double cornerCoefficient (double corner, double sampleRate) noexcept;

/** A modulated delay as a line in the LFO: one sample to one sample short of twice the base. */
struct Swing
{
    double slope, centre; ///< samples per unit of LFO, and the base in samples

    /** The delay at an LFO value, in samples, at least 1. */
    double at (double lfo) const noexcept
    {
        const double d = lfo * slope + centre;
        return d < 1.0 ? 1.0 : d;
    }
};
Swing swingOf (double baseMs, double depth, double sampleRate) noexcept;

/** swingOf (baseMs, depth, sampleRate) at lfo. */
double modulatedDelay (double baseMs, double depth, double lfo, double sampleRate) noexcept;

/** A stereo flanger: modulated lines against a fixed dry delay (so the wet path can pass through
    zero), filtered feedback with optional tape wow and saturation, extra LFO waveforms, extra taps
    in multi-stage, mid/side width. Audio thread, but for prepare, which allocates. */
class Engine
{
public:
    Engine() noexcept;

    /** Sanitises the record in place and takes it as the block's targets. */
    void setParameters (Settings& settings) noexcept;

    /** Sizes the lines for the rate and resets. Allocates; never beside process. */
    void prepare (double sampleRate, int maximumBlockSize = 0);

    /** Clears the lines and the filters; every smoothed value jumps to its target. */
    void reset() noexcept;

    /** One block in place; right may be null (mono). Does nothing before prepare or with a null
        left. Bypassed, the output is the dry signal delayed by dryDelay(). */
    void process (float* left, float* right, int count, bool bypassed) noexcept;

    /** Interpolated read of a modulated line, delay samples before the next write. */
    double readTap (int channel, double delay) const noexcept;

    int dryDelay() const noexcept { return dryDelaySamples; }
    double peak (int channel) const noexcept { return peaks[(std::size_t) (channel & 1)]; }

private:
    struct Channel
    {
        double hpIn = 0.0, hpOut = 0.0, lpIn = 0.0, lpOut = 0.0, tape = 0.0;
        double previousPhase = 0.0, held = 0.0, extra = 0.0;
        std::uint32_t random = 0;
    };
    struct Blends
    {
        double throughZero = 1.0, polarity = 1.0, shape = 0.0, depth = 1.0, feedback = 1.0;
        double mono = 0.0, cross = 0.0, extra = 0.0, tape = 0.0, multi = 0.0, compensation = 1.0;
    };

    Blends blendTargets() const noexcept;
    /** One per-sample step of the smoothed settings and the blends toward their targets. */
    void smooth (Settings& settings, Blends& blendValues) const noexcept;
    bool smoothingHasSettled() const noexcept;

    static auto tieSmoothed (const Settings& s) noexcept
    {
        return std::tie (s.rate, s.depth, s.manual, s.feedback, s.mix, s.output, s.phase, s.width, s.lowCut,
                         s.highCut, s.stereoOffset, s.spread);
    }
    static auto tieSettings (const Settings& s) noexcept
    {
        return std::tuple_cat (tieSmoothed (s), std::tie (s.tempo, s.division, s.shape, s.sync, s.throughZero,
                                                          s.invert, s.variant, s.voicing, s.stages,
                                                          s.stereoMode, s.waveExtra, s.autoGain));
    }
    static auto tieBlends (const Blends& b) noexcept
    {
        return std::tie (b.throughZero, b.polarity, b.shape, b.depth, b.feedback, b.mono, b.cross, b.extra,
                         b.tape, b.multi, b.compensation);
    }
    void updateFilters() noexcept;
    double lfoAt (double phase) const noexcept;
    /** The feedback path's high-pass, then low-pass, of one channel's tap. */
    static double feedbackFilter (Channel& ch, double tap, bool lowCutOff, double aHigh, double aLow) noexcept
    {
        const double y = (1.0 + aHigh) / 2.0 * (tap - ch.hpIn) + aHigh * ch.hpOut;
        ch.hpIn = tap;
        ch.hpOut = y;
        const double f = lowCutOff ? tap : y;
        const double v = (1.0 - aLow) / 2.0 * (f + ch.lpIn) + aLow * ch.lpOut;
        ch.lpIn = f;
        ch.lpOut = v;
        return v;
    }
    /** process when nothing glides and only the plain sweep runs; wide (from processStillWide
        alone) works the sweep four frames to a vector. */
    void processStill (float* left, float* right, int count, bool bypassed, bool wide) noexcept;
    /** processStill compiled for AVX2 without fused multiply-adds: the same bits, fewer moves. */
    void processStillWide (float* left, float* right, int count, bool bypassed) noexcept;

    Settings target, smoothed;
    Blends blends, goal;    // goal: the blends' targets of the current settings
    double goalRate = 0.25; // the free or synced rate the smoothed rate moves toward
    bool settled = false;   // the smoothed values sit still at the current targets
    std::array<std::vector<double>, 2> lines, dryLines;
    int writeIndex = 0, dryIndex = 0;
    int dryDelaySamples = 240;
    double rate = 48000.0;
    double smoother = 0.0, extraSmoother = 0.0, tapeCoefficient = 0.0;
    LfoPhase lfo;
    double tapeClock = 0.0;
    std::array<Channel, 2> channels {};
    int rememberedExtra = 1;
    std::array<double, 2> peaks {};

    // The feedback corners' tangents, recomputed only when a smoothed corner moves.
    double filteredLowCut = -1.0, filteredHighCut = -1.0, aHigh = 0.0, aLow = 0.0;
};
} // namespace corvane::flanger
