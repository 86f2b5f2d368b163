/*
 * Paints the pills, switches, icons and readouts of the EQ editor's controls. The combo box and
 * toggle overrides read the control's state, then pass plain boxes and flags to free painters that
 * can also be called directly. Icons are built from fractions of a box into one path and stroked
 * once, so they scale with their box. Colours and corner sizes are looked up at each paint and
 * nothing is cached here, so a theme change shows at the next repaint.
 */
#include "effects/eq/editor/EqLook.h"

#include "design/kit/KitColours.h"
#include "design/tokens/Theme.h"
#include "instrument/faces/FacePrimitives.h"
#include "plugin/drawing/FacePainters.h"

namespace corvane::eq
{
namespace
{
using perk::faceColour;

// Moves each edge in by half a unit, so a stroke of width 1, which is centred on its path, stays
// inside the box. A 20 by 10 box at the origin becomes 19 by 9 at (0.5, 0.5). Sizes stop at 0 for
// boxes thinner than 1.
juce::Rectangle<float> insetHalf (juce::Rectangle<float> box)
{
    return { box.getX() + 0.5f, box.getY() + 0.5f, std::max (box.getWidth() - 1.0f, 0.0f),
             std::max (box.getHeight() - 1.0f, 0.0f) };
}

void outline (juce::Graphics& g, juce::Rectangle<float> box, float corner, juce::Colour colour,
              float thickness = 1.0f)
{
    g.setColour (colour);
    g.drawRoundedRectangle (box, corner, thickness);
}

// The stroke stays 1.3 wide whatever the box size, so a path running to fraction 0 or 1 overhangs
// its box by up to 0.65.
void strokeGlyph (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    g.setColour (colour);
    g.strokePath (path,
                  juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

/** Builds a path from fractions of a box. */
struct BoxPath
{
    juce::Rectangle<float> box;
    juce::Path path;

    // Fractions run right and down, without clamping. In a 40 by 20 box at (10, 20), at (0.25,
    // 0.75) is (20, 35).
    juce::Point<float> at (float a, float b) const
    {
        return { box.getX() + a * box.getWidth(), box.getY() + b * box.getHeight() };
    }
    BoxPath& start (float a, float b)
    {
        path.startNewSubPath (at (a, b));
        return *this;
    }
    BoxPath& line (float a, float b)
    {
        path.lineTo (at (a, b));
        return *this;
    }
    BoxPath& cubic (float a1, float b1, float a2, float b2, float a3, float b3)
    {
        path.cubicTo (at (a1, b1), at (a2, b2), at (a3, b3));
        return *this;
    }
    // a and b give the top left corner, not the centre: (0.1, 0.1, 0.8, 0.8) is centred in the
    // box.
    BoxPath& ellipse (float a, float b, float w, float h)
    {
        const auto corner = at (a, b);
        path.addEllipse (corner.x, corner.y, w * box.getWidth(), h * box.getHeight());
        return *this;
    }
    BoxPath& segment (float a1, float b1, float a2, float b2) { return start (a1, b1).line (a2, b2); }
};
} // namespace

EqLook::EqLook()
    : PerkLook (0.7)
{
}

float cornerRadius()
{
    return perk::faceMetric ("--r-sm") * perk::designScale;
}

void paintSelectedBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto corner = cornerRadius();
    // Theme 0 is the light one. Its fill is already the accent colour, so an accent outline would
    // not show.
    if (tokens::currentTheme() == 0)
    {
        g.setColour (kit::accentInk());
        g.fillRoundedRectangle (box, corner);
        return;
    }
    g.setColour (faceColour ("--selected-strong-bg"));
    g.fillRoundedRectangle (box, corner);
    outline (g, insetHalf (box), corner, kit::accentInk());
}

void EqLook::paintPill (juce::Graphics& g, juce::Rectangle<float> box, bool on)
{
    if (on)
    {
        paintSelectedBox (g, box);
        return;
    }
    const auto corner = cornerRadius();
    g.setColour (faceColour ("--surface"));
    g.fillRoundedRectangle (box, corner);
    outline (g, insetHalf (box), corner, faceColour ("--edge-control"));
}

void drawSwitch (juce::Graphics& g, juce::Rectangle<float> box, bool on)
{
    const auto h = box.getHeight();
    g.setColour (faceColour (on ? "--value-arc" : "--surface"));
    g.fillRoundedRectangle (box, h / 2.0f);
    outline (g, insetHalf (box), h / 2.0f, faceColour ("--edge-control"));
    // The disc keeps 2.5 clear above, below and at its near end. In a 40 by 20 switch it is 15
    // wide and starts at x 2.5 when off, 22.5 when on. A height under 5 gives a disc of size 0.
    const auto disc = std::max (h - 5.0f, 0.0f);
    const auto x = on ? box.getRight() - disc - 2.5f : box.getX() + 2.5f;
    g.setColour (faceColour (on ? "--plugin-display-ink" : "--muted"));
    g.fillEllipse (x, box.getY() + 2.5f, disc, disc);
}

// Each icon is one unbroken line from the left edge to the right, smaller fractions being higher
// up. Type 1 ends higher than it starts, 2 ends lower, 3 falls away on the right, 4 on the left, 5
// dips to 0.95 in the middle and the default peaks at 0.1.
void drawTypeIcon (juce::Graphics& g, int type, juce::Rectangle<float> box, juce::Colour colour)
{
    BoxPath p { box, {} };
    switch (type)
    {
        case 1:
            p.start (0, 0.75f)
                .line (0.25f, 0.75f)
                .cubic (0.5f, 0.75f, 0.5f, 0.2f, 0.75f, 0.2f)
                .line (1, 0.2f);
            break;
        case 2:
            p.start (0, 0.2f)
                .line (0.25f, 0.2f)
                .cubic (0.5f, 0.2f, 0.5f, 0.75f, 0.75f, 0.75f)
                .line (1, 0.75f);
            break;
        case 3:
            p.start (0, 0.2f).line (0.55f, 0.2f).cubic (0.75f, 0.2f, 0.8f, 0.5f, 1, 0.9f);
            break;
        case 4:
            p.start (0, 0.9f).cubic (0.2f, 0.5f, 0.25f, 0.2f, 0.45f, 0.2f).line (1, 0.2f);
            break;
        case 5:
            p.start (0, 0.3f)
                .line (0.35f, 0.3f)
                .cubic (0.45f, 0.3f, 0.45f, 0.95f, 0.5f, 0.95f)
                .cubic (0.55f, 0.95f, 0.55f, 0.3f, 0.65f, 0.3f)
                .line (1, 0.3f);
            break;
        default:
            p.start (0, 0.8f)
                .line (0.25f, 0.8f)
                .cubic (0.4f, 0.8f, 0.4f, 0.1f, 0.5f, 0.1f)
                .cubic (0.6f, 0.1f, 0.6f, 0.8f, 0.75f, 0.8f)
                .line (1, 0.8f);
            break;
    }
    strokeGlyph (g, p.path, colour);
}

void paintCategoryGlyph (juce::Graphics& g, int index, juce::Rectangle<float> box, juce::Colour colour)
{
    BoxPath p { box, {} };
    switch (index)
    {
        case 0:
        case 5:
            // The control points at -0.1 and 1.1 lie outside the box, but the curve only leans
            // towards them: it peaks near 0.12 and bottoms near 0.88.
            p.start (0, 0.5f)
                .cubic (0.2f, -0.1f, 0.35f, 0.1f, 0.5f, 0.5f)
                .cubic (0.65f, 0.9f, 0.8f, 1.1f, 1, 0.5f);
            break;
        case 1:
            p.ellipse (0.1f, 0.1f, 0.8f, 0.8f)
                .segment (0.5f, 0.5f, 0.5f, 0.2f)
                .segment (0.5f, 0.5f, 0.7f, 0.6f);
            break;
        case 2:
            for (const float x : { 0.1f, 0.37f, 0.64f, 0.91f })
                p.segment (x, 0.15f, x, 0.9f);
            break;
        case 3:
            p.ellipse (0.1f, 0.1f, 0.8f, 0.8f)
                .segment (0.5f, 0.25f, 0.5f, 0.75f)
                .segment (0.25f, 0.5f, 0.75f, 0.5f);
            break;
        case 4:
            p.ellipse (0.35f, 0.05f, 0.3f, 0.3f)
                .segment (0.5f, 0.35f, 0.5f, 0.75f)
                .segment (0.25f, 0.95f, 0.75f, 0.95f)
                .segment (0.35f, 0.55f, 0.65f, 0.55f);
            break;
        case 6:
            p.ellipse (0, 0.15f, 0.55f, 0.7f).ellipse (0.45f, 0.15f, 0.55f, 0.7f);
            break;
        default:
            p.ellipse (0.3f, 0.05f, 0.4f, 0.4f)
                .segment (0.5f, 0.45f, 0.5f, 0.8f)
                .segment (0.2f, 0.95f, 0.8f, 0.95f);
            break;
    }
    strokeGlyph (g, p.path, colour);
}

// Decimals of 0 or less take the "%g" branch, where 1234567 gives "1.23457e+06". The other call
// needs its perk::PerkLook qualifier, since the bare name would find this function and recurse
// without end.
juce::String formatValue (double value, int decimals)
{
    // The stream's default: six significant digits, no trailing zeros.
    return decimals > 0 ? perk::PerkLook::formatValue (value, decimals)
                        : juce::String::formatted ("%g", value);
}

juce::String frequencyReadout (double hz)
{
    return hz < 1000.0 ? juce::String (juce::roundToInt (hz)) + " Hz" : formatValue (hz / 1000.0, 1) + " kHz";
}

void EqLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                           juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    paintPill (g, { w, h }, false);
    // The text starts 10 in and stops 22 short of the right edge, clear of the chevron: a 100 wide
    // box leaves 68. Below a width of 32 nothing is left and the result is 0.
    const auto textWidth = std::max (std::max (w - 10.0f, 0.0f) - 22.0f, 0.0f);
    perk::drawLabel (g, box.getText(), { 10.0f, 0.0f, textWidth, h }, 12.3f, juce::Justification::centredLeft,
                     false, faceColour (box.isEnabled() ? "--text" : "--muted").getARGB());
    perk::drawChevron (g, { w - 12.0f, h / 2.0f }, 6.0f, 0, faceColour ("--text").getARGB(), 1.3f);
    // Passing true also counts focus held by a child, such as the box's label. Inset by 1 with a
    // stroke of 1.5, the ring stays 0.25 inside the edge.
    if (box.hasKeyboardFocus (true))
        outline (g, { 1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f) }, cornerRadius(),
                 faceColour ("--value-arc"), 1.5f);
}

void EqLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool focused = button.hasKeyboardFocus (true);
    // A button without the property reads as false and gets the power glyph.
    if ((bool) button.getProperties().getWithDefault ("pill", false))
    {
        drawSwitch (g, bounds, button.getToggleState());
        if (focused)
            outline (g, bounds.expanded (1.0f), bounds.getHeight() / 2.0f, faceColour ("--value-arc"), 1.5f);
        return;
    }
    perk::drawPowerGlyph (
        g, bounds, faceColour (button.getToggleState() ? "--value-arc-gold" : "--muted").getARGB(), 1.4f);
    if (focused)
        outline (g, bounds.reduced (1.0f), 3.0f, faceColour ("--value-arc"), 1.5f);
}
} // namespace corvane::eq
