/*
 * Draws the Meter's buttons, combo boxes and toggles straight from component properties and state,
 * keeping nothing between paints. The properties "scale", "gear", "centred" and "legend" choose
 * size and variant, so whoever creates a control steers its look by setting them; a missing one
 * reads as false, or as a scale of 1. JUCE calls the background and the text of a button
 * separately, background first, while a combo box is painted in one go with its pill, text and
 * arrow. Keyboard focus is drawn last, over the control.
 */
#include "effects/meter/editor/MeterLook.h"

#include "design/kit/StyleContext.h"
#include "effects/eq/editor/EqLook.h"
#include "plugin/drawing/FacePainters.h"

namespace corvane::meter
{
namespace
{
using perk::faceColour;

float cornerRadius (float scale)
{
    return perk::designScale * scale * perk::faceMetric ("--r-sm");
}

// A stroke lies half on each side of its path, so a width of 1.5 reaches 0.75 outwards. The inset
// of 1 keeps the ring inside the bounds for widths up to 2.
void focusRing (juce::Graphics& g, juce::Rectangle<float> bounds, float width, float radius)
{
    g.setColour (faceColour ("--value-arc"));
    g.drawRoundedRectangle (bounds.reduced (1.0f), radius, width);
}

void strokeRound (juce::Graphics& g, const juce::Path& path, float width)
{
    g.strokePath (path,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

float controlScale (const juce::Component& control)
{
    const auto& scale = control.getProperties()["scale"];
    return scale.isVoid() ? 1.0f : (float) (double) scale;
}

void MeterLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                      bool down)
{
    auto bounds = button.getLocalBounds().toFloat();
    // The pressed pill shrinks by one pixel on each side, and the focus ring follows it because it
    // uses the same bounds.
    if (down)
        bounds = bounds.reduced (1.0f);
    eq::EqLook::paintPill (g, bounds, false);
    if (button.hasKeyboardFocus (true))
        focusRing (g, bounds, 1.5f, cornerRadius (1.0f));
}

void MeterLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto s = controlScale (button);
    const auto bounds = button.getLocalBounds().toFloat();
    if (!(bool) button.getProperties()["gear"])
    {
        perk::drawLabel (g, button.getButtonText(), bounds, 11.6f * s, juce::Justification::centred, false,
                         0);
        return;
    }
    const auto c = bounds.getCentre();
    g.setColour (faceColour ("--text"));
    g.drawEllipse (juce::Rectangle<float> (10.0f * s, 10.0f * s).withCentre (c), 1.5f * s);
    // The angle runs clockwise from the top in steps of 45 degrees. Spokes start at 7 from the
    // centre, clear of the ring, whose outer edge is at 5 + 0.75.
    juce::Path spokes;
    for (int i = 0; i < 8; ++i)
    {
        const auto angle = juce::MathConstants<float>::pi / 4.0f * (float) i;
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        spokes.startNewSubPath (c + direction * 7.0f * s);
        spokes.lineTo (c + direction * 9.0f * s);
    }
    strokeRound (g, spokes, 1.6f * s);
}

void MeterLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                              juce::ComboBox& box)
{
    const auto s = controlScale (box);
    const auto w = (float) width, h = (float) height;
    eq::EqLook::paintPill (g, { w, h }, false);
    const bool centred = (bool) box.getProperties()["centred"];
    // Both variants end 18 units before the right edge, 3 short of the arrow that starts at 15, so
    // centred text is centred in what the arrow leaves free. The maximum keeps a very narrow box
    // from giving a negative width.
    const auto area = centred ? juce::Rectangle<float> (0.0f, 0.0f, std::max (0.0f, w - 18.0f * s), h)
                              : juce::Rectangle<float> (6.0f * s, 0.0f, std::max (0.0f, w - 24.0f * s), h);
    perk::drawLabel (g, box.getText(), area, 11.6f * s,
                     centred ? juce::Justification::centred : juce::Justification::centredLeft, false, 0);
    juce::Path chevron;
    chevron.startNewSubPath (w - 15.0f * s, h / 2.0f - 1.5f * s);
    chevron.lineTo (w - 12.0f * s, h / 2.0f + 1.5f * s);
    chevron.lineTo (w - 9.0f * s, h / 2.0f - 1.5f * s);
    g.setColour (faceColour ("--text"));
    strokeRound (g, chevron, 1.3f * s);
    if (box.hasKeyboardFocus (true))
        focusRing (g, { w, h }, 1.5f * s, cornerRadius (s));
}

void MeterLook::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    label.setBounds ({});
}

void MeterLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool focused = button.hasKeyboardFocus (true);
    if ((bool) button.getProperties()["legend"])
    {
        if (focused)
            focusRing (g, bounds, 1.0f, 3.0f);
        return;
    }
    const auto inner = bounds.reduced (2.0f);
    const auto r = 0.34f * std::min (inner.getWidth(), inner.getHeight());
    const auto c = inner.getCentre();
    juce::Path symbol;
    // The arc runs clockwise from 0.62 to 2π − 0.62 radians, leaving a gap of 1.24 at the top for
    // the upright line.
    symbol.addCentredArc (c.x, c.y + 0.12f * r, r, r, 0.0f, 0.62f, 5.6631856f, true);
    symbol.startNewSubPath (c.x, c.y - 1.25f * r);
    symbol.lineTo (c.x, c.y + 0.15f * r);
    // Toggled on is the muted state and toggled off the accented one.
    g.setColour (faceColour (button.getToggleState() ? "--muted" : "--value-arc"));
    strokeRound (g, symbol, 2.2f);
    if (focused)
    {
        g.setColour (faceColour ("--value-arc"));
        g.drawEllipse (bounds, 1.5f);
    }
}
} // namespace corvane::meter
