#pragma once

#include "design/kit/StyleContext.h"

#include <juce_graphics/juce_graphics.h>

namespace corvane::kit
{
/** Draws text on one line in font, ending in an ellipsis when too long. Characters the font
    lacks are taken from its preferred fallback families where one of them holds them, so
    symbols in application-context text show. Message thread. */
void drawTextLine (juce::Graphics& g, const Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification);

/** Draws utf8Text on one line into area in font, taking each character the font's typeface lacks
    from the first symbol role whose typeface has it. A lone fallback symbol wider than 1.25 ×
    fitWidth (when above 0) is shrunk to fitWidth. Horizontal placement follows justification
    (centred wins over right); runs are centred vertically. Message thread. */
void resolveSymbolFonts (juce::Graphics& g, const char* utf8Text, juce::Rectangle<float> area,
                         const juce::Font& font, juce::Justification justification, float fitWidth);
} // namespace corvane::kit
