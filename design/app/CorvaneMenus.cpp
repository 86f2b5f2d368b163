/*
 * Paints scrollbars, popup menus, tooltips and call-out boxes. Menus and tooltips share one raised
 * panel, a diagonal gradient with a thin outline, while the call-out box fills the path it is
 * handed with a flat colour. Most colours are read from the palette at paint time, but the menu's
 * background and text go through findColour and so change only once applyThemeColours has run.
 * Nothing is kept between calls; sizes come from the rectangle passed in.
 */
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/LookAndFeelSupport.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
using namespace lookandfeel;

namespace
{
// The outline goes on last, as the fill would otherwise paint over it. Callers pass a panel
// slightly inside the component, which leaves room for the edge.
void fillRaisedPanel (juce::Graphics& g, juce::Rectangle<float> panel, float corner, float outlineAlpha)
{
    g.setGradientFill (soft::diagonalGradient (panel, palette::raised, palette::surface));
    g.fillRoundedRectangle (panel, corner);
    outline (g, panel, palette::edgeDark.withAlpha (outlineAlpha), corner, 1.0f);
}

void drawSubmenuArrow (juce::Graphics& g, float n, float top, float h)
{
    // The arrow is h / 4 tall and starts h / 8 above the row's middle, so it is centred. With h at
    // 24 it runs from top + 10 to top + 16, its tip at top + 13 and 3.6 to the right.
    const auto m = top + 1.0f + h / 2.0f - h / 8.0f;
    juce::Path arrow;
    arrow.startNewSubPath (n, m);
    arrow.lineTo (n + 0.15f * h, m + h / 8.0f);
    arrow.lineTo (n, m + h / 4.0f);
    g.strokePath (arrow, roundStroke (1.8f));
}
} // namespace

void CorvaneLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width,
                                        int height, bool isScrollbarVertical, int thumbStartPosition,
                                        int thumbSize, bool isMouseOver, bool isMouseDown)
{
    const auto bar = juce::Rectangle<int> (x, y, width, height).toFloat();
    // The track takes 55 percent of the bar's thickness, centred: a bar 10 pixels wide gets a 5.5
    // pixel track.
    const auto t = 0.55f * (isScrollbarVertical ? bar.getWidth() : bar.getHeight());
    const auto track = isScrollbarVertical ? bar.withSizeKeepingCentre (t, bar.getHeight())
                                           : bar.withSizeKeepingCentre (bar.getWidth(), t);
    g.setColour (palette::edgeDark.withAlpha (0.18f));
    g.fillRoundedRectangle (track, t / 2.0f);

    // With no thumb to show, the empty track is still drawn.
    if (thumbSize <= 0)
        return;
    // Only the scrolling axis is replaced; thickness and cross position come from the track. The
    // start is in the same coordinates as x and y, not relative to the track.
    auto thumb = isScrollbarVertical ? track.withY ((float) thumbStartPosition).withHeight ((float) thumbSize)
                                     : track.withX ((float) thumbStartPosition).withWidth ((float) thumbSize);
    // Pressed is tested before hover because the mouse is usually over the bar during a press as
    // well.
    const auto colour = isMouseDown ? palette::valueText : isMouseOver ? palette::black : palette::edgeDark;
    g.setColour (colour.withAlpha (0.85f));
    g.fillRoundedRectangle (thumb.reduced (0.5f), t / 2.0f);
}

void CorvaneLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The framework makes the menu window opaque on this rule; its corners outside the rounded
    // panel would then show whatever the window system leaves there (white under X11).
    if (findColour (juce::PopupMenu::backgroundColourId).isOpaque() ||
        !juce::Desktop::canUseSemiTransparentWindows())
        g.fillAll (findColour (juce::PopupMenu::backgroundColourId).withAlpha (1.0f));
    fillRaisedPanel (g, box (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f), 14.0f, 0.55f);
}

void CorvaneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted,
                                            bool isTicked, bool hasSubMenu, const juce::String& text,
                                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                            const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour (palette::edgeDark.withAlpha (0.5f));
        // The line stops 8 pixels short of each side, and the limit keeps its width from going
        // negative in a very narrow menu.
        g.fillRect (area.getX() + 8, area.getCentreY(), juce::jmax (0, area.getWidth() - 16), 1);
        return;
    }

    // One pixel is left free above and below. Font limit, columns and arrow are all fractions of
    // this height, so a row 26 pixels high works with 24.
    const auto h = (float) area.getHeight() - 2.0f;
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    if (isHighlighted && isActive)
    {
        g.setColour (palette::selected.withAlpha (0.75f));
        g.fillRoundedRectangle (
            box ((float) area.getX() + 4.0f, (float) area.getY() + 1.0f, (float) area.getWidth() - 8.0f, h),
            8.0f);
        // The highlight colour replaces a colour set on the item itself. Inactive items never get
        // here and keep their own.
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }
    // Multiplies instead of setting the alpha, so a colour that is already translucent stays so:
    // 0.5 becomes 0.225 on an inactive item.
    colour = colour.withMultipliedAlpha (isActive ? 1.0f : 0.45f);

    auto font = getPopupMenuFont();
    // Only ever shrinks the font: at h = 24 the limit is about 18.5.
    if (font.getHeight() > h / 1.3f)
        font.setHeight (h / 1.3f);

    const auto available = juce::jmax (0, area.getWidth() - 20);
    auto row = juce::Rectangle<int> (area.getX() + 10, area.getY() + 1, available, juce::jmax (0, (int) h));
    // Taken off the row even without icon or tick, so that the captions of plain and ticked items
    // line up. At h = 24 the column is 18 pixels wide, and an icon adds a further 9 pixel space.
    const auto column = row.removeFromLeft (juce::jmin (available, juce::roundToInt (h / 1.3f))).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, column, juce::RectanglePlacement::centred, colour.getFloatAlpha());
        row.removeFromLeft (juce::jmin (row.getWidth(), juce::roundToInt (h / 2.6f)));
    }
    else if (isTicked)
    {
        auto tick = getTickShape (1.0f);
        // A fifth is trimmed from each side, then the tick is scaled to fit with its proportions
        // kept.
        const auto tickArea = column.reduced (column.getWidth() / 5.0f, 0.0f);
        tick.applyTransform (tick.getTransformToScaleToFit (tickArea, true));
        g.setColour (palette::valueText.withMultipliedAlpha (isActive ? 1.0f : 0.45f));
        g.fillPath (tick);
    }

    g.setColour (colour);
    if (hasSubMenu)
    {
        // Removed before the text area is formed, so neither caption nor shortcut runs under the
        // arrow.
        const auto arrowSpace =
            row.removeFromRight (juce::jmin (row.getWidth(), juce::roundToInt (h / 2.0f)));
        // Steps back half the arrow's width of 0.15 h, as drawSubmenuArrow expects the left edge.
        drawSubmenuArrow (g, (float) arrowSpace.getCentreX() - 0.075f * h, (float) area.getY(), h);
    }

    const auto textArea = row.withTrimmedRight (3);
    g.setFont (font);
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut uses three quarters of the caption's height, after any shrinking above.
        g.setFont (font.withHeight (font.getHeight() * 0.75f));
        g.setColour (palette::faint.withMultipliedAlpha (isActive ? 1.0f : 0.45f));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void CorvaneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto panel = box (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f);
    fillRaisedPanel (g, panel, 8.0f, 0.6f);
    g.setColour (palette::text);
    g.setFont (juce::Font (14.56f));
    // At most two lines are used. A 100 by 30 tooltip leaves 82 by 20 pixels for them.
    g.drawFittedText (text, panel.reduced (8.0f, 4.0f).toNearestInt(), juce::Justification::centred, 2);
}

void CorvaneLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g,
                                                   const juce::Path& path, juce::Image&)
{
    g.setColour (palette::surface);
    // The framework's path already includes the arrow, so one fill and one stroke cover the whole
    // shape.
    g.fillPath (path);
    g.setColour (palette::edgeDark.withAlpha (0.7f));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace mirelo
