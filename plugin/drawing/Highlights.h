#pragma once

#include "plugin/drawing/Scene.h"

namespace corvane::drawing
{
/** Repaints the owner's tab texts (box top at most 70) in colour, with a 3-unit underline. */
void paintActiveTab (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                     const juce::String& ownerId, juce::Colour colour);

/** Repaints a tab strip with the first tab's pill moved to tab selected and the colours swapped. */
void paintSegmentSelection (juce::Graphics& g, const Scene& scene, const ValueSource& values,
                            const juce::StringArray& tabIds, int selected);

/** "rgb(r, g, b)", alpha dropped. */
juce::String rgbText (juce::Colour colour);
} // namespace corvane::drawing
