/*
 * Paints the synth's buttons, toggles, combo boxes, sliders and knobs. Colours are looked up by
 * token name during each paint through faceToken, which picks the theme at that moment, so a theme
 * change shows on the next repaint. Controls pass their settings as component properties: "scale"
 * turns design units into pixels, while "pill", "narrow" and "domeRatio" choose variants. A
 * property must therefore be set on the control before it is painted, and a missing one falls back
 * to a default. The focus ring goes on last, above the control's own drawing.
 */
#include "instruments/qsynth/editor/SynthLook.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/Tokens.h"
#include "instruments/qsynth/editor/SynthEditor.h"
#include "plugin/drawing/FacePainters.h"

#include <cmath>

namespace corvane::synth
{
namespace
{
float smallRadius()
{
    return tokens::metric ("--r-sm", {}, kit::themeIsDorvik() ? 1 : 0);
}

juce::Colour accent()
{
    return faceToken ("--teal-light");
}

juce::Colour muted()
{
    return faceToken ("--muted");
}

// The outline is inset by 1 pixel because a stroke is centred on its path: at width 2 its outer
// edge meets the bounds instead of being clipped. The size is held at zero or more for controls
// smaller than 2 pixels.
void strokeFocus (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float width)
{
    g.setColour (accent());
    g.drawRoundedRectangle (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                            std::max (bounds.getWidth() - 2.0f, 0.0f),
                            std::max (bounds.getHeight() - 2.0f, 0.0f), corner, width);
}

/** An arc about the centre, angles in radians clockwise from twelve o'clock. */
void strokeKnobArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to,
                    float width, juce::Colour colour)
{
    juce::Path arc;
    // The final true starts a new sub-path at the arc's first point; without it a line would be
    // drawn to the arc from the origin.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc,
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Pixels per design unit for this control, or 1 when the property was never set.
float controlScale (const juce::Component& control)
{
    const auto& value = control.getProperties()["scale"];
    return value.isVoid() ? 1.0f : (float) (double) value;
}

// Passing true also counts a focused child, such as the text box inside a slider.
bool showsFocus (const juce::Component& component)
{
    return component.hasKeyboardFocus (true);
}

juce::Colour faceToken (const char* name)
{
    return tokens::colour (name, kit::themeIsDorvik() ? 1 : 0);
}

// A token value of exactly zero ARGB counts as unset and gives way to the text colour.
juce::Colour displayInk()
{
    const auto ink = faceToken ("--plugin-display-ink");
    return ink.getARGB() == 0 ? faceToken ("--text") : ink;
}

// Takes the height in pixels but returns design units, so the caller multiplies the result by
// scale. At scale 0.5 the limit is 24 pixels: a height of 20 is compact, and its left inset of 16
// becomes 8 pixels.
SelectorInsets selectorInsets (float height, float scale)
{
    const bool compact = height < 48.0f * scale;
    return compact ? SelectorInsets { 16.0f, 30.0f, 18.0f } : SelectorInsets { 20.0f, 44.0f, 24.0f };
}

void SynthLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool,
                                      bool)
{
    // Buttons are invisible hit areas over the painted face; only the keyboard focus shows.
    if (showsFocus (button))
        strokeFocus (g, button.getLocalBounds().toFloat(), smallRadius(), 2.0f);
}

void SynthLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();
    if ((bool) button.getProperties()["pill"])
    {
        const auto h = bounds.getHeight();
        g.setColour (on ? accent() : muted().withMultipliedAlpha (0.45f));
        g.fillRoundedRectangle (bounds, h / 2.0f);
        // The thumb keeps a 14:24 ratio to the height, with equal margins. A 44 by 24 pill gets a
        // thumb of 14 and a margin of 5, so x is 5 when off and 25 when on.
        const auto d = h * 14.0f / 24.0f;
        const auto m = (h - d) / 2.0f;
        const auto x = on ? bounds.getRight() - m - d : bounds.getX() + m;
        g.setColour (on ? faceToken ("--plugin-display-ink") : faceToken ("--surface"));
        g.fillEllipse (x, bounds.getY() + m, d, d);
        if (showsFocus (button))
            strokeFocus (g, bounds, h / 2.0f, 2.0f);
        return;
    }
    drawPowerGlyph (g, bounds, on ? accent() : muted(), controlScale (button));
    if (showsFocus (button))
        strokeFocus (g, bounds, 4.0f, 2.0f);
}

void SynthLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                              juce::ComboBox& box)
{
    const auto c = controlScale (box);
    const auto w = (float) width, h = (float) height;
    g.setColour (faceToken ("--surface"));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, smallRadius() * c);
    for (const auto& shadow : tokens::shadows ("--inset", {}, kit::themeIsDorvik() ? 1 : 0))
    {
        // An inner shade along the top edge.
        g.setColour (shadow.colour);
        // The shade is at least one pixel high, so it does not vanish at small scales.
        g.fillRect (0.0f, 0.0f, w, std::max (std::abs (shadow.y) * c, 1.0f));
    }
    const auto insets = selectorInsets (h, c);
    const auto left = insets.left * c;
    // The reserve keeps the text clear of the chevron. At scale 1, a box 200 wide and 40 high
    // leaves 200 - 16 - 30 = 154 for text.
    const auto textWidth = std::max (std::max (w - left, 0.0f) - insets.reserve * c, 0.0f);
    const auto textColour = box.isEnabled() ? faceToken ("--text") : muted();
    // The placeholder needs both no selected id and no text, so text set without a matching item
    // is still shown.
    const auto shown = box.getSelectedId() == 0 && box.getText().isEmpty() ? box.getTextWhenNothingSelected()
                                                                           : box.getText();
    perk::drawLabel (g, shown, { left, 0.0f, textWidth, h }, 16.5f * c, juce::Justification::centredLeft,
                     false, textColour.getARGB());
    perk::drawChevron (g, { w - insets.chevron * c, h / 2.0f }, 9.0f * c, 0, faceToken ("--text").getARGB(),
                       2.0f * c);
    if (showsFocus (box))
    {
        g.setColour (accent());
        g.drawRoundedRectangle (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f),
                                smallRadius() * c, 2.0f * c);
    }
}

