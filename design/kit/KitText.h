#pragma once

#include "design/kit/StyleContext.h"
#include "platform/FontFallback.h"

#include <juce_graphics/juce_graphics.h>

#include <string_view>

namespace corvane::kit
{
/** The glyph coverage of the embedded file a role font was made from; null for any other
    typeface. */
const platform::GlyphCoverage* embeddedCoverage (const juce::Font& font);

/** The share of the font's height that is its em, for an embedded role font; 0 for any other.
    Message thread. */
float emPerHeightOf (const juce::Font& font);

/** A symbol role font ("app-symbol-font", …) whose em is em tall, as a scene's font size means:
    set at em as its line height, a symbol font's tall line spacing shrinks its glyphs to a speck.
    Message thread. */
juce::Font symbolFontAtEm (std::string_view role, float em);

/** Draws text on one line in font, ending in an ellipsis when too long. Characters the font
    lacks are taken from its preferred fallback families where one of them holds them, so
    symbols in application-context text show. Message thread. */
void drawTextLine (juce::Graphics& g, const Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification);

/** The glyph coverage of the embedded file a role font was made from; nullptr for any other
    font. Message thread. */
const platform::GlyphCoverage* coverageOf (const juce::Font& font);
} // namespace corvane::kit
