/*
 * Paints small JSON face descriptions into images and judges the drawing routines by single
 * pixels, chosen just inside or just outside the edge that a rule sets. The variant tests run once
 * for each theme because their colours are token roles; the others give their colours as numbers
 * and run once. Most tests loop over a table of cases that differ in the one value under test. The
 * shadow cache outlives a test, so the test that counts its entries empties it first.
 */
#include "effects/shared/drawing/FaceRoutines.h"
#include "effects/shared/drawing/tests/KitFace.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/ShadowCache.h"

namespace corvane::drawing
{
namespace
{
using namespace kittest;

/** A group "cat" over (50, 50, 60, 60) whose two variants each fill a 10-unit square in
    "--value-arc", and base layers inside, just inside the widening and beyond it. */
juce::var variantFace()
{
    // The group spans 50 to 110, widened by 1.5 to 48.5 to 111.5. The base layers end at 100, 111
    // and 112.5 on the right, so the first two lie wholly inside the widened rectangle and the
    // third sticks out by 1.
    return parse (R"({"layers": [)" + roleSurface ({ 90, 90, 10, 10 }, "--text") + ", " +
                  roleSurface ({ 100, 52, 11, 6 }, "--text") + ", " +
                  roleSurface ({ 100, 70, 12.5f, 6 }, "--panel") +
                  R"(], "variants": {"cat": {"rect": [50, 50, 60, 60], "variants": [{"layers": [)" +
                  roleSurface ({ 60, 60, 10, 10 }, "--value-arc") + R"(]}, {"layers": [)" +
                  roleSurface ({ 80, 60, 10, 10 }, "--value-arc") + "]}]}}}");
}

juce::Image paintVariants (const VariantState& state)
{
    // The empty painter selects paintSceneLayer, and the face has no "ranges", so the range value
    // of 0 plays no part.
    const auto face = variantFace();
    return paintImage (200, 200, [&] (juce::Graphics& g) { paintVariantLayers (g, face, state, {}, 0.0f); });
}

using FaceRoutinesInThemes = InThemes;

TEST_P (FaceRoutinesInThemes, TheStatePicksOneVariantAndAMissingKeyTheFirst)
{
    struct Case
    {
        const char* name;
        VariantState state;
        bool first, second;
    };
    // The group has two variants, so 2 and -1 are out of range. Such an index draws neither
    // variant; it is not clamped, and it does not fall back to the first as a missing key does.
    for (const auto& c :
         { Case { "no key", {}, true, false }, Case { "index 1", { { "cat", 1 } }, false, true },
           Case { "index 2", { { "cat", 2 } }, false, false },
           Case { "index -1", { { "cat", -1 } }, false, false } })
    {
        const auto image = paintVariants (c.state);
        // (65, 65) and (85, 65) are the centres of the first and second variant's squares, which
        // do not overlap.
        EXPECT_EQ (isNear (image.getPixelAt (65, 65), role ("--value-arc")), c.first) << c.name;
        EXPECT_EQ (isNear (image.getPixelAt (85, 65), role ("--value-arc")), c.second) << c.name;
    }
}

TEST_P (FaceRoutinesInThemes, OnlyBaseLayersWhollyInsideTheWidenedRectangleAreReplaced)
{
    const auto image = paintVariants ({});
    // No variant draws at (95, 95) or (105, 55), so an empty pixel there means that the base layer
    // itself was left out.
    EXPECT_EQ (image.getPixelAt (95, 95).getAlpha(), 0) << "inside the rectangle";
    EXPECT_EQ (image.getPixelAt (105, 55).getAlpha(), 0)
        << "1 unit beyond the rectangle, inside its widening";
    EXPECT_TRUE (isNear (image.getPixelAt (105, 73), role ("--panel"))) << "1 unit beyond the widening";
}

TEST_P (FaceRoutinesInThemes, TheProductsLayerPainterDrawsEveryLayerThatIsShown)
{
    const auto face = variantFace();
    juce::StringArray painted;
    // The painter only records the bounds it is given, which shows both the choice of layers and
    // their order.
    const LayerPainter painter = [&painted] (juce::Graphics&, const juce::var& layer)
    { painted.add (readRect (layer["bounds"]).toString()); };
    paintImage (200, 200,
                [&] (juce::Graphics& g) {
                    paintVariantLayers (g, face, { { "cat", 1 } }, painter, 0.0f);
                });
    // The remaining base layer comes first and the selected variant's layer after it, so a variant
    // is drawn on top of the base.
    EXPECT_EQ (painted, juce::StringArray ({ "100 70 12.5 6", "80 60 10 10" }));
}

INSTANTIATE_TEST_SUITE_P (Themes, FaceRoutinesInThemes, ::testing::ValuesIn (themeIds));

TEST (FaceRoutines, TogglesAndUnknownKindsAreNotPainted)
{
    struct Case
    {
        const char* layer;
        bool painted;
    };
    // The toggle cases have the same kind and background as the first, so their "class" alone
    // keeps them from being painted. The last has a kind the painter does not know.
    for (const auto& c :
         { Case {
               R"({"kind": "surface", "bounds": [10, 10, 20, 20], "background": {"rgba": [255, 0, 0, 255]}})",
               true },
           Case { R"({"kind": "surface", "class": "kit-toggle-thumb-on", "bounds": [10, 10, 20, 20],
                      "background": {"rgba": [255, 0, 0, 255]}})",
                  false },
           Case { R"({"kind": "surface", "class": "kit-toggle-control", "bounds": [10, 10, 20, 20],
                      "background": {"rgba": [255, 0, 0, 255]}})",
                  false },
           Case { R"({"kind": "glow", "bounds": [10, 10, 20, 20], "background": {"rgba": [255, 0, 0, 255]}})",
                  false } })
    {
        const auto layer = parse (c.layer);
        const auto image = paintImage (40, 40, [&] (juce::Graphics& g) { paintSceneLayer (g, layer); });
        EXPECT_EQ (image.getPixelAt (20, 20).getAlpha() == 255, c.painted) << c.layer;
    }
}

