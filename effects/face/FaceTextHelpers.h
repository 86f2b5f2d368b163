#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::drawing
{
/** The interface font "app-ui-font" at that height, plain. */
juce::Font uiFont (float height);

/** Where a text sits against x. */
enum class TextAlignment
{
    left,
    centre,
    right
};

/** Draws one line with its baseline at y, starting at x, centred on it or ending at it, in the
    current colour; never shortened with an ellipsis. */
void drawAlignedText (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                      const juce::Font& font, TextAlignment alignment);

/** The value with that many decimals (0 to 15), trailing zeros and a bare point dropped, "-0" as
    "0": 2.5 at 2 decimals is "2.5", 3 is "3". */
juce::String formatNumber (double value, int decimals);

/** The area a scene text may paint, grown by 30 on every side for repainting: its line box
    ("width" + 8 when the width is positive), replaced by a positive "box" when the line box is
    empty in either direction, else united with it. */
juce::Rectangle<float> sceneTextRect (const juce::var& textNode);
} // namespace corvane::drawing
