/*
 * Sets up a 0 to 100 rotary slider inside a component that sizes it from design tokens, and draws
 * the value arc and label colour as free functions for whoever paints the face. Tokens are looked
 * up on each call with the current theme, so arcs follow a theme change at the next paint, while
 * slider bounds and cursor change only when resized() or enablementChanged() runs. The knob paints
 * nothing itself: a value change just asks for a repaint.
 */
#include "instrument/controls/KitKnob.h"

#include "design/kit/StyleContext.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
namespace
{
const tokens::MetricContext designUnits { 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };

float tokenMetric (std::string_view name)
{
    return tokens::metric (name, designUnits, themeIsDorvik() ? 1 : 0);
}

int roundedMetric (std::string_view name)
{
    return (int) std::lround (tokenMetric (name));
}

/** A no-entry sign: white under black so it reads on any face. */
juce::MouseCursor disabledCursor()
{
    // The same shape is drawn 4 wide in white and then 2 wide in black, which leaves a white edge
    // of 1 on both sides of the line. The hotspot 16, 16 is the centre of the image.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    const auto draw = [&g] (juce::Colour colour, float width)
    {
        g.setColour (colour);
        g.drawEllipse (5.0f, 5.0f, 22.0f, 22.0f, width);
        g.drawLine (8.0f, 8.0f, 24.0f, 24.0f, width);
    };
    draw (tokens::colour ("--white", themeIsDorvik() ? 1 : 0), 4.0f);
    draw (tokens::colour ("--black", themeIsDorvik() ? 1 : 0), 2.0f);
    return juce::MouseCursor (image, 16, 16);
}
} // namespace

Knob::Knob (const juce::String& labelText, const juce::String& id, bool withLabel, bool isBipolar)
    : label (labelText)
    , showLabel (withLabel)
    , bipolar (isBipolar)
{
    setComponentID (id);
    setTitle (label);
    slider.setComponentID (id + ".control");
    slider.setName (label);
    slider.setTitle (label);
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setRange (0.0, 100.0, 0.01);
    // From 225 to 495 degrees clockwise from the top, a sweep of 270; the last argument stops the
    // drag at the ends instead of wrapping round.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f,
                                juce::MathConstants<float>::pi * 2.75f, true);
    slider.setWantsKeyboardFocus (true);
    slider.setPaintingIsUnclipped (true);
    slider.setDoubleClickReturnValue (true, 50.0);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);
    updateCursor();
}

Knob::~Knob() = default;

void Knob::attach (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    auto* parameter = state.getParameter (parameterId);
    jassert (parameter != nullptr);
    // The old binding goes first, so two attachments never drive the slider at once. If the
    // parameter is missing, the knob ends up unbound and isAttached() is false.
    attachment.reset();
    if (parameter == nullptr)
        return;
    attachment.reset (new PolledSliderAttachment (*parameter, slider, state.undoManager));
    // The attachment returns to the parameter's default; the kit knob always returns to 50.
    slider.setDoubleClickReturnValue (true, 50.0);
}

void Knob::resized()
{
    const int size = knobSize > 0.0f ? (int) std::lround (knobSize) : roundedMetric ("--control-knob-size");
    const int ring = roundedMetric ("--control-ring-size");
    const int body = roundedMetric ("--control-knob-size");
    // The vertical offset uses the token sizes even when knobSize is set. With a ring of 60 and a
    // body of 44, say, the top is 8 + 27 = 35 for a slider of any size.
    slider.setBounds ((getWidth() - size) / 2, (ring - body) / 2 + 27, size, size);
    updateCursor();
}

void Knob::enablementChanged()
{
    updateCursor();
}

void Knob::updateCursor()
{
    // A component counts as enabled only if its parents are, so disabling the knob shows here
    // through the slider. The cursor goes on both, as the knob is also hit outside the slider's
    // bounds.
    const auto shown =
        slider.isEnabled() ? juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor) : disabledCursor();
    slider.setMouseCursor (shown);
    setMouseCursor (shown);
}

void drawValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float value, bool active,
                   bool bipolar, std::optional<juce::Colour> colourOverride)
{
    drawValueArcInContext (g, centre, radius, value, active, bipolar, colourOverride, false);
}

void drawValueArcInContext (juce::Graphics& g, juce::Point<float> centre, float radius, float value,
                            bool active, bool bipolar, std::optional<juce::Colour> colourOverride,
                            bool applicationColours)
{
    const auto start = juce::degreesToRadians (tokenMetric ("--knob-start-angle"));
    const auto sweep = juce::degreesToRadians (tokenMetric ("--knob-sweep-angle"));
    // With a sweep of 270 degrees, a value of 0.75 reaches 202.5 past the start. A bipolar arc
    // begins at 135 and so covers 67.5; below 0.5 it runs backwards from the middle.
    const auto from = bipolar ? start + sweep / 2.0f : start;
    auto to = start + sweep * juce::jlimit (0.0f, 1.0f, value);
    // At zero, or at the middle when bipolar, the arc would have no length. This sliver lets the
    // rounded caps still show a dot.
    if (std::abs (to - from) < 0.001f)
        to = from + 0.001f;

    juce::Colour colour;
    // The override wins over everything, including the active state; next comes the application
    // layer, which ignores the theme, and last the theme's own tokens.
    if (colourOverride.has_value())
        colour = *colourOverride;
    else if (applicationColours)
        colour = tokens::colour (active ? "--teal-light" : "--muted", 0);
    else
    {
        const bool dark = !themeIsDorvik();
        colour =
            tokens::colour (active ? (dark ? "--teal-light" : "--teal-bright") : "--muted", dark ? 0 : 1);
    }

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (tokenMetric ("--s2"), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}

juce::Colour labelTextColour (bool applicationContext)
{
    // The condition covers both tests: layer 1 is used only outside the application context with
    // themeIsDorvik() true, and layer 0 otherwise.
    return tokens::colour ("--text", !applicationContext && themeIsDorvik() ? 1 : 0);
}
} // namespace corvane::kit