TEST (FaceRoutines, LayersAreCulledEightyUnitsAroundTheRepaintMask)
{
    // At scale 2 a unit is two pixels, more than the mask's slack, so one unit decides.
    juce::Image image (juce::Image::ARGB, 400, 100, true);
    PaintMask mask;
    {
        // The mask takes its area from this clip: 48 pixels at scale 2 are 24 units. The clipped
        // context ends with the block, so its clip does not limit the drawing below and only the
        // culling can hide a layer.
        juce::Graphics clipped (image);
        clipped.reduceClipRegion (0, 0, 48, 48);
        mask.setUp (clipped, 400, 100, {}, 2.0f);
    }
    const PaintMask::Scope installed (&mask);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    // Grown by 80, a layer 79 units out starts at 23 and overlaps the mask's 24 units by 1; one 81
    // units out starts at 25 and misses them.
    for (const auto gap : { 79, 81 })
    {
        // Both cases share the image, so the first layer has to be wiped before the second is
        // judged.
        image.clear (image.getBounds());
        const auto x = 24.0f + (float) gap;
        paintSceneLayer (g, parse (R"({"kind": "surface", "bounds": )" + rect (x, 0, 10, 10) +
                                   R"(, "background": {"rgba": [0, 0, 255, 255]}})"));
        // Twice x is the layer's left edge in pixels, and 10 more is the middle of its 20-pixel
        // width.
        EXPECT_EQ (image.getPixelAt ((int) (2 * x) + 10, 10).getAlpha() == 255, gap == 79)
            << gap << " units out";
    }
}

TEST (FaceRoutines, BlurredShadowsTakeRadiusHalfTheBlurAndAtLeastOne)
{
    struct Case
    {
        float blur;
        int radius;
    };
    // Half of 3 is 1.5 and becomes 2, half of 8 is 4, and a blur of 0 is raised to the minimum of
    // 1.
    for (const auto& c : { Case { 0, 1 }, Case { 3, 2 }, Case { 8, 4 } })
    {
        auto& cache = shadowCache();
        // The cache is shared by the process, so it is emptied to make the single entry found
        // below the one this shadow added.
        cache.boxEntries.clear();
        const auto shadow =
            parse (R"({"ink": {"rgba": [0, 0, 0, 200]}, "x": 3, "y": 3, "spread": 0, "blur": )" +
                   std::to_string (c.blur) + "}");
        const auto image = paintImage (100, 100,
                                       [&] (juce::Graphics& g) {
                                           paintBoxShadow (g, { 20, 20, 40, 40 }, 4, shadow, false);
                                       });
        ASSERT_EQ (cache.boxEntries.size(), 1u) << c.blur;
        EXPECT_EQ (cache.boxEntries.begin()->first.radius, c.radius) << c.blur;
        // The box ends at x = 60 and its shadow, moved by 3, at 63, so x = 62 can only be coloured
        // by the shadow.
        EXPECT_GT (image.getPixelAt (62, 50).getAlpha(), 0)
            << "the shadow shows beside the box at blur " << c.blur;
    }
}