// With no area the label paints nothing; otherwise the text would appear twice.
void SynthLook::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // The selector draws its own text.
    label.setBounds (0, 0, 0, 0);
}

void SynthLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                  float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto c = controlScale (slider);
    // The track is inset by the thumb's radius at both ends, which keeps the thumb inside the
    // slider at its extremes.
    const auto left = (float) x + 10.0f * c;
    const auto tw = (float) width - 20.0f * c;
    const auto cy = (float) y + (float) height / 2.0f;
    g.setColour (muted().withMultipliedAlpha (0.45f));
    g.fillRoundedRectangle (left, cy - 3.0f * c, tw, 6.0f * c, 3.0f * c);
    // Clamps the pixel position to the track. With x 0, width 220 and scale 1 the track runs from
    // 10 to 210, so a position of 215 gives 210. A track without width puts the thumb at its left
    // end.
    const auto t = (tw > 0.0f ? juce::jlimit (0.0f, 1.0f, (position - left) / tw) : 0.0f) * tw + left;
    g.setColour (accent());
    g.fillRoundedRectangle (std::min (t, left), cy - 3.0f * c, std::max (t - left, 0.0f), 6.0f * c, 3.0f * c);
    g.fillEllipse (t - 10.0f * c, cy - 10.0f * c, 20.0f * c, 20.0f * c);
    if (showsFocus (slider))
        g.drawEllipse (t - 13.0f * c, cy - 13.0f * c, 26.0f * c, 26.0f * c, 2.0f * c);
}

void SynthLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float p, float,
                                  float, juce::Slider& knob)
{
    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f);
    const auto m = (float) std::min (width, height);
    const auto c = controlScale (knob);
    const auto& ratio = knob.getProperties()["domeRatio"];
    // Dome diameter as a share of the shorter side. For a side of 100 the defaults give a dome
    // radius of 38.5 and a 13 thick arc from 36.5 to 49.5, so the arc must be painted first for
    // the dome to cover its inner edge.
    const auto l = (ratio.isVoid() ? 0.77f : (float) (double) ratio) * m;
    const auto r = 0.43f * m;
    const auto t = ((bool) knob.getProperties()["narrow"] ? 0.09f : 0.13f) * m;
    // The knob angles are the application's in every theme.
    const auto degrees = juce::MathConstants<float>::pi / 180.0f;
    // The angles come from tokens, not from the slider's rotary parameters, which are ignored
    // here.
    const auto a0 = tokens::metric ("--knob-start-angle", {}, 0) * degrees;
    const auto aw = tokens::metric ("--knob-sweep-angle", {}, 0) * degrees;
    strokeKnobArc (g, centre, r, a0, a0 + aw, t, faceToken ("--value-arc-track"));
    // The small minimum keeps the arc from having zero length, so its round caps still mark the
    // start at value 0.
    const auto q = p < 0.0005f ? 0.0005f : std::min (p, 1.0f);
    strokeKnobArc (g, centre, r, a0, a0 + aw * q, t, knob.isEnabled() ? faceToken ("--value-arc") : muted());

    const auto left = centre.x - l / 2.0f, top = centre.y - l / 2.0f;
    // A radial gradient: the first point is the highlight, up and left of the centre, and the
    // distance to the second sets the radius.
    juce::ColourGradient dome (faceToken ("--knob-dark-high"), left + 0.35f * l, top + 0.22f * l,
                               faceToken ("--knob-dark-low"), centre.x + l / 2.0f, centre.y + l / 2.0f, true);
    dome.addColour (0.62, faceToken ("--knob-dark-mid"));
    g.setGradientFill (dome);
    g.fillEllipse (left, top, l, l);

    const auto line = tokens::metric ("--line", {}, kit::themeIsDorvik() ? 1 : 0) * c;
    g.setColour (faceToken ("--edge-control"));
    // Inset by half the line width so the rim stays within the dome.
    g.drawEllipse (left + line / 2.0f, top + line / 2.0f, l - line, l - line, line);

    const auto a = a0 + aw * p;
    g.setColour (faceToken ("--knob-dark-pointer"));
    // Angles run clockwise from twelve o'clock, hence sine for x and negated cosine for y. At
    // angle 0 and a dome of 100 the pointer runs from 12 to 40 above the centre.
    g.drawLine (centre.x + 0.12f * l * std::sin (a), centre.y - 0.12f * l * std::cos (a),
                centre.x + 0.4f * l * std::sin (a), centre.y - 0.4f * l * std::cos (a),
                std::max (0.07f * l, 1.5f * c));
    if (showsFocus (knob))
    {
        g.setColour (accent());
        g.drawEllipse (left - 3.0f * c, top - 3.0f * c, l + 6.0f * c, l + 6.0f * c, 2.0f * c);
    }
}
} // namespace corvane::synth
