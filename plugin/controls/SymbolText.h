#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace corvane::kit
{
/** Consecutive characters set in one typeface, placed on the line. */
struct SymbolTextRun
{
    juce::String text;
    juce::Font font;
    float x = 0.0f;
    float width = 0.0f;
};

/** Splits text into runs: characters the font's typeface lacks are taken from the first symbol
    role font that holds them ("app-symbol-font", "app-symbol2-font", "app-math-symbol-font").
    A lone symbol wider than 1.25 × fitWidth is shrunk to fitWidth when fitWidth is above 0.
    Runs are placed side by side in area by the horizontal justification. */
std::vector<SymbolTextRun> layoutSymbolText (const juce::String& text, juce::Rectangle<float> area,
                                             const juce::Font& font, juce::Justification justification,
                                             float fitWidth);

/** Draws text on one line in area, with the symbol-font fallback of layoutSymbolText. The
    caller sets the colour. Message thread. */
void resolveSymbolFonts (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         const juce::Font& font, juce::Justification justification, float fitWidth);
} // namespace corvane::kit
