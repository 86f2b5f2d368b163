/*
 * Checks painted faces by reading back single pixels, and checks the rules that decide what is
 * drawn and where. The pixel tests go through renderFace, which sets the global theme before
 * themeOf picks that theme's node from the scene, then paints it with paintLayers. Colours that
 * differ by theme come from paletteFor, while the others are literals. The remaining tests feed
 * small JSON snippets to the painting functions and watch which conditions are asked, where art
 * and wide text land, and how void or null input behaves.
 */
#include "plugin/drawing/Layers.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

namespace corvane::drawing
{
namespace
{
using namespace testing;

// Leaves the chosen theme set on return, so a caller needs a ThemeGuard alive. The theme must be
// set before themeOf runs, because themeOf is given only the root and takes the theme from the
// global state.
juce::Image renderFace (tokens::Theme theme, const ValueSource& values)
{
    tokens::setTheme (theme);
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    juce::Graphics g (image);
    paintLayers (g, syntheticScene(), themeOf (syntheticScene().root), values);
    return image;
}

// Fixture for the TEST_P cases only. The plain TEST cases that share the name FacePainting derive
// from the ordinary gtest base and get no guard, which suits them because they never set a theme.
// The leading :: matters, as plain testing would find corvane::drawing::testing first.
class FacePainting : public ::testing::TestWithParam<tokens::Theme>
{
protected:
    ThemeGuard guard;
};

TEST_P (FacePainting, MatchesAtPixels)
{
    const auto id = tokens::themeId (GetParam());
    const auto p = paletteFor (id);
    const auto face = renderFace (GetParam(), valuesOf ({ { "ampOn", 1 } }));
    // Saved before the first check, so the picture is there to look at when a probe fails.
    saveArtifact (face, juce::String ("face-") + id);
    auto at = [&face] (int x, int y) { return face.getPixelAt (x, y); };

    struct Probe
    {
        const char* what;
        int x, y;
        juce::Colour expected;
    };
    // Several probes work in pairs around an edge. At y 30 the uniform border shows at x 121 but
    // not at 118 or 128, which pins it inside its box and limits its width. The masked art is
    // still the base colour at y 165 and fully opaque at y 180.
    const Probe probes[] {
        { "gradient starts red on the left", 11, 30, juce::Colour (0xffff0000) },
        { "gradient ends blue on the right", 108, 30, juce::Colour (0xff0000ff) },
        { "uniform border lies inside the box", 121, 30, juce::Colour (0xff00c000) },
        { "nothing outside the uniform border", 118, 30, p.base },
        { "nothing inside the uniform border", 128, 30, p.base },
        { "top border is centred on the edge", 220, 10, juce::Colour (0xffff00ff) },
        { "top border reaches above the edge", 220, 9, juce::Colour (0xffff00ff) },
        { "top border only", 249, 30, p.base },
        { "clear shadow draws nothing", 130, 124, p.base },
        { "masked art is clear over the top 20 %", 50, 165, p.base },
        { "masked art is opaque from 28 %", 50, 180, juce::Colour (0xffff8000) },
        { "masked art keeps its bitmap at the bottom", 50, 245, juce::Colour (0xffff8000) },
        { "condition met draws the layer", 360, 245, juce::Colour (0xffffff00) },
        { "the fill of the ellipse vector", 360, 162, p.accent },
        { "a polyline of five numbers draws one segment", 320, 200, p.text },
        { "and leaves the odd number out", 360, 205, p.base },
        { "transformed half-opaque rect", 300, 235,
          p.base.interpolatedWith (juce::Colour (0xffff00ff), 0.5f) },
    };
    for (const auto& probe : probes)
        EXPECT_TRUE (near (at (probe.x, probe.y), probe.expected)) << probe.what;

    // x 60 lies midway between the end probes at 11 and 108, so red and blue should be about equal
    // there.
    EXPECT_NEAR (at (60, 30).getRed(), at (60, 30).getBlue(), 16) << "the middle of the gradient is half way";
    EXPECT_LT (brightness (at (50, 124)), brightness (p.base) - 40) << "an outer shadow below its box";
    EXPECT_TRUE (near (at (50, 140), p.base)) << "the shadow fades out";

    // juce::Image shares its pixels between plain copies, so the overlay needs a real copy.
    // Otherwise it would also paint into face, and the comparison with at (50, 124) below would
    // compare a pixel with itself.
    auto withOverlay = face.createCopy();
    {
        juce::Graphics g (withOverlay);
        // The overlay node is passed in place of a theme node, since paintLayers takes any node
        // that holds such lists.
        paintLayers (g, syntheticScene(), themeOf (syntheticScene().root)["overlay"], {});
    }
    saveArtifact (withOverlay, juce::String ("face-overlay-") + id);
    EXPECT_TRUE (near (withOverlay.getPixelAt (200, 150), p.panel))
        << "the overlay sheet paints over the face";
    // Tolerance 0 asks for the identical colour. The pixel lies in the shadow, so painting the
    // face a second time would show here.
    EXPECT_TRUE (near (withOverlay.getPixelAt (50, 124), at (50, 124), 0)) << "and nowhere else";

    // Glyph edges vary with the font rendering, so one pixel near the text colour anywhere in the
    // region is enough. Both loops stop at the first hit.
    bool textOverSurface = false;
    for (int y = 264; y < 290 && !textOverSurface; ++y)
        for (int x = 132; x < 195 && !textOverSurface; ++x)
            textOverSurface = near (at (x, y), p.text, 30);
    EXPECT_TRUE (textOverSurface) << "a text is drawn after a layer of equal order";
}

// The same pixel is yellow in MatchesAtPixels, where ampOn is 1. With 0 it must keep the base
// colour.
TEST_P (FacePainting, ConditionOnZeroSkipsTheLayer)
{
    const auto face = renderFace (GetParam(), valuesOf ({ { "ampOn", 0 } }));
    EXPECT_TRUE (near (face.getPixelAt (360, 245), paletteFor (tokens::themeId (GetParam())).base));
}

INSTANTIATE_TEST_SUITE_P (AllThemes, FacePainting, ::testing::ValuesIn (allThemes));

TEST (FacePainting, UnparsableFaceDrawsNothing)
{
    // The text ends inside an open object, so parsing fails and the root is void. Painting must
    // then cope with a void theme node.
    const Scene broken ("{\"design\": [400, 300], \"themes\": {", faceResource, false);
    EXPECT_TRUE (broken.root.isVoid());
    juce::Image image (juce::Image::ARGB, 40, 30, true);
    juce::Graphics g (image);
    paintLayers (g, broken, themeOf (broken.root), {});
    // The image starts fully transparent, so any drawing would raise an alpha above 0. The ASSERT
    // stops at the first such pixel instead of reporting up to 1200 of them.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}

// Uses the value source as a trace: each condition asks for its own parameter name, so the names
// collect in painting order. An item evaluated twice, or skipped, would also break the comparison.
TEST (FacePainting, LayerBeforeTextOfEqualOrderAndListsKeepTheirOrder)
{
    std::vector<juce::String> painted;
    // Vector layers of unknown tags draw nothing but still evaluate their condition.
    auto source = [&painted] (const juce::String& id)
    {
        painted.push_back (id);
        // Each condition lists the value 1, so this answer lets every item through.
        return 1;
    };
    const auto theme = juce::JSON::parse (R"j({"layers": [
        {"kind": "none", "order": 0, "when": {"param": "L0", "values": [1]}},
        {"kind": "none", "order": 5, "when": {"param": "L5a", "values": [1]}},
        {"kind": "none", "order": 5, "when": {"param": "L5b", "values": [1]}}],
      "texts": [
        {"text": "", "order": 5, "when": {"param": "T5a", "values": [1]}},
        {"text": "", "order": 5, "when": {"param": "T5b", "values": [1]}}]})j");
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    paintLayers (g, syntheticScene(), theme, source);
    // At order 5 both layers come before both texts, and within each list the written order holds.
    // An unstable sort could swap L5a and L5b.
    EXPECT_EQ (painted, (std::vector<juce::String> { "L0", "L5a", "L5b", "T5a", "T5b" }));
}

TEST (ArtPlacement, PositionSharesTheFreeSpaceAndOnlyCoverCrops)
{
    struct Case
    {
        const char* fit;
        const char* position;
        int firstColumn; ///< first column of the 50-unit square in a 100 × 50 box at x 0
    };
    // The square leaves 100 - 50 = 50 units free across the box. A position of 68% puts 0.68 * 50
    // = 34 of them on the left, and 50% puts 25. The keywords "left top" give 25 as well, so they
    // act as centred. "fill" lands like "contain" and does not stretch. "cover" doubles the square
    // to the full width, which leaves nothing to share and starts it at column 0.
    const Case cases[] {
        { "contain", "68% 50%", 34 }, { "fill", "68% 50%", 34 },     { "contain", "50%", 25 },
        { "contain", "0% 50%", 0 },   { "contain", "left top", 25 }, { "cover", "68% 50%", 0 },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        juce::Graphics g (image);
        paintArtLayer (
            g, syntheticScene(),
            juce::JSON::parse (juce::String ("{\"file\": \"square.png\", \"bounds\": [0, 0, 100, 50], "
                                             "\"opacity\": 1, \"fit\": \"") +
                               c.fit + "\", \"position\": \"" + c.position + "\"}"));
        int first = -1;
        // Row 25 is the middle of the box. The alpha limit passes over a faint, smoothed edge
        // column.
        for (int x = 0; x < 100 && first < 0; ++x)
            if (image.getPixelAt (x, 25).getAlpha() > 128)
                first = x;
        EXPECT_NEAR (first, c.firstColumn, 1) << c.fit << " " << c.position;
    }
}

TEST (WideCentredText, DrawsCentredOnTheLineAndLeavesTheItem)
{
    const auto item = juce::JSON::parse (R"j({"text": "x", "x": 100, "y": 0, "width": 40, "height": 30,
        "colour": "rgb(255, 255, 255)", "font": "Inter", "size": 20, "weight": "700"})j");
    juce::Image image (juce::Image::ARGB, 400, 30, true);
    juce::Graphics g (image);
    paintWideCentredText (g, item, "WWWWWWWW");
    // Objects inside a juce::var are shared by reference, so a function that adjusted x or width
    // on its own copy of the item would change the scene for every later paint.
    EXPECT_EQ (readFloat (item["x"]), 100.0f);
    EXPECT_EQ (readFloat (item["width"]), 40.0f);
    // Both start at the opposite extreme, and right is one past the last inked column. If nothing
    // is drawn, the middle works out as (400 + 0) / 2 = 200 and the check fails.
    int left = 400, right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 400; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
                left = std::min (left, x), right = std::max (right, x + 1);
    // The item's own centre is 100 + 40 / 2 = 120. The expected 124 adds half of the 8 extra
    // units.
    EXPECT_NEAR ((left + right) / 2, 124, 3) << "centred in the 300-unit line box, which is 8 wider";
    EXPECT_LT (left, 100) << "wider than the item's own width";
}

