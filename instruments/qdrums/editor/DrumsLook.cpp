/*
 * Draws the drums editor's controls and looks up the design tokens that both this look and the
 * editor's own painting use. Each lookup asks for the current theme through tokenLayer and nothing
 * is cached, so the next repaint shows a theme change. The draw methods multiply their design
 * sizes by the control's scale, take per-control variations from its properties, and draw the
 * keyboard focus ring last so that it lies on top.
 */
#include "instruments/qdrums/editor/DrumsLook.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"
#include "instrument/faces/FacePrimitives.h"
#include "plugin/drawing/ParameterRoutines.h"

#include <algorithm>
#include <cmath>

namespace corvane::drums
{
namespace
{
tokens::Layer tokenLayer()
{
    return kit::themeIsDorvik() ? 1 : 0;
}

float scaleOf (const juce::Component& c)
{
    return (float) drawing::scaleOf (c);
}

float cornerRadius()
{
    // The same 0.68 share of the token that paintBrowser uses for its chosen category.
    return tokenMetric ("--r-sm") * 0.68f;
}

float domeRatioOf (const juce::Component& c)
{
    const auto& value = c.getProperties()["domeRatio"];
    // Editor::setUpKnob stores this property as a number. A missing or non-numeric value gives
    // 0.76; a plain cast would turn a missing one into 0 and the dome would vanish.
    return value.isDouble() || value.isInt() || value.isInt64() ? (float) value : 0.76f;
}

void focusRing (juce::Graphics& g, juce::Rectangle<float> area, float corner, float s)
{
    g.setColour (tokenColour ("--value-arc"));
    g.drawRoundedRectangle (area, corner, 1.5f * s);
}
} // namespace

juce::Colour tokenColour (std::string_view name)
{
    return tokens::colour (name, tokenLayer());
}

float tokenMetric (std::string_view name)
{
    return tokens::metric (name, tokens::MetricContext {}, tokenLayer());
}

// The drawn faces' active well is the same olive in every theme.
juce::Colour oliveSurface()
{
    return perk::activeWellColour();
}

juce::Colour oliveInk()
{
    // Fixed for every theme, like the olive it is drawn on.
    return juce::Colour (0xFFF4F0DFu);
}

void DrumsLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                      bool)
{
    // Hover and press states are ignored, so without focus a button draws nothing and the painted
    // face shows through.
    if (!button.hasKeyboardFocus (true))
        return;
    const float s = scaleOf (button);
    // The ring is inset so its stroke stays within the button, and std::max keeps a button
    // narrower than 2 pixels from giving a negative size.
    focusRing (g,
               { 1.0f, 1.0f, std::max (0.0f, (float) button.getWidth() - 2.0f),
                 std::max (0.0f, (float) button.getHeight() - 2.0f) },
               cornerRadius() * s, s);
}

void DrumsLook::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}

void DrumsLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& toggle, bool, bool)
{
    const float s = scaleOf (toggle);
    const auto bounds = toggle.getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool on = toggle.getToggleState();
    // A 30 by 16 switch, scaled, at the left edge and centred on the height.
    const juce::Rectangle<float> track (x, y + h / 2.0f - 8.0f * s, 30.0f * s, 16.0f * s);
    g.setColour (tokenColour (on ? "--value-arc" : "--surface"));
    g.fillRoundedRectangle (track, 8.0f * s);
    g.setColour (tokenColour ("--edge-control"));
    // The half-pixel inset puts the whole 1-pixel stroke inside the track.
    g.drawRoundedRectangle (track.getX() + 0.5f, track.getY() + 0.5f,
                            std::max (0.0f, track.getWidth() - 1.0f),
                            std::max (0.0f, track.getHeight() - 1.0f), 8.0f * s, 1.0f);
    g.setColour (tokenColour (on ? "--plugin-display-ink" : "--muted"));
    // The 10-wide dot spans 3 to 13 when off and 17 to 27 when on, so it keeps a margin of 3 from
    // either end of the track.
    g.fillEllipse (x + (on ? 17.0f : 3.0f) * s, y + h / 2.0f - 5.0f * s, 10.0f * s, 10.0f * s);
    // The text starts 8 units after the 30-wide switch and takes the width that is left.
    perk::drawLabel (g, toggle.getButtonText(), { x + 38.0f * s, y, std::max (0.0f, w - 38.0f * s), h },
                     11.3f * s, juce::Justification::centredLeft, false, tokenColour ("--text").getARGB());
    if (toggle.hasKeyboardFocus (true))
        focusRing (g, { x - 2.0f, y + h / 2.0f - 8.0f * s - 2.0f, 30.0f * s + 4.0f, 16.0f * s + 4.0f },
                   9.0f * s, s);
}

void DrumsLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                              juce::ComboBox& box)
{
    const float s = scaleOf (box);
    const float r = cornerRadius() * s;
    // Set by the editor on the kit selector; a box without the property gets the plain surface.
    const bool olive = (bool) box.getProperties().getWithDefault ("olive", false);
    const float w = (float) width, h = (float) height;
    g.setColour (olive ? oliveSurface() : tokenColour ("--surface"));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
    g.setColour (tokenColour ("--edge-control"));
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f), r, 1.0f);
    // An olive box keeps its ink when disabled; the other boxes turn muted.
    const auto textColour = olive ? oliveInk() : tokenColour (box.isEnabled() ? "--text" : "--muted");
    // Leaves 10 units on the left and 22 on the right for the chevron: at scale 1, a box 130 wide
    // has 98 for text.
    perk::drawLabel (g, box.getText(),
                     { 10.0f * s, 0.0f, std::max (0.0f, std::max (0.0f, w - 10.0f * s) - 22.0f * s), h },
                     12.3f * s, juce::Justification::centredLeft, false, textColour.getARGB());
    perk::drawChevron (g, { w - 12.0f * s, h / 2.0f }, 6.0f * s, 0,
                       (olive ? oliveInk() : tokenColour ("--text")).getARGB(), 1.4f * s);
    if (box.hasKeyboardFocus (true))
        focusRing (g, { 1.0f, 1.0f, std::max (0.0f, w - 2.0f), std::max (0.0f, h - 2.0f) }, r, s);
}

void DrumsLook::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // drawComboBox draws the text itself, so the box's own label is shrunk to nothing; otherwise
    // the text would appear twice.
    label.setBounds (0, 0, 0, 0);
}

int DrumsLook::getSliderThumbRadius (juce::Slider&)
{
    return 0;
}

// Ignores the start and end angles passed in and takes both from tokens, so the arc does not
// depend on each slider's rotary settings.
void DrumsLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                  float, float, juce::Slider& slider)
{
    const float s = scaleOf (slider);
    const float f = (float) std::min (width, height);
    const float cx = (float) x + (float) width / 2.0f, cy = (float) y + (float) height / 2.0f;
    // The ratio is relative to the shorter side: the output knob's 60/79 gives a dome of 60 on a
    // control of 79.
    const float d = domeRatioOf (slider) * f;
    const float a = cx - d / 2.0f, b = cy - d / 2.0f;
    constexpr float toRadians = 3.1415927f / 180.0f;
    const float start = tokenMetric ("--knob-start-angle") * toRadians;
    const float sweep = tokenMetric ("--knob-sweep-angle") * toRadians;

    perk::strokeArc (g, { cx, cy }, 0.43f * f, start, start + sweep, 0.11f * f,
                     tokenColour ("--value-arc-track"));
    // The lower limit keeps a sliver of arc at position 0. Only the arc is clamped; the pointer
    // below uses the position as it comes.
    perk::strokeArc (g, { cx, cy }, 0.43f * f, start, start + std::clamp (position, 0.0005f, 1.0f) * sweep,
                     0.11f * f, tokenColour (slider.isEnabled() ? "--value-arc-gold" : "--muted"));

    juce::ColourGradient dome (tokenColour ("--plugin-display-grid"), a + 0.35f * d, b + 0.22f * d,
                               tokenColour ("--plugin-display-well"), a + d, b + d, true);
    // The stop at 0.76 already has the end colour, so the shading finishes there and the rest of
    // the dome is flat.
    dome.addColour (0.76, tokenColour ("--plugin-display-well"));
    g.setGradientFill (dome);
    g.fillEllipse (a, b, d, d);

    g.setColour (tokenColour ("--edge-control"));
    // Inset by half the stroke width, so the rim stays inside the dome.
    g.drawEllipse (a + s / 2.0f, b + s / 2.0f, d - s, d - s, s);

    const float k = start + position * sweep;
    g.setColour (tokenColour ("--plugin-display-ink"));
    // Angle 0 points straight up and grows clockwise, hence sine for x and minus cosine for y. The
    // line runs from 0.1 to 0.4 of the diameter from the centre, and its width stays at 1.2 * s
    // until the dome is more than 20 * s across.
    g.drawLine (cx + 0.1f * d * std::sin (k), cy - 0.1f * d * std::cos (k), cx + 0.4f * d * std::sin (k),
                cy - 0.4f * d * std::cos (k), std::max (0.06f * d, 1.2f * s));

    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (tokenColour ("--value-arc"));
        g.drawEllipse (a - 2.0f * s, b - 2.0f * s, d + 4.0f * s, d + 4.0f * s, 1.5f * s);
    }
}
} // namespace corvane::drums
