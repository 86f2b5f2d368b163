/*
 * Copies a display's bounds and font size out of its scene node once, at construction; following
 * the meters is opt-in by override.
 */
#include "effects/face/DisplayBase.h"

#include "plugin/drawing/Scene.h"

namespace corvane::drawing
{
DisplayBase::DisplayBase (juce::AudioProcessor& processorToRead, const juce::var& displayNode)
    : processor (processorToRead)
    , sceneBounds (readRect (displayNode["bounds"]))
    , fontSize (readFloat (displayNode["fontSize"]))
{
    setInterceptsMouseClicks (false, false);
}

DisplayBase::~DisplayBase() = default;

bool DisplayBase::followsMeters() const
{
    return false;
}
} // namespace corvane::drawing
