/*
 * Paints small JSON descriptions into cleared images and reads single pixels back, or inspects the
 * returned fill, font or path where pixels would be too coarse. Shadow tests look at the shared
 * shadow cache instead: a new entry means a shadow was rendered, an unchanged count and byte total
 * mean it was reused. The theme, the face source and that cache outlive a test, so the main
 * fixture installs a known face and empties the cache first.
 */
#include "effects/face/FacePainting.h"
#include "design/kit/StyleContext.h"
#include "design/tokens/FontRoles.h"
#include "design/tokens/TokenLookup.h"
#include "effects/face/FaceText.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/drawing/ShadowCache.h"
#include "plugin/drawing/Surface.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

// Kept as JSON text and not as parsed values, so that the tests can splice them into larger
// descriptions.
const std::string red = "{\"rgba\": [255, 0, 0, 255]}";
const std::string blue = "{\"rgba\": [0, 0, 255, 255]}";
const std::string clear = "{\"rgba\": [0, 0, 0, 0]}";

juce::Image paintBox (int w, int h, const std::string& spec, bool ellipse = false)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    // The box fills the image exactly: its edges are the outermost pixel rows and columns, and
    // anything painted outside it is cut off.
    paintBoxDecoration (g, { 0.0f, 0.0f, (float) w, (float) h }, parse (spec), ellipse);
    return image;
}

std::string shadow (const std::string& ink, double blur, bool inset = false)
{
    return "{\"ink\": " + ink + ", \"blur\": " + std::to_string (blur) +
           ", \"inset\": " + (inset ? "true" : "false") + "}";
}

class FacePaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installSyntheticFace();
        // The byte total covers both maps, so all three are reset together. A total left over from
        // another test would make the budget test empty the cache too early.
        auto& cache = shadowCache();
        cache.entries.clear();
        cache.boxEntries.clear();
        cache.bytes = 0;
    }

    ThemeGuard guard;
};

TEST_F (FacePaintingTest, CornerRadiusIsHalfTheShortSideAtMost)
{
    // The radius is capped at 20 / 2 = 10. The centre of pixel (5, 4) is about 7.1 from the arc's
    // centre (10, 10), so it is filled; with a radius of 20 it would be about 21.2 from (20, 20)
    // and fall outside.
    const auto image = paintBox (40, 20, "{\"radius\": 50, \"background\": " + red + "}");
    // Radius 10: the pixel at (2, 2) lies outside the corner arc, the top edge at x = 10 inside it.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (10, 1).getAlpha(), 240);
    EXPECT_GT (image.getPixelAt (5, 4).getAlpha(), 100); // a radius of 20 would leave it clear
}

TEST_F (FacePaintingTest, LinearGradientAnglesRunFromTheFirstStop)
{
    struct Case
    {
        int angle;
        juce::Point<int> first, last;
    };
    // Angles follow CSS: 0 runs upward, 90 to the right, 180 downward. Each sample's centre lies
    // 2.5 px from an end of the 100 px run, so about 0.025 × 255 = 6 of the other colour is mixed
    // in, well under the limit of 25.
    for (const auto& c : { Case { 0, { 50, 97 }, { 50, 2 } }, Case { 90, { 2, 50 }, { 97, 50 } },
                           Case { 180, { 50, 2 }, { 50, 97 } } })
    {
        const auto image = paintBox (100, 100,
                                     "{\"gradient\": {\"angle\": " + std::to_string (c.angle) +
                                         ", \"stops\": [{\"ink\": " + red +
                                         ", \"offset\": 0}, {\"ink\": " + blue + ", \"offset\": 1}]}}");
        const auto first = image.getPixelAt (c.first.x, c.first.y),
                   last = image.getPixelAt (c.last.x, c.last.y);
        EXPECT_GT (first.getRed(), 230) << c.angle;
        EXPECT_LT (first.getBlue(), 25) << c.angle;
        EXPECT_GT (last.getBlue(), 230) << c.angle;
        EXPECT_LT (last.getRed(), 25) << c.angle;
    }
}

