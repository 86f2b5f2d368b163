/*
 * Fills the box, strokes a one-unit outline just inside its border and returns the ink for
 * whatever text the caller draws next.
 */
#include "effects/face/SelectedBox.h"

#include "design/tokens/Theme.h"
#include "design/tokens/TokenLookup.h"

#include <algorithm>

namespace corvane::drawing
{
juce::Colour selectedStrongColours (juce::Graphics& g, juce::Rectangle<float> box, float cornerRadius,
                                    juce::Colour fallbackFill, juce::Colour fallbackInk)
{
    const auto theme = tokens::currentTheme();
    const bool light = theme == 0;
    const auto fill = light ? fallbackFill : tokens::colour ("--selected-strong-bg", 0);
    const auto ink = light ? fallbackInk : tokens::colour ("--selected-strong-ink", 0);
    const auto outline = light        ? juce::Colour (0xff286963)
                         : theme == 1 ? juce::Colour (0xff47dbcb)
                                      : juce::Colour (0xff2dd4c8);
    g.setColour (fill);
    g.fillRoundedRectangle (box, cornerRadius);
    // A stroke is centred on its path, so the path sits half a unit inside: a box from x 10 to 30
    // gets a path from 10.5 to 29.5, and the line ends on the border. The clamp keeps a box under
    // one unit wide from turning negative.
    const juce::Rectangle<float> edge (box.getX() + 0.5f, box.getY() + 0.5f,
                                       std::max (0.0f, box.getWidth() - 1.0f),
                                       std::max (0.0f, box.getHeight() - 1.0f));
    g.setColour (outline);
    g.drawRoundedRectangle (edge, std::max (0.0f, cornerRadius - 0.5f), 1.0f);
    return ink;
}
} // namespace corvane::drawing
