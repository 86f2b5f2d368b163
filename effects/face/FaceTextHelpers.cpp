/*
 * Helpers for drawing scene text: a plain interface font, one aligned line, a number as text and
 * the area a text node may paint. They keep no state and do not depend on each other.
 */
#include "effects/face/FaceTextHelpers.h"

#include "design/tokens/FontRoles.h"
#include "plugin/drawing/FaceSupport.h"
#include "plugin/drawing/Scene.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace corvane::drawing
{
juce::Font uiFont (float height)
{
    try
    {
        auto font = tokens::font ("app-ui-font", height);
        font.setBold (false);
        font.setItalic (false);
        font.setHeight (height);
        return font;
    }
    catch (const std::runtime_error&)
    {
        // A font lookup that throws ends in JUCE's default font at the same height, so painting
        // can go on.
        return juce::Font (height);
    }
}

void drawAlignedText (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                      const juce::Font& font, TextAlignment alignment)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // A measured width of 40 counts as 42, so a line centred on 100 starts at 79 and one ending
    // there starts at 58.
    const auto width = glyphs.getBoundingBox (0, -1, true).getWidth() + 2.0f;
    if (alignment == TextAlignment::centre)
        x -= width / 2.0f;
    else if (alignment == TextAlignment::right)
        x -= width;
    g.setFont (font);
    // A box of the font's height that starts one ascent above baselineY puts the baseline on it
    // once the text is centred vertically.
    g.drawText (text,
                juce::Rectangle<float> (x, baselineY - font.getAscent(), width + 2.0f, font.getHeight()),
                juce::Justification::centredLeft, false);
}

juce::String formatNumber (double value, int decimals)
{
    // Room for the widest double in fixed notation with every decimal allowed.
    char buffer[400];
    std::snprintf (buffer, sizeof (buffer), "%.*f", std::clamp (decimals, 0, 15), value);
    return trimNumberText (buffer);
}

juce::Rectangle<float> sceneTextRect (const juce::var& textNode)
{
    const auto width = readFloat (textNode["width"]);
    juce::Rectangle<float> area (readFloat (textNode["x"]), readFloat (textNode["y"]),
                                 width > 0.0f ? width + 8.0f : 0.0f, readFloat (textNode["height"]));
    const auto box = readRect (textNode["box"]);
    // A text at (10, 20), 50 wide and 12 high, without a box, has the line box (10, 20, 58, 12)
    // and returns (−20, −10, 118, 72).
    if (textNode.hasProperty ("box") && box.getWidth() > 0.0f && box.getHeight() > 0.0f)
        area = area.getWidth() <= 0.0f || area.getHeight() <= 0.0f ? box : area.getUnion (box);
    return area.withSize (std::max (0.0f, area.getWidth()), std::max (0.0f, area.getHeight()))
        .expanded (30.0f);
}
} // namespace corvane::drawing
