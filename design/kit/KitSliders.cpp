/*
 * Paints the look and feel's combo boxes, linear sliders and rotary knobs from design tokens. Each
 * control is drawn back to front, because later fills cover earlier ones: shadows and bodies
 * first, then outlines or the pointer, and the keyboard focus ring last. drawRotarySlider works
 * out a centred square and hands it to paintKnob for the body before it adds the pointer. The
 * style's layer selects many of the colours and also decides which material is drawn.
 */
#include "design/kit/LookAndFeel.h"

#include "design/kit/KitColours.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/Shadows.h"
#include "design/tokens/TokenLookup.h"

#include <cmath>

namespace corvane::kit
{
namespace
{
float metric (std::string_view name, tokens::Layer layer = 0)
{
    return tokens::metric (name, {}, layer);
}
} // namespace

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // The half-pixel inset lets a one-pixel line along this rectangle's edge cover whole pixels
    // and stay within the component.
    paintControlSurface (g, { 0.5f, 0.5f, w - 1.0f, h - 1.0f }, metric ("--r-lg"), style, true, true);

    juce::Path arrow;
    // The arrow hangs off the right edge, 10 wide and 5 high: at 100 by 24 it runs from (82, 10)
    // down to (87, 15) and up to (92, 10).
    arrow.startNewSubPath (w - 18.0f, h / 2.0f - 2.0f);
    arrow.lineTo (w - 13.0f, h / 2.0f + 3.0f);
    arrow.lineTo (w - 8.0f, h / 2.0f - 2.0f);
    g.setColour (tokens::colour ("--text", style.layer()));
    g.strokePath (arrow, juce::PathStrokeType (1.0f));
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int xInt, int yInt, int widthInt, int heightInt,
                                    float sliderPos, float, float, juce::Slider::SliderStyle sliderStyle,
                                    juce::Slider& slider)
{
    const auto x = (float) xInt, y = (float) yInt, width = (float) widthInt, height = (float) heightInt;
    const bool vertical = sliderStyle == juce::Slider::LinearVertical;
    const auto layer = style.layer();
    const float groove = metric ("--volume-groove-height");
    const float half = groove / 2.0f;

    const juce::Rectangle<float> track =
        vertical ? juce::Rectangle<float> (x + width / 2.0f - half, y, groove, height)
                 : juce::Rectangle<float> (x, y + height / 2.0f - half, width, groove);
    g.setColour (tokens::colour ("--surface", layer));
    g.fillRoundedRectangle (track, half);

    juce::Rectangle<float> value;
    if (vertical)
    {
        // Positions are pixels growing downwards, so a vertical slider fills from sliderPos to the
        // bottom: on a track from 0 to 100, position 30 gives a fill 70 tall. The clamp keeps that
        // height from going negative.
        const float top = juce::jlimit (track.getY(), track.getBottom(), sliderPos);
        value = { track.getX(), top, track.getWidth(), track.getBottom() - top };
    }
    else
    {
        const float right = juce::jlimit (track.getX(), track.getRight(), sliderPos);
        value = { track.getX(), track.getY(), right - track.getX(), track.getHeight() };
    }
    // isColourSpecified asks the slider itself, so a track colour set on the look and feel does
    // not replace the accent.
    g.setColour (slider.isColourSpecified (juce::Slider::trackColourId)
                     ? slider.findColour (juce::Slider::trackColourId)
                     : accent());
    g.fillRoundedRectangle (value, half);

    // The outline follows the value fill, which would otherwise cover its inner half.
    g.setColour (tokens::colour ("--edge", layer));
    g.drawRoundedRectangle (track, half, metric ("--line"));

    const float tw = metric ("--volume-thumb-width");
    const float th = metric ("--volume-thumb-height");
    juce::Point<float> centre;
    // The centre stops half a thumb short of either end so that the whole thumb stays in bounds:
    // with y 0, height 100 and a thumb 20 high, position 3 gives 10 and 97 gives 90. The std::max
    // keeps the limits in the order jlimit needs when the slider is shorter than its thumb.
    if (vertical)
        centre = { x + width / 2.0f,
                   juce::jlimit (y + th / 2.0f, std::max (y + th / 2.0f, y + height - th / 2.0f),
                                 sliderPos) };
    else
        centre = { juce::jlimit (x + tw / 2.0f, std::max (x + tw / 2.0f, x + width - tw / 2.0f), sliderPos),
                   y + height / 2.0f };
    const auto thumb = juce::Rectangle<float> (tw, th).withCentre (centre);

    const bool material = usesDorvikMaterial();
    const float radius = material ? std::min (tw, th) / 2.0f : metric ("--s1");
    // Outer shadows go under the thumb; inset ones are skipped.
    if (material)
        for (auto& shadow : tokens::shadows ("--dorvik-knob-shadow", {}, 0))
            if (!shadow.inset)
                paintBoxRecipe (g, thumb, radius, shadow);

    g.setGradientFill (juce::ColourGradient (tokens::colour ("--white", 0), thumb.getX(), thumb.getY(),
                                             tokens::colour ("--volume-thumb", 0), thumb.getX(),
                                             thumb.getBottom(), false));
    g.fillRoundedRectangle (thumb, radius);
    g.setColour (material ? tokens::colour ("--pointer", layer) : tokens::colour ("--black", 0));
    g.drawRoundedRectangle (thumb, radius, metric ("--line"));

    // Passing true also counts focus held by a child component, such as the slider's text box.
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (accent());
        g.drawRoundedRectangle (thumb.expanded (2.0f), 2.0f, 2.0f);
    }
}