TEST_F (FacePaintingTest, RadialGradientRadiiFollowTheCentre)
{
    for (const auto circle : { false, true })
    {
        const auto gradient =
            parse (std::string ("{\"kind\": \"radial\", \"centre\": [0.5, 0.5], \"circle\": ") +
                   (circle ? "true" : "false") + "}");
        // The transform carries a unit circle onto the box, so (1, 0) and (0, 1) land one radius
        // away from the centre (50, 30). Both shapes reach the farthest corner: the circle with
        // √(50² + 30²) = 58.31, the ellipse in the box's proportions with 50√2 = 70.71 and 30√2 =
        // 42.43.
        const auto fill = gradientFill ({ 0.0f, 0.0f, 100.0f, 60.0f }, gradient, colourFromSpec);
        auto x = 1.0f, y = 0.0f;
        fill.transform.transformPoint (x, y);
        auto x2 = 0.0f, y2 = 1.0f;
        fill.transform.transformPoint (x2, y2);
        EXPECT_NEAR (x - 50.0f, circle ? 58.31f : 70.71f, 0.01f);
        EXPECT_NEAR (y2 - 30.0f, circle ? 58.31f : 42.43f, 0.01f);
    }
}

TEST_F (FacePaintingTest, EqualBordersOutlineTheShapeAndOneBorderIsOneLine)
{
    const auto one = [] (double width, const std::string& ink)
    { return "{\"width\": " + std::to_string (width) + ", \"ink\": " + ink + "}"; };
    const auto outline = paintBox (60, 40,
                                   "{\"radius\": 10, \"borders\": [" + one (2, red) + ", " + one (2, red) +
                                       ", " + one (2, red) + ", " + one (2, red) + "]}");
    EXPECT_GT (outline.getPixelAt (0, 20).getAlpha(), 200);
    EXPECT_GT (outline.getPixelAt (30, 39).getAlpha(), 200);
    EXPECT_EQ (outline.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
    EXPECT_EQ (outline.getPixelAt (30, 20).getAlpha(), 0);

    // Index 2 is the bottom border. With the other widths at zero it becomes a straight line that
    // also fills the corner pixel (0, 39), while the left and top edges stay clear.
    const auto bottom = paintBox (60, 40,
                                  "{\"radius\": 10, \"borders\": [" + one (0, red) + ", " + one (0, red) +
                                      ", " + one (2, red) + ", " + one (0, red) + "]}");
    EXPECT_GT (bottom.getPixelAt (0, 39).getAlpha(), 100); // the line ignores the corner
    EXPECT_EQ (bottom.getPixelAt (0, 20).getAlpha(), 0);
    EXPECT_EQ (bottom.getPixelAt (30, 0).getAlpha(), 0);
}

TEST_F (FacePaintingTest, AnInvisibleBoxOutsideTheRepaintAreaRendersNoShadow)
{
    // With a clear background the shadow is all there is to paint, so the cache alone tells
    // whether the box was skipped.
    const auto spec = parse ("{\"background\": " + clear + ", \"shadows\": [" +
                             shadow ("{\"rgba\": [0, 0, 0, 200]}", 10) + "]}");
    juce::Image image (juce::Image::ARGB, 400, 400, true);
    {
        juce::Graphics g (image);
        g.reduceClipRegion (300, 300, 50, 50);
        // This box ends at 120, far from the clip that starts at 300. The next one ends at 295,
        // and its shadow bridges the gap of 5 px.
        paintBoxDecoration (g, { 20.0f, 20.0f, 100.0f, 100.0f }, spec, false);
        EXPECT_TRUE (shadowCache().boxEntries.empty());
        // Its edge strips reach the repaint area: the shadow shows.
        paintBoxDecoration (g, { 200.0f, 200.0f, 95.0f, 95.0f }, spec, false);
        EXPECT_EQ (shadowCache().boxEntries.size(), 1u);
    }
}

TEST_F (FacePaintingTest, BlurHalvesToTheNearestEvenRadiusAtLeastOne)
{
    // Half the blur is rounded, an exact half going to the even neighbour: 3 gives 1.5 and then 2,
    // 5 gives 2.5 and then 2, 9 gives 4.5 and then 4. Blurs 0 and 1 would end at 0 and are raised
    // to 1.
    for (const auto& [blur, radius] :
         std::vector<std::pair<double, int>> { { 0, 1 }, { 1, 1 }, { 3, 2 }, { 5, 2 }, { 9, 4 } })
    {
        // Emptied for each case, so that begin() below can only be the shadow just painted.
        shadowCache().boxEntries.clear();
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        paintShadow (g, { 20.0f, 20.0f, 40.0f, 40.0f }, 4.0f, parse (shadow (red, blur)), false);
        ASSERT_EQ (shadowCache().boxEntries.size(), 1u) << blur;
        EXPECT_EQ (shadowCache().boxEntries.begin()->first.radius, radius) << blur;
    }
}

TEST_F (FacePaintingTest, AClearShadowMakesNoEntryAndASecondPaintRendersNothing)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    paintShadow (g, { 20.0f, 20.0f, 40.0f, 40.0f }, 4.0f, parse (shadow (clear, 8)), false);
    EXPECT_TRUE (shadowCache().boxEntries.empty());

    const auto spec = faceValue()["box"];
    paintBoxDecoration (g, { 40.0f, 40.0f, 100.0f, 60.0f }, spec, false);
    paintShadow (g, { 40.0f, 40.0f, 100.0f, 60.0f }, 6.0f, parse (shadow (red, 6, true)), false);
    const auto bytes = shadowCache().bytes;
    const auto count = shadowCache().boxEntries.size();
    // One entry comes from the face's box and one from the inset shadow; the clear shadow above
    // added none.
    EXPECT_EQ (count, 2u);
    paintBoxDecoration (g, { 40.0f, 40.0f, 100.0f, 60.0f }, spec, false);
    paintShadow (g, { 40.0f, 40.0f, 100.0f, 60.0f }, 6.0f, parse (shadow (red, 6, true)), false);
    // Neither bytes nor count may move: both shadows of the second round have to be found in the
    // cache.
    EXPECT_EQ (shadowCache().bytes, bytes);
    EXPECT_EQ (shadowCache().boxEntries.size(), count);
}

