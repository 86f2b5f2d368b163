/*
 * Sets up a disabled component that exposes its text through name and title instead of drawing it,
 * and paints only a translucent wash.
 */
#include "plugin/controls/DisabledHint.h"

namespace corvane::plugin
{
DisabledHint::DisabledHint (const juce::String& text, ColourSource colourSource, float cornerRadius)
    : colour (std::move (colourSource))
    , radius (cornerRadius)
{
    setName (text);
    setTitle (text + ", not connected yet");
    setTooltip ("Not connected yet");
    setEnabled (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setOpaque (false);
}

void DisabledHint::paint (juce::Graphics& g)
{
    // Asked afresh at each paint, so a changed owner colour shows at the next repaint; an empty
    // function gives a transparent colour and nothing is drawn.
    const auto fill = colour ? colour() : juce::Colour();
    if (fill.isTransparent())
        return;
    // Multiplied, not replaced: a fill with alpha 0.8 is drawn at 0.4.
    g.setColour (fill.withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), radius);
}

std::unique_ptr<juce::AccessibilityHandler> DisabledHint::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::staticText);
}
} // namespace corvane::plugin
