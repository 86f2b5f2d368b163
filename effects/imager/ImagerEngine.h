#pragma once

#include "dsp/stereo/Crossover.h"

#include <array>
#include <tuple>
#include <utility>

namespace corvane::imager
{
inline constexpr int bandCount = 4;

/** The mode choices, in parameter order. */
enum Mode : int
{
    multiBand = 0,
    tilt = 1,
    midSide = 2,
    panLaw = 3,
};

/** One block's settings, copied by value. Widths are factors (1 leaves a band as it is). */
struct ImagerSettings
{
    int mode = multiBand;
    std::array<double, bandCount> width { 1.0, 1.0, 1.0, 1.0 };
    std::array<bool, bandCount> solo {};
    std::array<double, 3> xover { 120.0, 1200.0, 8000.0 };
    double outputDb = 0.0;
    bool monoCheck = false;
};

/** Four Linkwitz-Riley bands per channel, phase-aligned so that they sum to an all-pass, each with
    its own mid and side gain; then an output gain and a mono check. While the settings are neutral
    the network fades out and the output becomes the input bit for bit. Audio thread; allocates
    nothing. */
class ImagerEngine
{
public:
    /** Sanitises and stores the settings, redesigning the crossovers when they moved. */
    void setSettings (const ImagerSettings& s);
    /** Clamps the rate to 8000 .. 384000 Hz (48000 when not finite), designs and resets. */
    void prepare (double sampleRate);
    /** Clears the filters and snaps every smoothed value to its target. */
    void reset();
    /** In place; with bypass or a missing channel nothing moves, smoothing included. */
    void process (float* left, float* right, int count, bool bypass);

    /** The widths the bands run at: in Tilt the inner two lie on the log-frequency line between the
        outer two. Pure. */
    static std::array<double, bandCount> effectiveWidths (const ImagerSettings& s);
    /** (mid, side) of a width under a mode's law. Pure. */
    static std::pair<double, double> bandGains (int mode, double width);
    /** True when the settings leave the signal as it is. Pure. */
    static bool isNeutral (const ImagerSettings& s);

    const ImagerSettings& settings() const noexcept { return current; }
    double rate() const noexcept { return sampleRate; }

private:
    /** The network of one channel: A, B, C split, D, E, F all-pass the lower bands. */
    struct Channel
    {
        dsp::Crossover a, b, c, d, e, f;
        std::array<dsp::Crossover*, 6> splits();
        void reset();
    };

    struct Targets
    {
        std::array<double, bandCount> mid {}, side {};
        double gain = 1.0, mono = 0.0, wet = 0.0;
    };

    void updateCrossovers();
    Targets targets() const;
    void clearFilters();

    ImagerSettings current;
    double sampleRate = 48000.0;
    double coefficient = 0.01;
    std::array<double, bandCount> mid { 1.0, 1.0, 1.0, 1.0 }, side { 1.0, 1.0, 1.0, 1.0 };
    double gain = 1.0, mono = 0.0, wet = 0.0;
    std::array<Channel, 2> channels;
    std::array<double, 3> designed {};
    bool filtersClear = true;
};
} // namespace corvane::imager
