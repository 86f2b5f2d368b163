#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
/** A pattern or channel "color": "#rrggbb" is opaque, anything else reads as hexadecimal ARGB. */
juce::Colour parsePatternColour (const juce::String& text);
} // namespace mirelo