TEST (SceneFromResource, ReadsTheEmbeddedFaceToItsLength)
{
    const auto scene = sceneFromResource (faceResource, true);
    EXPECT_EQ (Scene::designSize (scene.root), juce::Point<float> (400, 300));
    EXPECT_TRUE (scene.fitTexts);
    // A loader that finds nothing gives a null pointer and length 0, which must end in a void root
    // and not in a read through the pointer.
    EXPECT_TRUE (sceneFromResource (
                     [] (const char*, int& size) -> const char*
                     {
                         size = 0;
                         return nullptr;
                     },
                     false)
                     .root.isVoid());
}

TEST (FacePainting, NullConditionAlwaysDraws)
{
    // A null condition counts as no condition, even with no values to look up. A real one holds
    // when the parameter's value is anywhere in its list, so 1 matches [2, 1] and 0 does not.
    const auto item = juce::JSON::parse (R"j({"when": null})j");
    EXPECT_TRUE (conditionHolds (item, valuesOf ({})));
    const auto gated = juce::JSON::parse (R"j({"when": {"param": "ampOn", "values": [2, 1]}})j");
    EXPECT_TRUE (conditionHolds (gated, valuesOf ({ { "ampOn", 1 } })));
    EXPECT_FALSE (conditionHolds (gated, valuesOf ({ { "ampOn", 0 } })));
}
} // namespace
} // namespace corvane::drawing