TEST_F (FacePaintingTest, InsetShadowFallsInsideTheBoxOnly)
{
    juce::Image image (juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g (image);
        paintShadow (g, { 20.0f, 20.0f, 80.0f, 80.0f }, 0.0f, parse (shadow (red, 8, true)), false);
    }
    // The box spans 20 .. 100. x = 15 is outside it, 21 and 26 lie 1 and 6 px inside the left
    // edge, and 60 is 40 px from each side, out of reach of a blur of 8.
    EXPECT_EQ (image.getPixelAt (15, 60).getAlpha(), 0);
    // Darkest at the edge, fading inward.
    EXPECT_GT (image.getPixelAt (21, 60).getAlpha(), 60);
    EXPECT_GT (image.getPixelAt (21, 60).getAlpha(), image.getPixelAt (26, 60).getAlpha());
    EXPECT_LT (image.getPixelAt (60, 60).getAlpha(), 10);
}

TEST_F (FacePaintingTest, PastTheBudgetSceneAndBoxShadowsEmptyTogetherKeepingTheNewest)
{
    auto& cache = shadowCache();
    juce::Path scenePath;
    scenePath.addRectangle (0.0f, 0.0f, 2000.0f, 2000.0f);
    // Puts one image into the scene map. Its disappearance is the signal, in the loop below, that
    // the whole cache was emptied.
    cache.find (scenePath, juce::Colours::black, 4, {});
    ASSERT_EQ (cache.entries.size(), 1u);

    std::size_t boxes = 0;
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    while (!cache.entries.empty())
    {
        // The count also goes into the box's height, giving each box a key of its own. A repeated
        // size would be found again and add no bytes, and only the limit of 10 would end the loop.
        ++boxes;
        ASSERT_LT (boxes, 10u);
        paintShadow (g, { 0.0f, 0.0f, 2000.0f, 2000.0f + (float) boxes }, 0.0f, parse (shadow (red, 8)),
                     false);
    }
    // Each image holds about 16 MiB, so the sixth box took the total past 96 MiB.
    EXPECT_EQ (boxes, 6u);
    // The scene image counts too: with five boxes that makes six images of a little under 16 MiB,
    // which still fit, and the sixth box brings the seventh. That newest image stays after the
    // emptying.
    ASSERT_EQ (cache.boxEntries.size(), 1u);
    // The key holds sizes in 64ths of a pixel: 2006 × 64 = 128384 identifies the sixth box, so the
    // survivor is not an older one.
    EXPECT_EQ (cache.boxEntries.begin()->first.outer[3], (2000 + 6) * 64);
    EXPECT_LE (cache.bytes, ShadowCache::budgetBytes);
}

TEST_F (FacePaintingTest, RoleWinsOverRgbaInTheLayerOfTheTheme)
{
    const auto ink = parse ("{\"role\": \"--panel\", \"rgba\": [1, 2, 3, 4]}");
    // Theme 1 reads layer 0 of the tokens, themes 0 and 2 read layer 1.
    for (const auto& [theme, layer] :
         std::vector<std::pair<tokens::Theme, tokens::Layer>> { { 0, 1 }, { 1, 0 }, { 2, 1 } })
    {
        tokens::setTheme (theme);
        EXPECT_EQ (colourFromSpec (ink), tokens::colour ("--panel", layer)) << theme;
    }
    EXPECT_EQ (colourFromSpec (parse ("{\"rgba\": [1, 2, 3, 4]}")),
               juce::Colour ((juce::uint8) 1, 2, 3, (juce::uint8) 4));
}

