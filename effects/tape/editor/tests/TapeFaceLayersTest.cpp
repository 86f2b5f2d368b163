/*
 * Paints the layers of the tape face straight into images and checks which look each layer takes.
 * The first suite runs on the shipped face in each theme, comparing pixels with fills read from
 * the same description, so a change of colours needs no change here. The second swaps in a small
 * made-up face whose layers isolate precedence, culling and clipping, and restores the shipped one
 * afterwards. Both rely on the face source, which has to be set before a layer is read or painted.
 */
#include "effects/tape/editor/TapeFaceLayers.h"

#include "effects/face/FaceValue.h"
#include "effects/tape/TapeResources.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/Scene.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::tape
{
namespace
{
/** The shipped face, in one of the three themes. */
class TapeFace : public ::testing::TestWithParam<tokens::Theme>
{
protected:
    // Set for each test, since the source is shared and another suite may have left its own.
    void SetUp() override { drawing::setFaceSource (&findResource, { "paint_json", "scene_json" }); }

    // Paints at one pixel a unit on a clear image, so bounds from the description serve directly
    // as pixel positions.
    static juce::Image paint (int mixState, const FaceModes& modes, float fraction = 0.5f)
    {
        juce::Image image (juce::Image::ARGB, 1536, 1024, true);
        juce::Graphics g (image);
        paintFaceLayers (g, mixState, modes, fraction);
        return image;
    }

    /** The fill of a surface layer as it paints in the current theme. */
    static juce::Colour fill (const juce::var& layer)
    {
        return drawing::colourFromSpec (layer["background"]);
    }
    static juce::var layer (int index) { return drawing::faceValue()["layers"][index]; }
    // Variants are nested objects keyed by mode, value and layer index, the last two as decimal
    // text: layer 25 for "sat" 1 is at variants, sat, "1", "25".
    static juce::var replacement (const char* key, int value, int index)
    {
        return drawing::faceValue()["variants"][key][juce::Identifier (juce::String (value))]
                                   [juce::Identifier (juce::String (index))];
    }
    static juce::var mixAlt (int index)
    {
        return drawing::faceValue()["mixAlt"][juce::Identifier (juce::String (index))];
    }
    /** Whether the pixel at the layer's centre shows that layer's fill. */
    static bool showsAtCentre (const juce::Image& image, const juce::var& shown, int index)
    {
        const auto centre = drawing::readRect (layer (index)["bounds"]).getCentre().toInt();
        return testing::pixelMatches (image, centre.x, centre.y, fill (shown), 3);
    }

    // A member, so the theme is in force from construction, before SetUp, until the test object is
    // destroyed.
    testing::ScopedTheme theme { GetParam() };
};

TEST_P (TapeFace, WetAndDryShowTheirSelectedLookOnlyAtTheirEndOfTheMix)
{
    // Layer 40 is Wet lit, its mixAlt entry unlit; layer 41 Dry unlit, its mixAlt entry lit.
    ASSERT_NE (fill (layer (40)), fill (mixAlt (40)));
    // The state is 1 at the wet end, -1 at the dry end and 0 between. As the face is listed with
    // Wet lit, layer 40 needs its mixAlt entry except at 1, while layer 41 needs its own only at
    // -1.
    const struct
    {
        int m;
        bool wetLit, dryLit;
    } cases[] = { { 0, false, false }, { 1, true, false }, { -1, false, true } };
    for (const auto& c : cases)
    {
        const auto image = paint (c.m, {});
        EXPECT_TRUE (showsAtCentre (image, c.wetLit ? layer (40) : mixAlt (40), 40)) << c.m;
        EXPECT_TRUE (showsAtCentre (image, c.dryLit ? mixAlt (41) : layer (41), 41)) << c.m;
    }
}

TEST_P (TapeFace, EachModeDrawsItsReplacementLayersAndOnlyThose)
{
    // The modes are, in order, char, sat, bias, noise, ovs and auto. The face as listed is { 0, 0,
    // 1, 0, 1, 0 }, and the other rows change a single field of it. With sat at 2, layers 25 and
    // 27 take their replacements while 26 stays as listed.
    const struct
    {
        const char* name;
        FaceModes modes;
        const char* key;
        int value;
        std::vector<int> replaced, kept;
    } cases[] = {
        { "sat 0 as listed", { 0, 0, 1, 0, 1, 0 }, nullptr, 0, {}, { 25, 26, 27 } },
        { "sat 1", { 0, 1, 1, 0, 1, 0 }, "sat", 1, { 25, 26 }, { 27 } },
        { "sat 2", { 0, 2, 1, 0, 1, 0 }, "sat", 2, { 25, 27 }, { 26 } },
        { "Hot", { 1, 0, 1, 0, 1, 0 }, "char", 1, { 11, 12 }, {} },
        { "bias Under", { 0, 0, 0, 0, 1, 0 }, "bias", 0, { 32, 33 }, { 34 } },
        { "bias Over", { 0, 0, 2, 0, 1, 0 }, "bias", 2, { 33, 34 }, { 32 } },
        { "Hiss", { 0, 0, 1, 2, 1, 0 }, "noise", 2, { 36, 38 }, { 37 } },
        { "1x", { 0, 0, 1, 0, 0, 0 }, "ovs", 0, { 45, 47 }, { 46, 48 } },
    };
    for (const auto& c : cases)
    {
        const auto image = paint (0, c.modes);
        for (const int index : c.replaced)
        {
            // Guards against a replacement with the listed fill, which would let the next check
            // pass without any replacement.
            ASSERT_NE (fill (replacement (c.key, c.value, index)), fill (layer (index)))
                << c.name << " " << index;
            EXPECT_TRUE (showsAtCentre (image, replacement (c.key, c.value, index), index))
                << c.name << " " << index;
        }
        // Catches a variant that reaches beyond its own layers.
        for (const int index : c.kept)
            EXPECT_TRUE (showsAtCentre (image, layer (index), index)) << c.name << " " << index;
    }
}

TEST_P (TapeFace, AutoGainTakesTheSwitchBodyAndARoundThumbFromItsVariant)
{
    // The two paintings differ in the last mode alone. Layer 20 is the switch body and 21 its
    // thumb.
    const auto off = paint (0, {}), on = paint (0, { 0, 0, 1, 0, 1, 1 });
    const auto body = replacement ("auto", 1, 20), thumb = replacement ("auto", 1, 21);
    EXPECT_EQ (thumb["class"].toString(), "kit-toggle-thumb");
    const auto t = drawing::readRect (thumb["bounds"]);
    const auto offThumb = drawing::readRect (layer (21)["bounds"]);
    ASSERT_NE (t, offThumb) << "the thumb moves to the other end";
    // The thumb's variant has bounds of its own, so each painting is probed at the centre of the
    // thumb it should show.
    EXPECT_TRUE (testing::pixelMatches (on, (int) t.getCentreX(), (int) t.getCentreY(), fill (thumb), 3));
    EXPECT_TRUE (testing::pixelMatches (off, (int) offThumb.getCentreX(), (int) offThumb.getCentreY(),
                                        fill (layer (21)), 3));
    // An ellipse: its bounds' corner shows the body, which the thumb's shadow darkens below it.
    EXPECT_TRUE (testing::pixelMatches (on, (int) t.getX() + 1, (int) t.getY() + 1, fill (body), 6));
    // One pixel below the thumb lies on the body within the shadow, so it must be darker than the
    // plain body fill.
    const auto under = on.getPixelAt ((int) t.getCentreX(), (int) t.getBottom() + 1);
    EXPECT_LT (under.getPerceivedBrightness(), fill (body).getPerceivedBrightness());
}

TEST_P (TapeFace, TheQualityThumbTravelsItsStripAtTheFraction)
{
    const auto slider = drawing::faceValue()["sliders"][0];
    const auto bounds = drawing::readRect (slider["bounds"]);
    const auto w = (float) slider["thumbWidth"];
    const auto ink = drawing::colourFromSpec (slider["ink"]);
    for (const float fraction : { 0.0f, 0.5f, 1.0f })
    {
        const auto image = paint (0, {}, fraction);
        // The thumb stays inside the strip, so its left edge travels the width less the thumb's
        // own. With a strip of 100 and a thumb of 20, the centre would be at 10, 50 and 90 for the
        // three fractions.
        const auto x = (int) (bounds.getX() + (bounds.getWidth() - w) * fraction + w / 2.0f);
        EXPECT_TRUE (testing::pixelMatches (image, x, (int) bounds.getCentreY(), ink, 3)) << fraction;
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, TapeFace, ::testing::ValuesIn (testing::allThemes));

/** A face of four layers: 0 with a mix look and a "sat" replacement of its own, 1 far from the
    painted area with a replacement inside it, 2 without bounds, 3 a bar reaching far beyond its
    bounds. */
const char* fixtureFace (const char* name, int& size)
{
    // Static, so the pointer handed out stays valid after the return.
    static const std::string face = []
    {
        // Writes one square-cornered surface layer as JSON. The role is left empty and the colour
        // given as plain numbers, which the tests compare exactly.
        const auto surface = [] (const char* bounds, const char* rgba)
        {
            return std::string (R"({"kind": "surface", "bounds": )") + bounds +
                   R"(, "radius": 0, "background": {"role": "", "rgba": )" + rgba + "}}";
        };
        const auto theme =
            "{\"layers\": [" + surface ("[0, 0, 100, 100]", "[255, 0, 0, 255]") + ", " +
            surface ("[1000, 800, 10, 10]", "[0, 0, 255, 255]") + ", " +
            R"({"kind": "vector", "tag": "rect", "attributes": {"x": "0", "y": "150", "width": "40", "height": "40"}, "fill": {"role": "", "rgba": [255, 255, 0, 255]}}, )" +
            R"({"kind": "vector", "bounds": [300, 300, 40, 40], "tag": "rect", "attributes": {"x": "300", "y": "300", "width": "400", "height": "40"}, "fill": {"role": "", "rgba": [255, 128, 0, 255]}})" +
            "], \"mixAlt\": {\"0\": " + surface ("[0, 0, 100, 100]", "[0, 255, 0, 255]") +
            "}, \"variants\": {\"sat\": {\"1\": {\"0\": " +
            surface ("[0, 0, 100, 100]", "[255, 0, 255, 255]") +
            ", \"1\": " + surface ("[0, 0, 100, 100]", "[0, 255, 255, 255]") + "}}}}";
        // The same layers under each theme name, so the result does not depend on the theme in
        // force.
        return "{\"dark\": " + theme + ", \"dorvik\": " + theme + ", \"dorvik-dark\": " + theme + "}";
    }();
    // This face consists of the paint description alone; other names answer null with a size of 0.
    if (juce::String (name) != "paint_json")
    {
        size = 0;
        return nullptr;
    }
    size = (int) face.size();
    return face.data();
}

class FixtureFace : public ::testing::Test
{
protected:
    void SetUp() override { drawing::setFaceSource (&fixtureFace, { "paint_json" }); }
    // Runs even after a failed assertion, so the small face does not leak into other suites.
    void TearDown() override { drawing::setFaceSource (&findResource, { "paint_json", "scene_json" }); }

    /** Paints within a clip of the top-left 200 × 200; answers the layers painted. */
    static int paint (juce::Image& image, int mixState, const FaceModes& modes)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (0, 0, 200, 200);
        return paintFaceLayers (g, mixState, modes, 0.0f);
    }
};

TEST_F (FixtureFace, AVariantWinsOverTheMixLookAndCullingGoesByTheListedBounds)
{
    // Layer 0 is red as listed, green as its mix look and magenta as its "sat" variant. Between
    // the ends of the mix both of the last two apply, and magenta must win over green.
    const struct
    {
        const char* name;
        int mixState, saturation;
        juce::Colour first;
    } cases[] = {
        { "wet, listed", 1, 0, juce::Colour (255, 0, 0) },
        { "between, mix look", 0, 0, juce::Colour (0, 255, 0) },
        { "between, variant", 0, 1, juce::Colour (255, 0, 255) },
        { "wet, variant", 1, 1, juce::Colour (255, 0, 255) },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 1100, 900, true);
        FaceModes modes;
        modes.saturation = c.saturation;
        // Layer 1 lies far outside the clip, so neither it nor its replacement inside the clip
        // paints; the layer without bounds always does.
        EXPECT_EQ (paint (image, c.mixState, modes), 2) << c.name;
        // Layer 1's replacement is cyan and covers this point after layer 0, so it would show here
        // if it were painted. Layer 3 is not counted either: grown by 80 it starts at 220, beyond
        // the clip at 200.
        EXPECT_EQ (image.getPixelAt (50, 50), c.first) << c.name;
        EXPECT_EQ (image.getPixelAt (20, 170), juce::Colour (255, 255, 0)) << c.name;
    }
}

TEST_F (FixtureFace, ALayerIsClippedToItsBoundsGrownBy80)
{
    juce::Image image (juce::Image::ARGB, 1100, 900, true);
    {
        juce::Graphics g (image);
        paintFaceLayers (g, 0, {}, 0.0f);
    }
    // The bar is drawn from x = 300 to 700, but its bounds end at 340. Grown by 80 they reach 420,
    // so 419 is painted and 421 is not.
    const juce::Colour orange (255, 128, 0);
    EXPECT_EQ (image.getPixelAt (310, 320), orange);
    EXPECT_EQ (image.getPixelAt (419, 320), orange) << "inside the margin";
    EXPECT_EQ (image.getPixelAt (421, 320), juce::Colours::transparentBlack) << "beyond it";
    EXPECT_EQ (image.getPixelAt (690, 320), juce::Colours::transparentBlack);
}

TEST_F (FixtureFace, AMaskWithoutTheLayersGrownBoundsSkipsIt)
{
    // A mask of the bottom-right cells alone: the first layer's bounds grown by 80 miss it.
    juce::Image image (juce::Image::ARGB, 1100, 900, true);
    juce::Graphics g (image);
    drawing::PaintMask mask;
    {
        juce::Graphics clipped (image);
        // The clip given to the mask covers x 900 to 1100 and y 700 to 900. Layer 1 grown by 80
        // begins at (920, 720) and meets it, while layers 0 and 3 end at 180 and 420.
        clipped.reduceClipRegion (900, 700, 200, 200);
        mask.setUp (clipped, 1100, 900, {}, 1.0f);
    }
    // g itself has no reduced clip, so a layer left out here was skipped by the mask. The scope is
    // declared after the mask and so ends before it is destroyed.
    const drawing::PaintMask::Scope scope (&mask);
    EXPECT_EQ (paintFaceLayers (g, 0, {}, 0.0f), 2) << "the far layer and the one without bounds";
    EXPECT_EQ (image.getPixelAt (50, 50), juce::Colours::transparentBlack);
    EXPECT_EQ (image.getPixelAt (1005, 805), juce::Colour (0, 0, 255));
}
} // namespace
} // namespace corvane::tape
