/*
 * Paints small JSON elements into transparent images and checks them by pixel, then checks how
 * style nodes turn into fonts and how a text with a symbol is centred. Elements go straight to
 * paintSvgElement, with no layer or cache around them. The text test first lays out the runs and
 * then paints the same text with the same arguments, so the run positions can be held against the
 * ink.
 */
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceText.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/controls/SymbolText.h"
#include "plugin/drawing/VectorElement.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

// The element is painted at its own coordinates on 60 by 60 pixels, so anything beyond that is cut
// off. Untouched pixels keep alpha 0, which the tests read as not drawn.
juce::Image paintElement (const std::string& element)
{
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    paintSvgElement (g, parse (element));
    return image;
}

class FaceSvgTest : public ::testing::Test
{
protected:
    // The face is installed afresh for each test, and the guard lives exactly as long as the test
    // does; one of them switches the theme.
    void SetUp() override { installSyntheticFace(); }
    ThemeGuard guard;
};

TEST_F (FaceSvgTest, ACircleFillsItsSquareUnderTheTransform)
{
    // r 4 at (10, 10) is (6, 6, 8, 8); doubled and moved by 5 it is (17, 17, 16, 16).
    const auto image = paintElement (R"({"tag": "circle", "attributes": {"cx": "10", "cy": "10", "r": "4"},
        "transform": [2, 0, 0, 2, 5, 5], "fill": {"rgba": [255, 0, 0, 255]}, "opacity": 1})");
    struct Case
    {
        int x, y;
        bool filled;
    };
    // The centre lands on (25, 25) with radius 8. The point (18, 18) is inside the 16-pixel square
    // but about 9.9 from the centre, so it tells a circle from a filled square.
    for (const auto& c :
         { Case { 25, 25, true }, Case { 18, 25, true }, Case { 31, 25, true }, Case { 25, 18, true },
           Case { 15, 25, false }, Case { 34, 25, false }, Case { 18, 18, false } })
        EXPECT_EQ (image.getPixelAt (c.x, c.y).getAlpha() > 200, c.filled) << c.x << ", " << c.y;
}

TEST_F (FaceSvgTest, OpacityScalesTheColourNodesAndAMissingOneIsOpaque)
{
    // The opacity text is spliced in behind the fill, so it must bring its own leading comma. An
    // empty string leaves the property out altogether.
    const auto rect = [] (const std::string& opacity)
    {
        return paintElement (
            R"({"tag": "rect", "attributes": {"x": "0", "y": "0", "width": "40", "height": "40"},
            "fill": {"role": "--text"})" +
            opacity + "}");
    };
    tokens::setTheme (1);
    EXPECT_TRUE (near (rect ("").getPixelAt (20, 20), tokens::colour ("--text", 0), 2))
        << "drawn without opacity";
    // Half of 255 is 127.5, hence 128 with a tolerance of 2.
    EXPECT_NEAR (rect (R"(, "opacity": 0.5)").getPixelAt (20, 20).getAlpha(), 128, 2);
    EXPECT_EQ (rect (R"(, "opacity": 0)").getPixelAt (20, 20).getAlpha(), 0);
}

TEST_F (FaceSvgTest, StrokesAndOnlyTheFourTagsDraw)
{
    const auto line =
        paintElement (R"({"tag": "line", "attributes": {"x1": "10", "y1": "30", "x2": "50", "y2": "30"},
        "stroke": {"rgba": [0, 0, 255, 255]}, "strokeWidth": 6, "linecap": "round"})");
    EXPECT_GT (line.getPixelAt (30, 30).getBlue(), 240);
    // The line starts at x 10 and is 6 wide, so a round cap reaches back 3 to x 7 and covers
    // column 8.
    EXPECT_GT (line.getPixelAt (8, 30).getAlpha(), 200) << "the round cap";
    const auto butt =
        paintElement (R"({"tag": "line", "attributes": {"x1": "10", "y1": "30", "x2": "50", "y2": "30"},
        "stroke": {"rgba": [0, 0, 255, 255]}, "strokeWidth": 6})");
    // With no linecap given the stroke stops at x 10, which leaves column 8 empty.
    EXPECT_EQ (butt.getPixelAt (8, 30).getAlpha(), 0);
    // The triangle covers the points whose x is greater than y, so (30, 10) is inside.
    EXPECT_GT (paintElement (R"({"tag": "path", "attributes": {"d": "M 0 0 L 40 0 L 40 40 Z"},
        "fill": {"rgba": [0, 255, 0, 255]}})")
                   .getPixelAt (30, 10)
                   .getGreen(),
               240);

    // The attributes would put ink on (20, 20) if these shapes were drawn: the ellipse is centred
    // there and the polygon's slanted edge crosses it. Unknown and empty tags are passed over
    // without an error.
    for (const auto* tag : { "text", "ellipse", "polygon", "" })
        EXPECT_EQ (paintElement (std::string (R"({"tag": ")") + tag +
                                 R"(", "attributes": {"cx": "20", "cy": "20", "rx": "10", "ry": "10",
                                    "points": "0,0 40,0 40,40"}, "fill": {"rgba": [0, 255, 0, 255]}})")
                       .getPixelAt (20, 20)
                       .getAlpha(),
                   0)
            << tag;
}

