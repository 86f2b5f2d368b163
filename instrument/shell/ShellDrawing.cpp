/*
 * Holds the drawing helpers that the shell's components call while painting. A length in design
 * units becomes whole pixels through scaled(), which drawLogo also uses for its width limits. The
 * colour functions build on each other, readableFaint() asking contrastRatio(), which asks
 * relativeLuminance(). Apart from the title typeface, which is kept after its first use, nothing
 * is remembered between calls.
 */
#include "instrument/shell/ShellDrawing.h"

#include "design/app/BrandMark.h"
#include "design/tokens/NamedResources.h"
#include "design/tokens/Palette.h"
#include "plugin/drawing/Logo.h"

#include <cmath>

namespace corvane::shell
{
int scaled (float n, float s)
{
    return juce::jmax (0, (int) std::nearbyint (n * s));
}

void drawLogo (juce::Graphics& g, juce::Rectangle<int> area, float s)
{
    const int width = area.getWidth();
    const int height = area.getHeight();
    // At scale 1, a width of 129 gets the brand mark, 130 to 199 the logo over the whole area, and
    // 200 or more the logo with 11 units left free below.
    if (width < scaled (200.0f, s))
    {
        if (width < scaled (130.0f, s))
        {
            mirelo::drawBrandMark (g,
                                   juce::Rectangle<float> ((float) area.getX(), (float) area.getY(),
                                                           (float) height * 168.0f / 145.0f, (float) height));
            return;
        }
        paintLogo (g, area.toFloat());
        return;
    }
    paintLogo (g, area.withTrimmedBottom (juce::jmin (height, scaled (11.0f, s))).toFloat());
}

juce::Font titleFont (float height)
{
    // A failed load is kept too: face stays null for the rest of the run and each call then takes
    // the default serif font.
    static const juce::Typeface::Ptr face = []() -> juce::Typeface::Ptr
    {
        int size = 0;
        const auto* data = resources::getNamedResource ("SourceSerif4Regular_ttf", size);
        if (data == nullptr || size <= 0)
            return nullptr;
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }();
    if (face == nullptr)
        return juce::Font (juce::Font::getDefaultSerifFontName(), height, juce::Font::plain);
    return juce::Font (face).withHeight (height);
}

void drawTracked (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float tracking)
{
    const auto font = g.getCurrentFont();
    auto x = (float) area.getX();
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::String character = juce::String::charToString (p.getAndAdvance());
        const auto width = font.getStringWidthFloat (character);
        g.drawText (character,
                    juce::Rectangle<float> (x, (float) area.getY(), width, (float) area.getHeight()),
                    juce::Justification::centredLeft, false);
        x += width + tracking;
    }
}

double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 component)
    {
        const double c = component / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) +
           0.0722 * linear (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // The 0.05 terms keep black from dividing by zero; white and black give 1.05 / 0.05 = 21, in
    // either order.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

juce::Colour readableFaint()
{
    auto colour = mirelo::palette::faint;
    for (int step = 0; step < 30; ++step)
    {
        // Tested before mixing, so a faint colour that already reads well comes back unchanged.
        if (contrastRatio (colour, mirelo::palette::surface) >= 4.5)
            break;
        colour = colour.interpolatedWith (mirelo::palette::text, 0.08f);
    }
    return colour;
}

juce::String noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // 61 gives pitch class 1 and octave 61 / 12 - 1 = 4, so C#4.
    const int pitchClass = ((note % 12) + 12) % 12;
    const int octave = note / 12 - 1;
    return juce::String (names[pitchClass]) + juce::String (octave);
}
} // namespace corvane::shell
