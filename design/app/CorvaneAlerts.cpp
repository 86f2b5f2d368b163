/*
 * Paints alert windows: a square-cornered background and outline, an optional icon in the left
 * column, then the laid-out message beside it. Positions are worked out from the window's own
 * bounds and the two constants below, which the icon and the text share so that their tops line
 * up.
 */
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/LookAndFeelSupport.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
using namespace lookandfeel;

namespace
{
/** The icon column the framework's alert layout keeps left of the text, and the text's top. */
constexpr int iconColumnWidth = 80;
constexpr int textTop = 30;

void drawAlertIcon (juce::Graphics& g, juce::MessageBoxIconType type, juce::Rectangle<float> area)
{
    const bool warning = type == juce::MessageBoxIconType::WarningIcon;
    const auto colour = warning ? palette::danger : palette::accent;
    juce::Path shape;
    auto glyphArea = area;
    if (warning)
    {
        // The apex is the top centre and the base spans the full width, so the outline touches all
        // four sides of the area before its corners are rounded.
        shape.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                           area.getBottom());
        shape = shape.createPathWithRoundedCorners (4.0f);
        // A triangle is narrow at the top, so the mark is centred in the lower 70 percent: 30.8
        // pixels of a 44-pixel icon.
        glyphArea = area.withTrimmedTop (area.getHeight() * 0.3f);
    }
    else
    {
        shape.addEllipse (area);
    }
    g.setColour (colour.withAlpha (0.18f));
    g.fillPath (shape);
    g.setColour (colour);
    g.strokePath (shape, roundStroke (1.5f));

    // Every type other than warning and info gets the question mark; the caller has already
    // filtered out NoIcon.
    const auto character = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
    g.setFont (juce::Font (glyphArea.getHeight() * (warning ? 0.85f : 0.7f), juce::Font::bold));
    g.drawText (character, glyphArea, juce::Justification::centred, false);
}
} // namespace

void CorvaneLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                       const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    juce::ignoreUnused (textArea);
    const auto bounds = alert.getLocalBounds();
    // The window is opaque: rounded corners would leave pixels nobody paints.
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (bounds);
    outline (g, bounds.toFloat(), alert.findColour (juce::AlertWindow::outlineColourId), 4.0f, 1.0f);

    int iconSpace = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Drawn whole inside the column the layout left for it, never past the window's corner.
        const auto size =
            juce::jlimit (0, 44, juce::jmin (iconColumnWidth - 24, bounds.getHeight() - textTop - 8));
        // A window 60 pixels high gives min(56, 22) = 22; from 82 up the cap of 44 applies, and at
        // 38 or less there is no icon.
        if (size > 0)
            drawAlertIcon (
                g, alert.getAlertType(),
                juce::Rectangle<int> ((iconColumnWidth - size) / 2, textTop, size, size).toFloat());
        // The text moves over by the whole column even when the icon was left out for lack of
        // height.
        iconSpace = iconColumnWidth;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, juce::Rectangle<int> (bounds.getX() + iconSpace, textTop, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20)
                            .toFloat());
}
} // namespace mirelo
