#pragma once

#include "dsp/biquad/Biquad.h"
#include "dsp/biquad/BiquadCascade.h"
#include "dsp/stereo/Crossover.h"

#include <array>
#include <cstddef>
#include <utility>

namespace corvane::width
{
/** The width laws, in parameter order. */
enum Mode : int
{
    stereo = 0,
    midSide = 1,
    natural = 2,
};

/** How the band below bass focus is treated, in parameter order. */
enum LowEnd : int
{
    mono = 0,
    reduce = 1,
    keep = 2,
};

/** Section index (0..3) of the all-pass chain that decorrelates the mid for Natural. */
dsp::BiquadCoefficients decorrelatorSection (double sampleRate, std::size_t index);

/** (L, R) after the mode's law at width g; d is the decorrelated mid that Natural adds above 1. */
std::pair<double, double> applyWidthLaw (int mode, double g, double left, double right, double d);

/** Stereo width with a separately treated low band, balance, output gain and mono check, every
    continuous control smoothed per sample. At neutral settings the samples are left untouched.
    Audio thread; allocates nothing. */
class Engine
{
public:
    struct Settings
    {
        double width = 1.0;
        int mode = stereo;
        double balance = 0.0;
        double bassFocus = 120.0;
        int lowEnd = keep;
        double outputDb = 0.0;
        bool monoCheck = false;
    };

    /** Sanitises the record in place and stores it; redesigns only when bass focus moved. */
    void setSettings (Settings& s);
    /** Clamps the rate to 8000 .. 384000 Hz (48000 when not finite), designs, clears the filters and
        snaps the smoothers. */
    void prepare (double sampleRate);
    /** In place; with bypass or a missing channel nothing moves, smoothing included. A non-finite
        input sample is taken as silence, so it never lingers in the filters. */
    void process (float* left, float* right, int count, bool bypassed) noexcept
    {
        // Inline, so a settled neutral block costs no call.
        if (!resting)
            processMoving (left, right, count, bypassed);
    }

    const Settings& settings() const noexcept { return current; }
    double rate() const noexcept { return sampleRate; }
    /** Filter designs since construction, for tests. */
    int designCount() const noexcept { return designs; }

private:
    void designFilters();
    void clearFilters() noexcept;
    /** Balance, gain and mono check at the smoothed values. */
    std::pair<double, double> finish (std::pair<double, double> lr) const noexcept;
    /** The law on the band above bass focus and the low end's treatment below it, the crossovers
        loaded in lanes. */
    std::pair<double, double> splitLowEnd (double l, double r, double d,
                                           dsp::biquadcascade::SplitLanes& lanes) const noexcept;
    /** The samples through the mode, the low end and finish at the smoothed values as they stand. */
    void run (float* left, float* right, int count) noexcept;
    void processMoving (float* left, float* right, int count, bool bypassed) noexcept;
    bool targetsNeutral() const noexcept;

    Settings current;
    /** The record as last given, before its sanitising. */
    Settings lastGiven;
    double sampleRate = 48000.0;
    double coefficient = 0.01;
    double width = 1.0, balance = 0.0, gain = 1.0, monoMix = 0.0;
    /** 10^(output / 20) of the current settings. */
    double gainTarget = 1.0;
    std::array<dsp::Crossover, 2> crossovers;
    std::array<dsp::BiquadState, 4> decorrelator;
    int designs = 0;
    /** Settled at neutral targets: a block has nothing to do until the settings or the rate move. */
    bool resting = false;
};
} // namespace corvane::width
