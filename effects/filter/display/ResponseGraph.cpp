/*
 * Computes the filter's drawn response and the mappings between frequency, level and graph
 * position, and turns values into readouts and back. GraphHandle combines these for the mouse and
 * keys: its callbacks read the parameters, find the point on the curve, and turn a canvas x back
 * into a cutoff. The free functions hold no changing state.
 */
#include "effects/filter/display/ResponseGraph.h"

#include "effects/face/FaceEntries.h"
#include "effects/face/FaceTextHelpers.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <algorithm>
#include <cmath>

namespace corvane::filter
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double graphRate = 48000.0;
constexpr double lowX = 64.0, spanX = 438.0;
} // namespace

double responseDb (double frequency, double cutoff, double resonance, int type, int slope)
{
    static const double boost = std::pow (10.0, 0.3) - 1.0;
    const double w = std::tan (pi * frequency / graphRate) / std::tan (pi * cutoff / graphRate);
    const double m = w / resonance;
    const double o = 1.0 - w * w;
    // The types share the denominator o + jm, and r is its squared magnitude. At the cutoff w is
    // 1, o is 0 and m is 1 / resonance, so type 0 has magnitude equal to the resonance: 2 gives
    // 6.02 dB, or 12.04 dB with slope 1.
    const double r = m * m + o * o;
    double re = 0.0, im = 0.0;
    switch (type)
    {
        case 0:
            re = o / r;
            im = -m / r;
            break;
        case 1:
            re = -w * w * o / r;
            im = w * w * m / r;
            break;
        case 2:
            re = m * m / r;
            im = m * o / r;
            break;
        case 3:
            re = o * o / r;
            im = -o * m / r;
            break;
        case 4:
            re = 1.0 + boost * m * m / r;
            im = boost * m * o / r;
            break;
        default:
            re = (o * o - m * m) / r;
            im = -2.0 * o * m / r;
            break;
    }
    double magnitude = std::hypot (re, im);
    if (slope == 1)
        magnitude *= magnitude;
    // The floor keeps log10 away from 0, which type 3 reaches at the cutoff. It comes after the
    // squaring, so two stages stop at -120 dB as well.
    return 20.0 * std::log10 (std::max (magnitude, 0.000001));
}

// Both branches meet at 50 for 0 dB and flatten towards their limits, so no level leaves the
// graph: 12 dB lands at 31.04, -30 dB at about 182.7.
double dbToGraphY (double db)
{
    return db >= 0.0 ? 50.0 - 30.0 * (1.0 - std::exp (-db / 12.0))
                     : 50.0 + 210.0 * (1.0 - std::exp (db / 30.0));
}

double graphXOf (double frequency)
{
    return lowX + spanX * std::log (frequency / 20.0) / std::log (1000.0);
}

double frequencyAtGraphX (double x)
{
    return 20.0 * std::pow (1000.0, std::clamp ((x - lowX) / spanX, 0.0, 1.0));
}

double meterFraction (double value)
{
    const double level = value > 0.0 ? std::max (20.0 * std::log10 (value), -120.0) : -120.0;
    return std::clamp ((level + 48.0) / 48.0, 0.0, 1.0);
}

juce::String cutoffText (double hertz)
{
    if (hertz < 1000.0)
        return drawing::formatNumber (hertz, 1) + " Hz";
    return drawing::formatNumber (hertz / 1000.0, 2) + " kHz";
}

std::optional<float> typedResonance (const juce::String& text)
{
    return drawing::typedNumber (text, 0.5f, 4.0f);
}

GraphHandle::GraphHandle()
{
    keyStep = 199.8;
    homeValue = 20.0;
    endValue = 20000.0;
    doubleClickValue = 2400.0;
    enabled = [] { return true; };
}

// The callbacks hold references to processor and state, so both must outlive their use. The
// transform is copied: when the graph moves, connect has to be called again.
void GraphHandle::connect (juce::AudioProcessor& processor, const juce::AudioProcessorValueTreeState& state,
                           juce::AffineTransform graphToCanvas)
{
    const auto value = [&state] (const char* id) { return (double) state.getRawParameterValue (id)->load(); };
    position = [value, graphToCanvas]
    {
        const double cutoff = value ("cutoff");
        const double y = dbToGraphY (
            responseDb (cutoff, cutoff, value ("resonance"), (int) value ("type"), (int) value ("slope")));
        return juce::Point<float> ((float) graphXOf (cutoff), (float) y).transformedBy (graphToCanvas);
    };
    xToValue = [graphToCanvas] (float canvasX)
    {
        // The y of 0 is arbitrary, which works as long as the transform only scales and moves;
        // with rotation or skew, x would depend on it.
        auto graph = juce::Point<float> (canvasX, 0.0f).transformedBy (graphToCanvas.inverted());
        return frequencyAtGraphX (graph.x);
    };
    setValue = [&processor] (double hertz)
    { drawing::setParameterFromUi (processor, "cutoff", (float) std::clamp (hertz, 20.0, 20000.0)); };
    getValue = [value] { return value ("cutoff"); };
}
} // namespace corvane::filter
