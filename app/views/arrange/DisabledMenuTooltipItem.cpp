/*
 * Draws a dimmed menu row that shows a tooltip and doesn't react to clicks.
 */
#include "app/views/arrange/DisabledMenuTooltipItem.h"

#include "design/tokens/FontRoles.h"

namespace mirelo
{
// Passing false turns off automatic triggering, so a click doesn't choose the entry; nothing in
// this class triggers it by hand.
DisabledMenuTooltipItem::DisabledMenuTooltipItem (juce::String itemText, const juce::String& tooltip)
    : juce::PopupMenu::CustomComponent (false)
    , text (std::move (itemText))
{
    setTooltip (tooltip);
}

void DisabledMenuTooltipItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    // The size ignores the text. At this width 166 pixels remain for it, and longer text ends in
    // an ellipsis.
    idealWidth = 190;
    idealHeight = 24;
}

void DisabledMenuTooltipItem::paint (juce::Graphics& g)
{
    g.setColour (getLookAndFeel().findColour (juce::PopupMenu::textColourId).withAlpha (0.45f));
    g.setFont (corvane::tokens::font ("app-ui-font", 14.0f));
    const auto area = getLocalBounds().withTrimmedLeft (12).withWidth (juce::jmax (0, getWidth() - 24));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}
} // namespace mirelo
