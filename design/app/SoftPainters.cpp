/*
 * Puts cached shadow images together with fills to make raised and pressed shapes. A raised shape
 * draws its shadow first and covers the middle with the fill; a pressed one fills first and lays
 * the inner shadow on top, so swapping either order would hide the shadow or tint the fill. The
 * pill chooses between the two by its on state and adds its text last.
 */
#include "design/app/SoftPainters.h"

#include "design/tokens/Palette.h"

namespace mirelo::soft
{
namespace
{
void drawInsetImage (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                     bool deep)
{
    // Both values are outputs of renderSoftImage. The scale must go on to drawSoftImage to bring
    // the image back to logical size; the bleed is not needed, as an inset image is exactly the
    // shape's size.
    float scale = 1.0f;
    int bleed = 0;
    const auto image = renderSoftImage (g, area, radius, shadow, true, deep, scale, bleed);
    drawSoftImage (g, image, area.getX(), area.getY(), scale);
}
} // namespace

void drawSoftRectOffset (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow)
{
    float scale = 1.0f;
    int bleed = 0;
    const auto image = renderSoftImage (g, area, radius, shadow, false, false, scale, bleed);
    // The image is larger than the shape by the bleed on each side, so it starts that far up and
    // left: with x at 10 and a bleed of 6 it is drawn at 4.
    drawSoftImage (g, image, area.getX() - (float) bleed, area.getY() - (float) bleed, scale);
}

void fillSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                   juce::Colour colourA, juce::Colour colourB)
{
    drawSoftRectOffset (g, area, radius, shadow);
    if (colourA == colourB)
        g.setColour (colourA);
    else
        g.setGradientFill (diagonalGradient (area, colourA, colourB));
    g.fillRoundedRectangle (area, radius);
}

void drawSoftRect (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                   juce::Colour fill, bool deep)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, radius);
    drawInsetImage (g, area, radius, shadow, deep);
}

void drawSoftRectCopy (juce::Graphics& g, juce::Rectangle<float> area, float radius, ShadowSpec shadow,
                       juce::Colour fill)
{
    drawSoftRect (g, area, radius, shadow, fill, true);
}

void drawSoftCircle (juce::Graphics& g, juce::Rectangle<float> area, ShadowSpec shadow, juce::Colour fill,
                     bool deep)
{
    const auto d = juce::jmin (area.getWidth(), area.getHeight());
    const auto square = juce::Rectangle<float> (d, d).withCentre (area.getCentre());
    g.setColour (fill);
    g.fillEllipse (square);
    // Half the side as corner radius turns the rounded rectangle's shadow into a circle's.
    drawInsetImage (g, square, d / 2.0f, shadow, deep);
}

juce::ColourGradient diagonalGradient (juce::Rectangle<float> area, juce::Colour colourA,
                                       juce::Colour colourB)
{
    return juce::ColourGradient (colourA, area.getTopLeft(), colourB, area.getBottomRight(), false);
}

void drawSoftPill (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool on,
                   juce::Colour onTextColour, bool enabled)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto h = area.getHeight();
    // A height of 20 gives a radius of 6.8; from about 20.6 upwards it stays at 7.
    const auto radius = juce::jmin (h * 0.34f, 7.0f);
    if (on)
        drawSoftRect (g, area, radius, { 3.0f, 2.0f }, palette::field, false);
    else
        fillSoftRect (g, area, radius, { 3.0f, 2.0f }, palette::raised, palette::surface);

    if (text.isEmpty())
        return;

    // Disabled wins over on: the text is then faint whatever onTextColour holds, while the body
    // still shows the on state.
    if (!enabled)
        g.setColour (palette::faint.withAlpha (0.35f));
    else
        g.setColour (on ? onTextColour : palette::faint);
    g.setFont (juce::Font (juce::jmin (h * 0.55f, 10.0f), juce::Font::bold));
    g.drawText (text, area.toNearestInt(), juce::Justification::centred, true);
}
} // namespace mirelo::soft
