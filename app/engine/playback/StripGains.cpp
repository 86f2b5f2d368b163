/*
 * Turns a strip's level and pan at a tick into left and right gains. For each of the two, an
 * active touch overlay wins over the automation points.
 */
#include "app/engine/playback/PlaybackSnapshot.h"

#include <cmath>

namespace mirelo
{
namespace
{
double automatedValue (const std::vector<automation_curve::Point>& points,
                       const AutomationTouchOverlay* overlay, double tick, double staticValue) noexcept
{
    if (overlay != nullptr && overlay->isActive())
        return overlay->getValue();
    return AutomationCurve::valueAt (points, tick, staticValue);
}
} // namespace

std::pair<float, float> PlaybackSnapshot::Strip::gainsAt (double tick) const noexcept
{
    if (!active)
        return { 0.0f, 0.0f };
    const double dB = automatedValue (gainPoints, gainOverlay, tick, gainDb);
    // A level equal to gainDb reuses the stored gainLinear and skips the conversion.
    const float g = dB == gainDb ? gainLinear : dbToGain (dB);
    const float p = juce::jlimit (-1.0f, 1.0f, (float) automatedValue (panPoints, panOverlay, tick, pan));
    // Pan lowers just the far side: p = 0.75 gives left 0.5 g, right g.
    return { g * (p > 0.0f ? std::sqrt (1.0f - p) : 1.0f), g * (p < 0.0f ? std::sqrt (1.0f + p) : 1.0f) };
}
} // namespace mirelo
