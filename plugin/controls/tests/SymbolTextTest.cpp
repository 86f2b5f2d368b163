/*
 * Draws short strings through resolveSymbolFonts into transparent images and measures the ink, so
 * font choice, size and placement are checked without stored pictures. draw paints white text set
 * at 40 units on a 300 by 60 image, and inkColumns reduces the result to a column range that the
 * tests compare with a bound or with a second range. The chevron test needs a height as well, so
 * it scans a smaller image of its own.
 */
#include "plugin/controls/SymbolText.h"
#include "design/kit/KitText.h"
#include "design/tokens/FontRoles.h"

#include <gtest/gtest.h>

namespace corvane::kit
{
namespace
{
/** Left and right ends (exclusive) of the drawn ink. */
juce::Range<int> inkColumns (const juce::Image& image)
{
    // The ends start crossed over, left at the width and right at 0, so an image without ink
    // returns the empty range 0 to 0. Alpha must exceed 60, which leaves faint antialiased edges
    // out of the measure.
    int left = image.getWidth(), right = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
                left = std::min (left, x), right = std::max (right, x + 1);
    return { std::min (left, right), right };
}

juce::Image draw (const char* utf8, float fitWidth,
                  juce::Justification justification = juce::Justification::centredLeft)
{
    // Cleared to transparent, so alpha alone tells ink from background.
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    resolveSymbolFonts (g, juce::String::fromUTF8 (utf8), { 0, 0, 300, 60 },
                        tokens::font ("app-ui-font", 40.0f), justification, fitWidth);
    return image;
}

const char* const checkMark = "\xe2\x9c\x93"; // U+2713, only in a symbol font

TEST (SymbolText, MissingGlyphComesFromASymbolFont)
{
    const auto drawn = inkColumns (draw (checkMark, 0.0f));
    EXPECT_GT (drawn.getLength(), 15) << "drawn by a symbol font at full size";

    juce::Image direct (juce::Image::ARGB, 300, 60, true);
    {
        juce::Graphics g (direct);
        g.setColour (juce::Colours::white);
        g.setFont (symbolFontAtEm ("app-symbol2-font", 40.0f)); // set at the text's em
        g.drawText (juce::String::fromUTF8 (checkMark), juce::Rectangle<float> (0, 0, 300, 60),
                    juce::Justification::centredLeft, false);
    }
    // Equal ranges mean the same start and the same width, so this checks the symbol's placement
    // as well as its size.
    EXPECT_EQ (drawn, inkColumns (direct));
}

TEST (SymbolText, AChevronBesideAPresetNameIsMoreThanASpeck)
{
    // A face sets its preset name at 18 units; the chevron after it comes from a symbol font
    // whose lines are twice its em, and is set at the name's em all the same.
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        resolveSymbolFonts (g, juce::String::charToString (0x2304), { 0, 0, 60, 40 },
                            tokens::font ("app-ui-font", 18.0f), juce::Justification::centred, 0.0f);
    }
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    EXPECT_GE (ink.getWidth(), 7) << ink.toString();
    EXPECT_GE (ink.getHeight(), 3) << ink.toString();
}

TEST (SymbolText, LoneWideSymbolShrinksToTheFitWidthButPairsNever)
{
    // The bound is one column above the fit width of 10, which leaves room for a partly covered
    // edge pixel.
    EXPECT_LE (inkColumns (draw (checkMark, 10.0f)).getLength(), 11);
    EXPECT_GT (inkColumns (draw (checkMark, 200.0f)).getLength(), 15) << "narrower than 1.25 x fit: kept";
    const auto pair = std::string (checkMark) + checkMark;
    // Two symbols in a row keep their full size: over 30 columns of ink although the fit width is
    // 10.
    EXPECT_GT (inkColumns (draw (pair.c_str(), 10.0f)).getLength(), 30);
    EXPECT_GT (inkColumns (draw ("W", 5.0f)).getLength(), 20) << "a glyph of the given font is never shrunk";
}

TEST (SymbolText, CentringCountsEveryRun)
{
    const auto mixed = std::string ("A") + checkMark + "B";
    const auto ink = inkColumns (draw (mixed.c_str(), 0.0f, juce::Justification::centred));
    // The start is the left margin and 300 minus the end is the right one. They agree only if the
    // widths of all three runs were added up before the first was placed.
    EXPECT_NEAR (ink.getStart(), 300 - ink.getEnd(), 4);
    const auto right = inkColumns (draw (mixed.c_str(), 0.0f, juce::Justification::centredRight));
    EXPECT_NEAR (right.getEnd(), 300, 4);
    const auto both = inkColumns (
        draw (mixed.c_str(), 0.0f, juce::Justification::horizontallyCentred | juce::Justification::right));
    EXPECT_EQ (both, ink) << "centring wins over right";
}
} // namespace
} // namespace corvane::kit
