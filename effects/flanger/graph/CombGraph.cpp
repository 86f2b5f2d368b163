/*
 * Turns the flanger's settings into the points of its two graph views, the comb response and the
 * delay over time. CombCache::update compares the settings' key with the last one and calls
 * CombCurves::rebuild only when it differs; rebuild samples the response at all frequencies first,
 * then fills the lists, since the dense bands need neighbouring values on both sides. timeCurve
 * stands apart from the cache and works out its points on each call.
 */
#include "effects/flanger/graph/CombGraph.h"

#include "effects/flanger/FlangerResponse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace corvane::flanger
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double graphRate = 48000.0; // the display's rate, whatever the host runs at
constexpr int lastPoint = graph::combPoints - 1;

double frac (double x) noexcept
{
    return x - std::floor (x);
}

double timeWave (int waveform, double angle, int channel) noexcept
{
    const double s = std::sin (angle);
    switch (waveform)
    {
        case 1:
            return std::asin (s) * 2.0 / pi;
        case 2:
            return s >= 0.0 ? 1.0 : -1.0;
        case 3:
            return 2.0 * frac (angle / (2.0 * pi)) - 1.0;
        case 4:
            // The whole cycles in the angle seed a fixed formula, so the value holds for one cycle
            // and comes out the same at every repaint. The channel shifts the seed, giving left
            // and right different steps.
            return 2.0 *
                       frac (43758.547 *
                             std::sin ((std::floor (angle / (2.0 * pi)) + 7 * channel) * 12.9898 + 78.233)) -
                   1.0;
        default:
            return s;
    }
}
} // namespace

juce::String responseKey (const Settings& s)
{
    char text[320];
    // Changes smaller than the printed decimals leave the key as it was. A setting newly used by
    // the response must be added here, or the cached curves go stale.
    std::snprintf (text, sizeof (text), "%.6f|%.6f|%.6f|%.6f|%.3f|%.3f|%.3f|%.6f|%d%d%d%d%d%d", s.depth,
                   s.feedback, s.mix, s.manual, s.lowCut, s.highCut, s.output, s.spread, s.variant, s.voicing,
                   s.stages, (int) s.throughZero, (int) s.invert, (int) s.autoGain);
    return text;
}

namespace graph
{
float xOfFrequency (double hz) noexcept
{
    return (float) (left + (right - left) * std::log (hz / 20.0) / std::log (1000.0));
}

float yOfDecibels (double db) noexcept
{
    return (float) (top + (bottom - top) * (12.0 - db) / 36.0);
}

float yOfMilliseconds (double ms) noexcept
{
    return (float) (bottom - ms / 20.0 * (bottom - top));
}

double combFrequency (int k) noexcept
{
    return 20.0 * std::pow (1000.0, k / (double) lastPoint);
}
} // namespace graph

double CombCurves::denseLimitHz (const Settings& settings) noexcept
{
    const double tau = maxDelayMs (settings, graphRate) / 1000.0;
    // Notches lie 1 / tau Hz apart, and the log axis gives 697 / (ln 1000 × f) pixels per Hz at f.
    // Setting the gap to 4 pixels and solving for f gives this; a 10 ms delay yields about 2,520
    // Hz.
    return (graph::right - graph::left) / (4.0 * std::log (1000.0) * tau);
}

void CombCurves::rebuild (const Settings& settings)
{
    std::vector<double> c ((size_t) graph::combPoints), u ((size_t) graph::combPoints),
        l ((size_t) graph::combPoints);
    const double limit = denseLimitHz (settings);
    denseIndex = graph::combPoints;
    for (int k = 0; k < graph::combPoints; ++k)
    {
        const double f = graph::combFrequency (k);
        if (denseIndex == graph::combPoints && f >= limit)
            denseIndex = k;
        c[(size_t) k] = std::clamp (response (settings, f, 0.0, graphRate), -24.0, 12.0);
        double high = -1e300, low = 1e300;
        for (int j = 0; j <= 8; ++j)
        {
            const double db = response (settings, f, 0.25 * j - 1.0, graphRate);
            high = std::max (high, db);
            low = std::min (low, db);
        }
        u[(size_t) k] = std::clamp (high, -24.0, 12.0);
        l[(size_t) k] = std::clamp (low, -24.0, 12.0);
    }

    for (auto* list : { &centre, &upper, &lower, &denseUpper, &denseLower })
    {
        list->clear();
        list->reserve ((size_t) graph::combPoints);
    }
    // Seven points on each side make 15, fewer at the ends: k = 0 sees points 0 to 7.
    const auto windowOf = [] (const std::vector<double>& values, int k, bool largest)
    {
        const auto first = values.begin() + std::max (k - 7, 0);
        const auto last = values.begin() + std::min (k + 7, lastPoint) + 1;
        return largest ? *std::max_element (first, last) : *std::min_element (first, last);
    };
    const int n = denseIndex;
    for (int k = 0; k < graph::combPoints; ++k)
    {
        const float x = graph::xOfFrequency (graph::combFrequency (k));
        const auto at = [x] (double db) { return juce::Point<float> (x, graph::yOfDecibels (db)); };
        // Point n goes into the centre curve as well, so the exact line reaches the start of the
        // dense bands.
        if (k <= std::min (n, lastPoint))
            centre.push_back (at (c[(size_t) k]));
        if (k < n)
        {
            upper.push_back (at (u[(size_t) k]));
            lower.push_back (at (l[(size_t) k]));
        }
        else
        {
            denseUpper.push_back (at (windowOf (c, k, true)));
            denseLower.push_back (at (windowOf (c, k, false)));
            upper.push_back (at (windowOf (u, k, true)));
            lower.push_back (at (windowOf (l, k, false)));
        }
    }
}

bool CombCache::update (const Settings& settings)
{
    const auto current = responseKey (settings);
    // The key starts empty and a real one never is, so the first call always builds.
    if (current == key)
        return false;
    key = current;
    lists.rebuild (settings);
    ++rebuildCount;
    return true;
}

std::vector<juce::Point<float>> timeCurve (const Settings& s, int channel)
{
    const double rate = s.sync ? syncedRate (s.tempo, s.division) : s.rate;
    // Capped at 1 so that a wave value of -1 brings the delay down to 0 ms, never below.
    const double depth = std::min (s.depth * voicingOf (s.voicing).depth, 1.0);
    // An extra waveform of 1 or more overrides the shape: 1, 2 and 3 become square, saw and
    // random, cases 2 to 4 of timeWave.
    const int waveform = s.waveExtra >= 1 ? s.waveExtra + 1 : s.shape;
    // With manual at 5 ms and an offset of 0.4, left centres on 4 ms and right on 6 ms.
    const double base = s.manual * (channel == 0 ? 1.0 - 0.5 * s.stereoOffset : 1.0 + 0.5 * s.stereoOffset);
    std::vector<juce::Point<float>> points;
    points.reserve (301);
    for (int i = 0; i <= 300; ++i)
    {
        const double t = i / 60.0;
        const double angle = pi * s.phase * channel / 180.0 + 2.0 * pi * rate * t;
        const double v = timeWave (waveform, angle, channel);
        points.emplace_back ((float) (graph::left + (graph::right - graph::left) * i / 300.0),
                             graph::yOfMilliseconds (base * (1.0 + v * depth)));
    }
    return points;
}
} // namespace corvane::flanger
