#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
/** The advance width of the text in the font, in pixels; the one measure every view lays text
    out with. */
float measureTextWidth (const juce::Font& font, const juce::String& text);
} // namespace mirelo