TEST (FaceRoutines, ASharpInsetShadowFillsOnlyARingOfItsSpread)
{
    struct Case
    {
        float spread;
        bool centreFilled;
    };
    // The box is 60 wide. A spread of 5 leaves the middle open, while 40 is more than half the
    // width, so the ring closes and fills the whole box.
    for (const auto& c : { Case { 5, false }, Case { 40, true } })
    {
        const auto shadow =
            parse (R"({"ink": {"rgba": [255, 0, 0, 255]}, "inset": true, "x": 0, "y": 0, "blur": 0,
            "spread": )" +
                   std::to_string (c.spread) + "}");
        const auto image = paintImage (100, 100,
                                       [&] (juce::Graphics& g) {
                                           paintBoxShadow (g, { 20, 20, 60, 60 }, 0, shadow, false);
                                       });
        EXPECT_EQ (image.getPixelAt (22, 50).getAlpha(), 255) << c.spread;
        EXPECT_EQ (image.getPixelAt (50, 50).getAlpha() == 255, c.centreFilled) << c.spread;
        // An inset shadow must stay within its box however large its spread is.
        EXPECT_EQ (image.getPixelAt (10, 50).getAlpha(), 0) << "outside the box at spread " << c.spread;
    }
}

TEST (FaceRoutines, ASurfaceLayerDrawsItsSharpInsetShadowAsARing)
{
    const auto layer = parse (R"({"kind": "surface", "bounds": [20, 20, 60, 60], "radius": 0,
        "background": {"rgba": [0, 0, 255, 255]},
        "shadows": [{"ink": {"rgba": [255, 0, 0, 255]}, "inset": true, "x": 0, "y": 0, "blur": 0, "spread": 5}]})");
    const auto image = paintImage (100, 100, [&] (juce::Graphics& g) { paintSceneLayer (g, layer); });
    // The ring covers 20 to 25, so pixel 24 is its last column and pixel 25 the first of the
    // background. Red over blue also shows that the inset shadow is drawn after the background.
    EXPECT_TRUE (isNear (image.getPixelAt (24, 50), juce::Colours::red, 2)) << "the ring's inner edge";
    EXPECT_TRUE (isNear (image.getPixelAt (25, 50), juce::Colours::blue, 2)) << "just inside the ring";
}

TEST (FaceRoutines, VectorElementsDrawTheirOpacitiesAndCaps)
{
    // Builds a horizontal line from x = 20 to 80, 10 wide, that differs only in its cap.
    const auto line = [] (const char* cap)
    {
        return std::string (R"({"tag": "line", "attributes": {"x1": "20", "y1": "50", "x2": "80", "y2": "50"},
            "stroke": {"rgba": [0, 0, 0, 255]}, "strokeWidth": 10, "linecap": ")") +
               cap + "\"}";
    };
    struct Case
    {
        const char* name;
        std::string element;
        juce::Point<int> at;
        int alpha;
    };
    // The two opacities multiply: 0.5 * 0.5 * 255 is about 64. A round cap adds half the stroke
    // width, so the line reaches 85: pixel 83 is filled and 86 is empty. A butt cap stops at 80,
    // which leaves 82 empty.
    const Case cases[] = {
        { "text",
          R"({"tag": "text", "attributes": {"x": "20", "y": "50"}, "fill": {"rgba": [0, 0, 0, 255]}})",
          { 22, 48 },
          0 },
        { "quarter",
          R"({"tag": "rect", "attributes": {"x": "10", "y": "10", "width": "80", "height": "80"},
            "fill": {"rgba": [0, 0, 0, 255]}, "fillOpacity": 0.5, "opacity": 0.5})",
          { 50, 50 },
          64 },
        { "round cap", line ("round"), { 83, 50 }, 255 },
        { "round cap's end", line ("round"), { 86, 50 }, 0 },
        { "butt cap", line ("butt"), { 82, 50 }, 0 },
    };
    for (const auto& c : cases)
    {
        const auto element = parse (c.element);
        const auto image =
            paintImage (100, 100, [&] (juce::Graphics& g) { paintVectorElement (g, element); });
        EXPECT_NEAR (image.getPixelAt (c.at.x, c.at.y).getAlpha(), c.alpha, 2) << c.name;
    }
}

