#pragma once

#include "effects/flanger/FlangerEngine.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::flanger
{
/** The text of every setting that enters the response, so an unchanged key needs no new curves:
    depth, feedback, mix, manual, low cut, high cut, output and spread, each with its "|", then
    variant, voicing, stages, through-zero, invert and auto gain as digits. */
juce::String responseKey (const Settings& settings);

/** Graph coordinates of the Flanger's display: a plot from x 63 to 760, +12 dB at y 35 and -24 dB
    at y 295, 20 Hz to 20 kHz on a log axis; the time view 0 ms at y 295 and 20 ms at y 35. */
namespace graph
{
inline constexpr int combPoints = 2401;
inline constexpr float left = 63.0f, right = 760.0f, top = 35.0f, bottom = 295.0f;

float xOfFrequency (double hz) noexcept;
float yOfDecibels (double db) noexcept;
float yOfMilliseconds (double ms) noexcept;
/** The comb's k-th frequency, 20 × 1000^(k / 2400) Hz. */
double combFrequency (int k) noexcept;
} // namespace graph

/** The comb response view's point lists: the curve at the sweep's centre, the envelopes of nine
    LFO positions and, above the dense limit, bands of 15-point extremes in place of the exact
    comb (so no more than one notch is drawn per 4 pixels). Message thread. */
struct CombCurves
{
    std::vector<juce::Point<float>> centre, upper, lower, denseUpper, denseLower;
    int denseIndex = graph::combPoints; ///< the first point at or above the dense limit

    /** The frequency above which neighbouring notches lie less than 4 pixels apart, from the
        longest delay any tap reaches. */
    static double denseLimitHz (const Settings& settings) noexcept;

    void rebuild (const Settings& settings);
};

/** The curves, rebuilt only when the settings' response key changes. Message thread. */
class CombCache
{
public:
    /** Rebuilds when the key differs from the cached one; true when it did. */
    bool update (const Settings& settings);

    const CombCurves& curves() const noexcept { return lists; }
    int rebuilds() const noexcept { return rebuildCount; }

private:
    CombCurves lists;
    juce::String key;
    int rebuildCount = 0;
};

/** The time view's five seconds of one channel's delay (0 left, 1 right) in 301 points, as the
    LFO moves it at the free or synced rate of the parameters (never the host's tempo). */
std::vector<juce::Point<float>> timeCurve (const Settings& settings, int channel);
} // namespace corvane::flanger