int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // JUCE's stock slider layout shortens the track by this radius. With zero the track keeps its
    // full length, and drawLinearSlider keeps the thumb inside by itself.
    return 0;
}

// Expects a square, since the radius comes from the width alone. A disabled knob takes the flat
// path below even when the dome material is in use.
void LookAndFeel::paintKnob (juce::Graphics& g, juce::Rectangle<float> k, bool enabled) const
{
    const auto layer = style.layer();
    const float d = k.getWidth();
    const float radius = d / 2.0f;

    if (usesDorvikMaterial() && enabled)
    {
        const float bx = metric ("--dome-body-x", 1);
        const float by = metric ("--dome-body-y", 1);
        for (auto& shadow : tokens::shadows ("--dome-local-cast-shadow", {}, 1))
            paintBoxRecipe (g, k, radius, shadow);

        // A radial gradient whose second point, the square's top left corner, sets the radius.
        // With bx and by at 0.5 and d at 40 the radius is about 28.3, so the knob's edge at 20
        // lies about 71 percent of the way to the low colour.
        juce::ColourGradient body (tokens::colour ("--dome-body-high", layer), k.getX() + bx * d,
                                   k.getY() + by * d, tokens::colour ("--dome-body-low", layer), k.getX(),
                                   k.getY(), true);
        // Gradient stops must lie between 0 and 1, hence the clamp on the token value.
        body.addColour (juce::jlimit (0.0, 1.0, (double) metric ("--dome-body-mid-stop", 1)),
                        tokens::colour ("--dome-body-mid", layer));
        g.setGradientFill (body);
        g.fillEllipse (k);

        const float rimWidth = metric ("--dome-rim-width", 1);
        const float rimShadow = metric ("--dome-rim-shadow-width", 1);
        const float soft = metric ("--dome-rim-softness", 1);
        // This recipe and the next have offsets of opposite sign, which puts shade and highlight
        // on opposite sides of the rim. Both must follow the body fill to be seen.
        paintBoxRecipe (
            g, k, radius,
            { true, -rimShadow, -rimShadow, soft, 0.0f, tokens::colour ("--shade-shadow", layer) });
        paintBoxRecipe (
            g, k, radius,
            { true, rimWidth, rimWidth, soft, 0.0f, tokens::colour ("--dome-rim-highlight", layer) });
        return;
    }

    const auto list =
        style.isApp ? tokens::shadows (enabled ? "--shadow" : "--inset", {}, 0) : surfaceShadows (!enabled);
    // The list is walked twice, around the fill: outer shadows belong beneath the body, while
    // inset ones would be hidden by it if painted now.
    for (auto& shadow : list)
        if (!shadow.inset)
            paintBoxRecipe (g, k, radius, shadow);
    g.setColour (tokens::colour (usesDorvikMaterial() ? "--dome-body-low" : "--raised", layer));
    g.fillEllipse (k);
    for (auto& shadow : list)
        if (shadow.inset)
            paintBoxRecipe (g, k, radius, shadow);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider& slider)
{
    const int d = std::min (width, height);
    // Centres the knob along the longer side: at 60 by 40, d is 40 and the square starts 10 in
    // from x.
    const juce::Rectangle<float> k ((float) x + (float) (width - d) / 2.0f,
                                    (float) y + (float) (height - d) / 2.0f, (float) d, (float) d);
    paintKnob (g, k, slider.isEnabled());

    const float sweep = metric ("--knob-sweep-angle");
    const float start = metric ("--knob-start-angle");
    const float s5 = metric ("--s5");
    const float thick = metric ("--line-thick");
    juce::Path pointer;
    // Built pointing straight up, from s5 to twice s5 below the top edge, then turned clockwise
    // about the centre. sliderPos is a proportion from 0 to 1: if start were -135 and sweep 270
    // degrees, 0.5 would give angle 0 and leave the pointer upright.
    pointer.addRoundedRectangle (k.getX() + (float) d / 2.0f - thick / 2.0f, k.getY() + s5, thick, s5, 1.0f);
    const auto angle = (start + sweep * sliderPos) * juce::MathConstants<float>::pi / 180.0f;
    pointer.applyTransform (juce::AffineTransform::rotation (angle, k.getCentreX(), k.getCentreY()));

    if (slider.isColourSpecified (juce::Slider::thumbColourId))
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
    else if (usesDorvikMaterial())
        g.setColour (tokens::colour ("--pointer", style.layer()));
    else
        g.setColour (tokens::colour ("--white", 0));
    g.fillPath (pointer);

    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (accent());
        g.drawEllipse (k.expanded (2.0f), 2.0f);
    }
}
} // namespace corvane::kit
