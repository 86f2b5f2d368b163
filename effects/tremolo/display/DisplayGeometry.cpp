/*
 * Computes what the face draws from parameter values and published readings, without keeping any
 * state. The wave is sampled with the engine's own shapeValue, so the curve uses the same shapes
 * and bias as the sound. On each editor tick the meters pass through decayedMeter and then into
 * displayHash, which tells whether they need repainting.
 */
#include "effects/tremolo/display/DisplayGeometry.h"

#include "effects/face/FaceHash.h"
#include "effects/tremolo/TremoloEngine.h"

#include <cmath>

namespace corvane::tremolo
{
namespace
{
constexpr float wellFoot = 226.0f, wellSpan = 206.0f;
} // namespace

juce::Path wavePath (const WaveShape& wave, double offsetCycles, bool closed)
{
    const double depth = wave.depth / 100.0, bias = wave.bias / 100.0;
    const double start = wave.phase / 360.0 + offsetCycles;
    const int shape = juce::roundToInt (wave.shape);
    juce::Path path;
    for (int i = 0; i <= 360; ++i)
    {
        const float x = (float) i / 360.0f * 1248.0f + 12.0f;
        const double value =
            shapeValue ((double) i / 360.0 * 2.0 + start, (std::uint64_t) (i / 180), shape, bias);
        // Depth blends from unity towards the oscillator. A value of 0 at half depth gives a gain
        // of 0.5, a level of 0.354 and a y of about 153.
        const double gain = 1.0 + (value - 1.0) * depth;
        // Cuts on a square-root scale, so that deep cuts stay visible; boosts on 12 dB a half.
        const double level = gain <= 1.0 ? std::sqrt (std::max (gain, 0.0)) * 0.5
                                         : juce::jlimit (0.5, 1.0, 20.0 * std::log10 (gain) / 12.0 + 0.5);
        const float y = wellFoot - (float) level * wellSpan;
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    if (closed)
    {
        path.lineTo (1260.0f, wellFoot);
        path.lineTo (12.0f, wellFoot);
        path.closeSubPath();
    }
    return path;
}

juce::String rulerLabel (int step, int division)
{
    // Bars are counted as four beats. At half a beat per step, step 10 starts at beat 5 and reads
    // "2.2", while step 3 falls at 1.5 and stays blank.
    const double beats = beatsPerCycle (division) * step;
    if (beatsPerCycle (division) < 1.0 && std::abs (beats - std::floor (beats)) > 1e-4)
        return {};
    const int bar = 1 + (int) (beats / 4.0);
    const int beat = (int) std::fmod (beats, 4.0) + 1;
    return juce::String (bar) + "." + juce::String (beat);
}

float meterFill (double level)
{
    // A reading of -30 dB fills half the meter; anything at or below -60 dB leaves it empty.
    return (float) juce::jlimit (0.0, 1.0, (drawing::meterDecibels (level) + 60.0) / 60.0);
}

double decayedMeter (double meter, double peak)
{
    return std::max (peak, meter * 0.88);
}

std::uint64_t displayHash (double meterLeft, double meterRight, double currentStep)
{
    drawing::FaceHash hash;
    hash.addRounded (drawing::meterDecibels (meterLeft) * 4.0);
    hash.addRounded (drawing::meterDecibels (meterRight) * 4.0);
    hash.addRounded (currentStep * 2.0);
    return hash.value();
}

int playheadStep (double currentStep)
{
    // Caught before the cast, since converting a NaN or an infinity to int is undefined.
    if (!std::isfinite (currentStep))
        return 0;
    return juce::jlimit (0, stepCount - 1, (int) std::nearbyint (currentStep));
}
} // namespace corvane::tremolo
