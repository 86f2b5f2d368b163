/*
 * Sizes, places and paints tooltips. getTooltipBounds measures the wrapped text and adds padding,
 * and drawTooltip lays the same text out again inside the size it is given. Both use tooltipLayout
 * and the same two spacing tokens, so a change to the padding in one has to be made in the other.
 */
#include "design/kit/LookAndFeel.h"

#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
namespace
{
float metric (std::string_view name)
{
    return tokens::metric (name, {}, 0);
}
} // namespace

juce::TextLayout LookAndFeel::tooltipLayout (const juce::String& text, float maxWidth) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    // Text in the surface colour sits on a box that drawTooltip fills with the text colour, so the
    // pair is inverted.
    attributed.append (text, style.font (FontRole::ui, metric ("--type-sm")).getFont(),
                       tokens::colour ("--surface", style.layer()));
    juce::TextLayout layout;
    layout.createLayout (attributed, maxWidth);
    return layout;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const int pad = juce::roundToInt (metric ("--s4"));
    const int gap = juce::roundToInt (metric ("--s2"));
    const auto layout = tooltipLayout (tipText, (float) std::max (parentArea.getWidth() - 2 * pad, 1));
    // Rounded up so that a fraction of a pixel is not lost: a layout 80.2 wide with a pad of 8
    // gives 81 + 16 = 97.
    const int w = (int) std::ceil (layout.getWidth()) + 2 * pad;
    const int h = (int) std::ceil (layout.getHeight()) + 2 * gap;

    // The tooltip opens towards the roomier side: left of the pointer in the parent's right half,
    // otherwise right of it. The vertical choice works the same way.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2
                      ? screenPos.x - w - pad
                      : screenPos.x + juce::roundToInt (metric ("--s7"));
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - gap
                                                                               : screenPos.y + pad;

    const auto clampInto = [] (int value, int low, int high)
    { return std::max (low, std::min (value, high)); };
    // Pushes the box back inside the parent: with a parent from 0 to 300 and a width of 100, x 250
    // becomes 200. A box larger than the parent starts at the parent's edge and is cut to its
    // size.
    return { clampInto (x, parentArea.getX(), std::max (parentArea.getX(), parentArea.getRight() - w)),
             clampInto (y, parentArea.getY(), std::max (parentArea.getY(), parentArea.getBottom() - h)),
             std::min (w, parentArea.getWidth()), std::min (h, parentArea.getHeight()) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float s4 = metric ("--s4");
    const float s2 = metric ("--s2");
    g.setColour (tokens::colour ("--text", style.layer()));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, metric ("--r"));

    const float textWidth = std::max (0.0f, (float) width - 2.0f * s4);
    tooltipLayout (text, textWidth)
        .draw (g, { s4, s2, textWidth, std::max (0.0f, (float) height - 2.0f * s2) });
}
} // namespace corvane::kit