TEST_F (FaceSvgTest, CachedStyleFontsFollowWeightAndSerifOnly)
{
    const auto font = [] (const std::string& style) { return fontFromSpecCached (parse (style)); };
    const auto serif = font (R"({"font": "Noto Serif, serif", "size": 22, "weight": "600", "spacing": 1.1})");
    EXPECT_TRUE (serif.getTypefaceName().contains ("Serif")) << serif.getTypefaceName();
    EXPECT_FLOAT_EQ (serif.getHeight(), 22.0f);
    // Spacing is given in pixels and the kerning factor is relative to the height: 1.1 / 22 =
    // 0.05.
    EXPECT_FLOAT_EQ (serif.getExtraKerningFactor(), 0.05f);
    EXPECT_FALSE (serif.isUnderlined());
    EXPECT_EQ (font (R"({"size": 20, "weight": "700"})").getTypefaceName(),
               tokens::font ("app-ui-bold-font", 20.0f, 0).getTypefaceName());
    EXPECT_EQ (font (R"({"font": "Display", "size": 20, "weight": "500"})").getTypefaceName(),
               kit::pluginUiFont (20.0f, true).getFont().getTypefaceName())
        << "no display family";
    // The spec is parsed again into a new node, so equal text must give an equal font whichever
    // node it came from.
    EXPECT_EQ (font (R"({"font": "Noto Serif, serif", "size": 22, "weight": "600", "spacing": 1.1})"), serif);
}

TEST_F (FaceSvgTest, APresetTextInTwoRunsIsCentredAsOne)
{
    // The layout cache is shared and may hold entries from earlier tests.
    faceTextCache().entries.clear();
    const auto font = kit::pluginUiFont (24.0f, false).getFont();
    // The symbol takes three UTF-8 bytes, and juce::String expects a plain char literal to be
    // ASCII, hence the explicit CharPointer_UTF8.
    const juce::String text (juce::CharPointer_UTF8 ("Init \xe2\x8c\x84"));
    const juce::Rectangle<float> area (10.0f, 10.0f, 500.0f, 40.0f);
    const auto runs = kit::layoutSymbolText (text, area, font, juce::Justification::centred, 0.0f);
    ASSERT_EQ (runs.size(), 2u);
    EXPECT_EQ (runs[0].text, "Init ");
    EXPECT_EQ (runs[0].font.getTypefaceName(), font.getTypefaceName());
    EXPECT_NE (runs[1].font.getTypefaceName(), font.getTypefaceName());
    // Centring applies to the sum of both widths: the middle of the pair lands on 260, the centre
    // of an area from 10 to 510. Runs centred one by one would overlap.
    EXPECT_NEAR (runs[0].x + (runs[0].width + runs[1].width) / 2.0f, area.getCentreX(), 0.01f);

    juce::Image image (juce::Image::ARGB, 520, 60, true);
    {
        // The context ends with this block, so its drawing is finished before any pixel is read.
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        paintSymbolGlyph (g, text, area, font, juce::Justification::centred, 0.0f);
    }
    saveArtifact (image, "preset-text");
    int first = -1, last = -1;
    // A column is left at its first inked pixel, so first is set once and last moves on to the
    // final inked column.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    ASSERT_GE (first, 0);
    EXPECT_GT (last, (int) (runs[1].x + 2.0f)) << "the arrow is drawn";
    // Glyph side bearings keep the ink a few pixels inside the runs' extent.
    EXPECT_NEAR ((first + last) / 2.0f, area.getCentreX(), 6.0f);
}
} // namespace
} // namespace corvane::drawing
