/*
 * Paints toggles, combo boxes, rotary knobs and control wells from theme tokens, looked up again
 * at each paint, so a theme change shows at the next repaint. A combo box takes its bare form or a
 * well from paintControlWell, and the hover outline then goes on top of either.
 */
#include "instruments/choir/editor/ChoirLook.h"

#include "design/tokens/Theme.h"
#include "instrument/faces/FacePrimitives.h"
#include "plugin/drawing/ChoirKnob.h"

#include <algorithm>

namespace corvane::choir
{
namespace
{
float wellRadius()
{
    return perk::faceMetric ("--r-sm") * choirScale;
}

bool isLightTheme()
{
    // Theme index 0 is the light one; each other index counts as dark.
    return tokens::currentTheme() == 0;
}
} // namespace

juce::Colour activeWellFill()
{
    return juce::Colour (isLightTheme() ? 0xFFCEDDD4u : 0xFF1A334Bu);
}

void paintControlWell (juce::Graphics& g, juce::Rectangle<float> area, bool active, float radius)
{
    const auto r = radius < 0.0f ? wellRadius() : radius;
    g.setColour (active ? activeWellFill() : perk::faceColour ("--surface"));
    g.fillRoundedRectangle (area, r);
    g.setColour (perk::faceColour (active ? "--value-arc" : "--edge-control"));
    // The half-pixel inset keeps the 1 px stroke inside area, and the sizes stop at zero so that
    // an area under a pixel wide gives no negative width.
    g.drawRoundedRectangle ({ area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                              std::max (area.getHeight() - 1.0f, 0.0f) },
                            r, 1.0f);
}

void ChoirLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto colour = perk::faceColour (button.getToggleState() ? "--value-arc" : "--muted");
    perk::drawPowerGlyph (g, button.getLocalBounds().toFloat(), colour.getARGB(), 1.8f);
}

void ChoirLook::drawComboBox (juce::Graphics& g, int width, int height, bool down, int, int, int, int,
                              juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;
    if ((bool) box.getProperties().getWithDefault ("bare", false))
    {
        const auto text = perk::faceColour ("--text").getARGB();
        // The right 18 px are left to the chevron: in a box 100 wide the text runs from 2 to 82
        // and the chevron sits at 91.
        perk::drawLabel (g, box.getText(),
                         { 2.0f, 0.0f, std::max (std::max (w - 2.0f, 0.0f) - 18.0f, 0.0f), h }, 11.0f,
                         juce::Justification::centredLeft, false, text);
        perk::drawChevron (g, { w - 9.0f, h / 2.0f }, 5.0f, 0, text, 1.3f);
    }
    else
    {
        paintControlWell (g, { w, h }, false);
        perk::drawLabel (g, box.getText(), { 10.0f, 0.0f, std::max (w - 10.0f, 0.0f), h }, 12.3f,
                         juce::Justification::centred, false,
                         perk::faceColour (box.isEnabled() ? "--text" : "--muted").getARGB());
    }
    // Passing true counts the box's child components too, so the outline stays while the pointer
    // is over the label inside it.
    if (box.isMouseOver (true) || down || box.isMouseButtonDown (true))
    {
        g.setColour (perk::faceColour ("--value-arc"));
        g.drawRoundedRectangle ({ 1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f) },
                                perk::faceMetric ("--r-sm") * choirScale, 1.5f);
    }
}

void ChoirLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                  float, float, juce::Slider& slider)
{
    // The slider's start and end angles are unnamed here and do not reach the knob drawing.
    if (width <= 0 || height <= 0)
        return;
    drawRotaryKnob (g, juce::Rectangle<int> (x, y, width, height).toFloat(), position, slider);
}
} // namespace corvane::choir
