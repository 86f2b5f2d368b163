/*
 * Checks number formatting, aligned text, the plain interface font and the area a text needs,
 * without installing a face. The drawing tests paint white text on a transparent image, measure it
 * with inkOf and compare the ink with the requested x and baseline. The formatting and rectangle
 * tests run through tables and print the input, so that a failing row can be found.
 */
#include "effects/face/FaceTextHelpers.h"

#include "design/tokens/FontRoles.h"
#include "effects/face/tests/FaceTestSupport.h"

namespace corvane::drawing
{
namespace
{
TEST (FormatNumber, DropsTrailingZerosAndNegativeZero)
{
    // Rounding comes first and trimming after it: 12.0049 at 2 decimals becomes 12.00 and then 12,
    // while -0.001 becomes -0.00 and loses its sign as well. Zeros before the point stay, as in
    // 120 and 1000. Odd counts are accepted: 40 still gives 2.25, and -2 acts like 0.
    const struct
    {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        { 2.5, 2, "2.5" },    { 3.0, 2, "3" },       { -0.001, 2, "0" },    { -0.4, 0, "0" },
        { 120.0, 1, "120" },  { 100.0, 0, "100" },   { 0.125, 3, "0.125" }, { -3.5, 1, "-3.5" },
        { 12.0049, 2, "12" }, { 1000.0, 3, "1000" }, { 0.0, 3, "0" },       { 2.25, 40, "2.25" },
        { 7.0, -2, "7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatNumber (c.value, c.decimals), juce::String (c.text))
            << c.value << " at " << c.decimals;

    // The widest double still fits, every digit before the point kept.
    const auto huge = formatNumber (-1.7e308, 15);
    // 1.7e308 has 309 digits before the point and the sign makes 310. The 15 decimals are all
    // zeros and go, together with the point.
    EXPECT_EQ (huge.length(), 310);
    EXPECT_TRUE (huge.startsWith ("-1"));
    EXPECT_FALSE (huge.containsChar ('.'));
}

/** The leftmost and rightmost columns holding ink, and the lowest row. */
struct Ink
{
    int left = -1, right = -1, bottom = -1;
};

// Alpha of 100 or less counts as blank, which keeps faint antialiased edges out of the measure. A
// left of -1 means that nothing was drawn.
Ink inkOf (const juce::Image& image)
{
    Ink ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 100)
            {
                // -1 is below every column, so std::min alone would never move off it; std::max
                // can start from -1 as it stands.
                ink.left = ink.left < 0 ? x : std::min (ink.left, x);
                ink.right = std::max (ink.right, x);
                ink.bottom = std::max (ink.bottom, y);
            }
    return ink;
}

TEST (DrawAlignedText, StartsCentresOrEndsAtX)
{
    const auto font = uiFont (20.0f);
    const struct
    {
        TextAlignment alignment;
        const char* name;
    } cases[] = { { TextAlignment::left, "left" },
                  { TextAlignment::centre, "centre" },
                  { TextAlignment::right, "right" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Image image (juce::Image::ARGB, 400, 60, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            // HIH is symmetrical and has no descender, so the middle of its ink stands for the
            // middle of the text and its lowest row for the baseline.
            drawAlignedText (g, "HIH", 200.0f, 40.0f, font, c.alignment);
        }
        const auto ink = inkOf (image);
        ASSERT_GE (ink.left, 0);
        const auto width = ink.right - ink.left + 1;
        EXPECT_GT (width, 20);
        // Text at either end keeps 2 units from x = 200, and the tolerance of 3 takes in the side
        // bearings of the H.
        if (c.alignment == TextAlignment::left)
            EXPECT_NEAR (ink.left, 202, 3);
        else if (c.alignment == TextAlignment::right)
            EXPECT_NEAR (ink.right, 197, 3) << "the text ends at x, less its 2-unit margin";
        else
            EXPECT_NEAR ((ink.left + ink.right) / 2.0, 200.0, 2.0);
        // The baseline at y 40 is the edge between two rows, so the last inked row is 39.
        EXPECT_NEAR (ink.bottom, 39, 1) << "H stands on the baseline";
    }
}

TEST (DrawAlignedText, NeverShortensALongText)
{
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        drawAlignedText (g, "WWWWWWWWWW", 0.0f, 40.0f, uiFont (20.0f), TextAlignment::left);
    }
    const auto ink = inkOf (image);
    // The allowance of a tenth is for side bearings and soft edges, which the measured string
    // width includes but the ink does not.
    EXPECT_GT (ink.right - ink.left, (int) (uiFont (20.0f).getStringWidthFloat ("WWWWWWWWWW") * 0.9f));
}

TEST (UiFont, IsThePlainInterfaceFontAtTheHeight)
{
    const auto font = uiFont (13.5f);
    EXPECT_EQ (font.getTypefaceName(), tokens::font ("app-ui-font", 13.5f).getTypefaceName());
    EXPECT_FLOAT_EQ (font.getHeight(), 13.5f);
    EXPECT_FALSE (font.isBold());
    EXPECT_FALSE (font.isItalic());
}

TEST (SceneTextRect, GrowsTheLineBoxOrItsBoxByThirty)
{
    // A positive width gets 8 units of slack, as in LayeredFace::paint: 40 gives a line box from
    // 100 to 148, and 30 on every side makes (70, 20, 108, 74). A box is joined before the
    // growing: [60, 52, 20, 6] moves the left edge to 60, so the result runs from 30 to 178. A box
    // without width is ignored, and a negative height counts as 0.
    const struct
    {
        const char* node;
        juce::Rectangle<float> expected;
    } cases[] = {
        // No box and no width: still 60 wide around x.
        { R"({"x": 100, "y": 50, "width": 0, "height": 14})", { 70, 20, 60, 74 } },
        { R"({"x": 100, "y": 50, "width": 40, "height": 14})", { 70, 20, 108, 74 } },
        { R"({"x": 100, "y": 50, "width": 0, "height": 14, "box": [90, 40, 80, 30]})", { 60, 10, 140, 90 } },
        { R"({"x": 100, "y": 50, "width": 40, "height": 14, "box": [60, 52, 20, 6]})", { 30, 20, 148, 74 } },
        { R"({"x": 100, "y": 50, "width": 40, "height": 14, "box": [0, 0, 0, 30]})", { 70, 20, 108, 74 } },
        { R"({"x": 100, "y": 50, "width": 40, "height": -5})", { 70, 20, 108, 60 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sceneTextRect (juce::JSON::parse (c.node)), c.expected) << c.node;
}
} // namespace
} // namespace corvane::drawing