TEST (FaceRoutines, RgbTextsAreOpaqueColours)
{
    EXPECT_EQ (parseRgb ("rgb(145, 115, 46)"), juce::Colour (145, 115, 46));
    // The fourth number is not read: an alpha of 0.25 still gives an opaque colour.
    EXPECT_EQ (parseRgb ("rgba(145, 115, 46, 0.25)"), juce::Colour (145, 115, 46));
}

TEST (FaceRoutines, ATextTakesItsVariantTwinsColourOnlyWithinTwoUnits)
{
    // The raw strings use the delimiter j because the colours contain a bracket followed by a
    // quote, which would end a plain raw string early.
    const auto face = parse (R"j({"variants": {"cat": {"rect": [100, 100, 50, 20], "variants": [
        {"texts": [{"text": "Warm", "x": 111, "y": 105, "colour": "rgb(200, 10, 10)"},
                   {"text": "Dark", "x": 113, "y": 110, "colour": "rgb(200, 10, 10)"}]},
        {"texts": []}]}}})j");
    const juce::Colour own (1, 2, 3), twin (200, 10, 10);
    struct Case
    {
        const char* text;
        float x, y;
        int index;
        juce::Colour colour;
    };
    // "Warm" is 1 unit from its twin in x and takes its colour; "Dark" is 3 units away and keeps
    // its own. So do a variant without texts (index 1), an index out of range (7) and a text with
    // no twin ("Cold").
    for (const auto& c : { Case { "Warm", 110, 105, 0, twin }, Case { "Dark", 110, 110, 0, own },
                           Case { "Warm", 110, 105, 1, own }, Case { "Warm", 110, 105, 7, own },
                           Case { "Cold", 110, 105, 0, own } })
    {
        const auto text =
            parse (std::string (R"({"text": ")") + c.text + R"(", "x": )" + std::to_string (c.x) +
                   R"(, "y": )" + std::to_string (c.y) + R"j(, "colour": "rgb(1, 2, 3)"})j");
        EXPECT_EQ (variantTextColour (text, face, { { "cat", c.index } }), c.colour)
            << c.text << " " << c.index;
    }
}

TEST (FaceRoutines, ARangesThumbRunsFromOneEndOfItsTrackToTheOther)
{
    const auto ranges =
        parse (R"([{"id": "colour", "bounds": [20, 20, 100, 20], "trackTop": 8, "trackHeight": 4,
        "thumbTop": 0, "thumbHeight": 20, "thumbLeft": 0, "thumbWidth": 12, "trackColour": [40, 40, 40, 255],
        "trackEdgeColour": [90, 90, 90, 255], "thumbColour": [250, 200, 0, 255]}])");
    const juce::Colour thumb (250, 200, 0);
    // The track runs from x = 20 to 120 and the thumb is 12 wide, so it travels 88: it covers 20
    // to 32 at value 0 and 108 to 120 at value 1. Pixels 26 and 114 are the middles of those two
    // places.
    for (const auto value : { 0.0f, 1.0f })
    {
        const auto image =
            paintImage (140, 60, [&] (juce::Graphics& g) { paintRangeSliders (g, ranges, value); });
        EXPECT_EQ (isNear (image.getPixelAt (26, 30), thumb, 2), value == 0.0f) << value;
        EXPECT_EQ (isNear (image.getPixelAt (114, 30), thumb, 2), value == 1.0f) << value;
        // The track's strip spans y = 28 to 32, and at x = 70 neither end position of the thumb
        // covers it.
        EXPECT_TRUE (isNear (image.getPixelAt (70, 30), juce::Colour (40, 40, 40), 2))
            << "the track at " << value;
    }
}
} // namespace
} // namespace corvane::drawing