TEST_F (FacePaintingTest, FontsFollowWeightAndFamily)
{
    const auto font = [] (const std::string& style) { return fontFromSpec (parse (style)); };
    // A weight may arrive as text or as a number; both forms have to select a typeface.
    const auto medium = font ("{\"size\": 20, \"weight\": \"500\"}");
    EXPECT_EQ (medium.getTypefaceName(), kit::pluginUiFont (20.0f, true).getFont().getTypefaceName());
    EXPECT_EQ (font ("{\"size\": 20, \"weight\": 400}").getTypefaceName(),
               kit::pluginUiFont (20.0f, false).getFont().getTypefaceName());
    EXPECT_EQ (font ("{\"size\": 20, \"weight\": 700}").getTypefaceName(),
               tokens::font ("app-ui-bold-font", 20.0f, 0).getTypefaceName());

    // Spacing is given in pixels, while JUCE's kerning factor is a share of the font height: 1.4 /
    // 28 = 0.05.
    const auto serif = font ("{\"font\": \"Display Serif\", \"size\": 28, \"spacing\": 1.4}");
    EXPECT_TRUE (serif.getTypefaceName().contains ("Serif")) << serif.getTypefaceName();
    EXPECT_TRUE (font ("{\"font\": \"Display\", \"size\": 28}").getTypefaceName().contains ("Inter"));
    EXPECT_FLOAT_EQ (serif.getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (serif.getExtraKerningFactor(), 0.05f);
}

TEST_F (FacePaintingTest, ThemeSwitchShowsAtTheNextCallAndTheGraphIsInSvgOrder)
{
    for (const tokens::Theme theme : { 0, 1, 2 })
    {
        tokens::setTheme (theme);
        // The face is not installed again between themes, so a value held from the previous theme
        // would show the wrong marker.
        EXPECT_EQ ((int) faceValue()["marker"], theme);
    }
    // In SVG order, a b c d e f, the point (1, 1) goes to (a + c + e, b + d + f).
    // juce::AffineTransform takes its values row by row, a c e b d f, so the list cannot be handed
    // over as it stands.
    auto x = 1.0f, y = 1.0f;
    graphTransform().transformPoint (x, y);
    EXPECT_FLOAT_EQ (x, 12.0f);
    EXPECT_FLOAT_EQ (y, 23.0f);
}

TEST_F (FacePaintingTest, MissingOrMalformedDescriptionsPaintDefaults)
{
    // In turn: no text, text that does not parse, a list where an object belongs, and an object
    // whose members are not objects themselves.
    for (const auto* text : { "", "{not json", "[1, 2]", "{\"dark\": 5, \"dorvik\": \"x\"}" })
    {
        installFace ({ { "paint_json", text } }, { "paint_json" });
        for (const tokens::Theme theme : { 0, 1, 2 })
        {
            tokens::setTheme (theme);
            const auto face = faceValue();
            EXPECT_FALSE (face.isObject()) << text;
            // A default juce::AffineTransform is the identity and would fail this: without a
            // description the transform has to be a degenerate one.
            EXPECT_TRUE (graphTransform().isSingularity());
            juce::Image image (juce::Image::ARGB, 50, 50, true);
            juce::Graphics g (image);
            paintBoxDecoration (g, { 0.0f, 0.0f, 50.0f, 50.0f }, face["box"], false);
            loadLayerImage (g, face["logo"]);
            EXPECT_EQ (image.getPixelAt (25, 25).getAlpha(), 0);
        }
    }
    // Here the name is installed but has no resource, so the source answers null with size 0.
    installFace ({}, { "paint_json" });
    EXPECT_FALSE (faceValue().isObject());
}

TEST_F (FacePaintingTest, LayerFilesAreLookedUpByResourceName)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    loadLayerImage (g, parse ("{\"file\": \"my-pic.png\", \"bounds\": [0, 0, 20, 20]}"));
    ASSERT_FALSE (resources().asked.empty());
    // The hyphen is dropped and the dot becomes an underscore, as in the names of JUCE's binary
    // resources. Names are recorded in the order asked, so the layer's is the last.
    EXPECT_EQ (resources().asked.back(), "mypic_png");
}

