/*
 * Draws linear sliders as a track with a round thumb and hands rotary ones to the soft knob
 * painter. The linear case first reduces either orientation to three points, start, end and thumb,
 * so that all painting after it is shared. Component properties choose the variants and are read
 * at each paint, where a missing one counts as false or 0. Changing a property does not itself
 * repaint the slider.
 */
#include "design/app/ControlProperties.h"
#include "design/app/CorvaneLookAndFeel.h"
#include "design/app/LookAndFeelSupport.h"
#include "design/app/SoftPainters.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
using namespace lookandfeel;

namespace
{
// Bar styles count as ordinary linear ones here and below, so they get the same track and thumb.
bool isHorizontalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar;
}

bool isVerticalStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
}

void strokeLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
{
    juce::Path line;
    line.startNewSubPath (from);
    line.lineTo (to);
    g.strokePath (line, roundStroke (width));
}
} // namespace

void CorvaneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPos, float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const bool horizontal = isHorizontalStyle (style);
    // Two-value, three-value and button styles are left to the framework.
    if (!horizontal && !isVerticalStyle (style))
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    const auto area = box ((float) x + 4.0f, (float) y + 4.0f, (float) width - 8.0f, (float) height - 8.0f);
    // The thumb's diameter, at most 20. A 200 by 24 slider has an area of 192 by 16, so d is 16.
    const auto d = juce::jmin (area.getWidth(), area.getHeight(), 20.0f);
    if (d < 2.0f)
        return;

    const auto alpha = enabledAlpha (slider);
    juce::Point<float> start, end, thumb;
    if (horizontal)
    {
        start = { area.getX() + d / 2.0f, area.getCentreY() };
        end = { area.getRight() - d / 2.0f, area.getCentreY() };
        // The track ends half a thumb inside the area, at 12 and 188 for that slider at x = 0, and
        // a position of 5 is held at 12. The inner maximum keeps the limits in order, as jlimit
        // requires.
        thumb = { juce::jlimit (start.x, juce::jmax (start.x, end.x), sliderPos), area.getCentreY() };
    }
    else
    {
        start = { area.getCentreX(), area.getBottom() - d / 2.0f };
        end = { area.getCentreX(), area.getY() + d / 2.0f };
        // Start is the bottom end and y grows downwards, so start.y is the upper limit here.
        thumb = { area.getCentreX(), juce::jlimit (juce::jmin (start.y, end.y), start.y, sliderPos) };
    }

    // Follows the thumb's size up to 5 pixels: 4.48 for d = 16.
    const auto stroke = juce::jmin (d * 0.28f, 5.0f);
    g.setColour (palette::field.withMultipliedAlpha (alpha));
    strokeLine (g, start, end, stroke);

    const bool blended = (bool) slider.getProperties()[properties::blend];
    const auto identity = identityColour (slider, slider.findColour (juce::Slider::trackColourId));
    if (blended)
    {
        // The gradient covers the whole track whatever the value is, so only the thumb shows the
        // position.
        g.setGradientFill (juce::ColourGradient (palette::sliderFill.withMultipliedAlpha (alpha), start,
                                                 palette::sliderFillAlt.withMultipliedAlpha (alpha), end,
                                                 false));
        strokeLine (g, start, end, stroke);
    }
    else
    {
        g.setColour (identity.withMultipliedAlpha (alpha));
        strokeLine (g, start, thumb, stroke);
    }

    const auto knob = juce::Rectangle<float> (d, d).withCentre (thumb);
    // Drawn before the thumb's ellipse, which must lie on top of it.
    soft::drawSoftRectOffset (g, knob, d / 2.0f, { 3.0f, 2.0f });
    // A vertical slider without an identity is not plain: its thumb takes the track colour that
    // identityColour fell back to.
    const bool plainThumb =
        blended || (horizontal && !slider.getProperties().contains (properties::identity));
    g.setColour ((plainThumb ? palette::thumb : identity).withMultipliedAlpha (alpha));
    g.fillEllipse (knob);
    // Sets 0.7 first and then applies the enabled factor; the other order would lose the dimming.
    g.setColour (palette::thumb.withAlpha (0.7f).withMultipliedAlpha (alpha));
    g.drawEllipse (knob.reduced (0.5f), 1.0f);
}

void CorvaneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float, float, juce::Slider& slider)
{
    // The knob always sweeps its own 270 degrees, whatever angles the slider was given.
    const auto& props = slider.getProperties();
    // The 4 pixel margin matches the linear sliders. Without an identity the knob takes the
    // slider's own rotary fill colour.
    soft::drawSoftKnob (g,
                        box ((float) x + 4.0f, (float) y + 4.0f, (float) width - 8.0f, (float) height - 8.0f),
                        sliderPosProportional, slider.isMouseButtonDown(), slider.isEnabled(),
                        (bool) props[properties::bipolar],
                        identityColour (slider, slider.findColour (juce::Slider::rotarySliderFillColourId)),
                        (int) props[properties::knobTone]);
}
} // namespace mirelo