TEST_F (FacePaintingTest, PictureLayersFitCoverAndClip)
{
    // Twice as wide as high, to tell the two fits apart in a 40 × 40 box. Fitted, a scale of 10
    // gives 40 × 20 at y 10 .. 30 and leaves (20, 5) clear; covering, a scale of 20 gives 80 × 40
    // and paints it.
    juce::Image dot (juce::Image::ARGB, 4, 2, true);
    dot.clear (dot.getBounds(), juce::Colours::blue);
    // Encoded PNG data contains zero bytes, so the string made from it below needs the explicit
    // length.
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (dot, png);
    installFace ({ { "logo_svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
                                 "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>" },
                   { "broken_svg", "<svg" },
                   { "dot_png", std::string ((const char*) png.getData(), png.getDataSize()) } },
                 {});
    const auto paint = [] (const std::string& layer)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        loadLayerImage (g, parse (layer));
        return image;
    };
    // The smaller scale wins, 20 / 10 = 2 against 40 / 10 = 4, so the square covers x 10 .. 30 and
    // x = 5 stays clear.
    const auto svg = paint ("{\"file\": \"logo.svg\", \"bounds\": [0, 0, 40, 20]}");
    EXPECT_GT (svg.getPixelAt (20, 10).getRed(), 240); // a 20 x 20 square, centred
    EXPECT_EQ (svg.getPixelAt (5, 10).getAlpha(), 0);
    EXPECT_EQ (
        paint ("{\"file\": \"broken.svg\", \"bounds\": [0, 0, 40, 40]}").getPixelAt (20, 20).getAlpha(), 0);

    const auto fitted = paint ("{\"file\": \"dot.png\", \"bounds\": [0, 0, 40, 40]}");
    EXPECT_EQ (fitted.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_GT (fitted.getPixelAt (20, 20).getBlue(), 240);
    const auto covered =
        paint ("{\"file\": \"dot.png\", \"bounds\": [0, 0, 40, 40], \"fit\": \"cover\", \"radius\": 12}");
    EXPECT_GT (covered.getPixelAt (20, 5).getBlue(), 240);
    EXPECT_EQ (covered.getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (FacePaintingTest, PartialPathTakesTheLeadingShare)
{
    juce::Path line;
    line.startNewSubPath (0.0f, 0.0f);
    line.lineTo (100.0f, 0.0f);
    for (const auto& [fraction, end] :
         std::vector<std::pair<float, float>> { { 0.5f, 50.0f }, { 1.5f, 100.0f } })
    {
        // A fraction above 1 is held at the whole path: 1.5 ends at 100, not at 150.
        const auto part = partialPath (line, fraction);
        EXPECT_NEAR (part.getCurrentPosition().x, end, 0.01f) << fraction;
        EXPECT_NEAR (part.getBounds().getX(), 0.0f, 0.01f);
    }
    EXPECT_TRUE (partialPath (line, 0.0f).isEmpty());
}

class FaceInThemes : public ::testing::TestWithParam<tokens::Theme>
{
protected:
    ThemeGuard guard;
};

TEST_P (FaceInThemes, BoxPaintsInTheThemeColours)
{
    // This fixture has no SetUp of its own, so the face is installed here and the shadow cache
    // keeps what earlier tests left in it.
    installSyntheticFace();
    tokens::setTheme (GetParam());
    juce::Image image (juce::Image::ARGB, 240, 160, true);
    {
        juce::Graphics g (image);
        paintBoxDecoration (g, { 30.0f, 30.0f, 180.0f, 100.0f }, faceValue()["box"], false);
        g.setColour (tokens::colour ("--text", GetParam() == 1 ? 0 : 1));
        // The glyph's area starts at y = 90, which keeps it off the two samples taken at y = 80.
        paintSymbolGlyph (g, "Space", { 40.0f, 90.0f, 160.0f, 36.0f }, fontFromSpec (faceValue()["title"]),
                          juce::Justification::centred, 0.0f);
    }
    saveArtifact (image, "box-" + juce::String (tokens::themeId (GetParam())));
    const auto layer = GetParam() == 1 ? 0 : 1;
    // The box spans (30, 30) to (210, 130): the first sample is its plain middle, the second lies
    // 1 px inside the left edge, on the border, and the third 3 px below the box.
    EXPECT_TRUE (near (image.getPixelAt (120, 80), tokens::colour ("--panel", layer), 2));
    EXPECT_TRUE (near (image.getPixelAt (31, 80), tokens::colour ("--text", layer), 40));
    EXPECT_GT (image.getPixelAt (120, 133).getAlpha(), 20); // the shadow below
}

INSTANTIATE_TEST_SUITE_P (Themes, FaceInThemes, ::testing::Values (0, 1, 2));
} // namespace
} // namespace corvane::drawing
