/*
 * Tests the cache of blurred shadow images, the surface painting that fills it, and the path hash
 * and rounded box path. The cache is one shared object, so the fixture empties it around each of
 * its tests and the counts then come from that test alone. Some tests paint a surface and look at
 * the keys and byte total left behind, others call find directly with a path, colour, radius and
 * offset. The surface painting tests at the end sample pixels and do not look at the cache.
 */
#include "plugin/drawing/ShadowCache.h"
#include "plugin/drawing/Surface.h"
#include "plugin/drawing/tests/DrawingTestSupport.h"

namespace corvane::drawing
{
namespace
{
using namespace testing;

class ShadowCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { empty(); }
    void TearDown() override { empty(); }
    // The byte total is stored apart from the entries, so both must be reset together or the next
    // test starts with a count that matches no images.
    static void empty()
    {
        shadowCache().entries.clear();
        shadowCache().bytes = 0;
    }

    // The shadow text goes straight between the array brackets, so it may be one object or several
    // joined by commas.
    static juce::var style (const std::string& shadow)
    {
        return juce::JSON::parse ("{\"background\": " + ink (juce::Colours::white) +
                                  ", \"radius\": 4, \"shadows\": [" + shadow + "]}");
    }

    static std::string shadow (float blur, juce::Colour colour, bool inset = false)
    {
        return "{\"x\": 1, \"y\": 3, \"blur\": " + std::to_string (blur) +
               ", \"spread\": 0, \"inset\": " + (inset ? "true" : "false") + ", \"ink\": " + ink (colour) +
               "}";
    }

    juce::Image canvas { juce::Image::ARGB, 120, 80, true };
};

TEST_F (ShadowCacheTest, BlurHalvedToTheNearestEvenRadius)
{
    struct Case
    {
        float blur;
        int radius;
    };
    // Half the blur is rounded with ties going to the even number: 3 gives 1.5 and so 2, 5 gives
    // 2.5 and also 2, 7 gives 3.5 and so 4. Blur 1 gives 0.5, which would round to 0, yet a radius
    // of 1 is expected.
    for (const auto& c : { Case { 3, 2 }, Case { 5, 2 }, Case { 1, 1 }, Case { 7, 4 } })
    {
        for (const bool inset : { false, true })
        {
            empty();
            juce::Graphics g (canvas);
            paintSurface (g, { 20, 20, 40, 30 }, style (shadow (c.blur, juce::Colours::black, inset)), false);
            // This has to be an ASSERT, since with an empty map the next check would dereference
            // the end iterator.
            ASSERT_EQ (shadowCache().entries.size(), 1u) << c.blur;
            EXPECT_EQ (std::get<3> (shadowCache().entries.begin()->first), c.radius)
                << c.blur << " inset " << inset;
        }
    }
}

TEST_F (ShadowCacheTest, NoEntryWithoutBlurOrWithAClearColour)
{
    juce::Graphics g (canvas);
    paintSurface (g, { 20, 20, 40, 30 }, style (shadow (0, juce::Colours::black)), false);
    paintSurface (g, { 20, 20, 40, 30 }, style (shadow (6, juce::Colours::transparentBlack)), false);
    paintSurface (g, { 20, 20, 40, 30 }, style (shadow (6, juce::Colours::transparentBlack, true)), false);
    EXPECT_TRUE (shadowCache().entries.empty());
    EXPECT_EQ (shadowCache().bytes, 0);
}

TEST_F (ShadowCacheTest, SecondPaintOfTheFaceRendersNoShadow)
{
    ThemeGuard guard;
    tokens::setTheme (0);
    juce::Image face (juce::Image::ARGB, 400, 300, true);
    auto paint = [&face]
    {
        juce::Graphics g (face);
        const auto theme = themeOf (syntheticScene().root);
        // Among the face's surfaces, orders 4 and 6 have both a blur and a visible shadow colour.
        // Order 5 has a clear shadow and order 7 no blur, so those two add no entry.
        for (const auto& layer : *theme["layers"].getArray())
            if (layer["kind"] == "surface")
                paintSurface (g, readRect (layer["bounds"]), layer, false);
    };
    paint();
    const auto entries = shadowCache().entries.size();
    const auto bytes = shadowCache().bytes;
    // Without this check the test would also pass if neither paint cached anything.
    EXPECT_GT (entries, 0u);
    paint();
    EXPECT_EQ (shadowCache().entries.size(), entries);
    EXPECT_EQ (shadowCache().bytes, bytes);
}

TEST_F (ShadowCacheTest, EntrySitsAroundTheBlurredShapeAndMatchesTheColour)
{
    juce::Path box;
    box.addRectangle (10.0f, 10.0f, 20.0f, 20.0f);
    const auto colour = juce::Colour ((juce::uint8) 255, 0, 0, (juce::uint8) 128);
    // The image reaches radius + 1 = 3 pixels past the shape on each side, giving 20 + 2 × 3 = 26.
    // Its corner is the shape's corner plus the offset minus that margin: 10 + 3 - 3 = 10 and 10 +
    // 4 - 3 = 11.
    const auto& entry = shadowCache().find (box, colour, 2, { 3, 4 });
    EXPECT_EQ (entry.x, 10);
    EXPECT_EQ (entry.y, 11);
    EXPECT_EQ (entry.image.getWidth(), 26);
    EXPECT_EQ (entry.image.getHeight(), 26);
    EXPECT_TRUE (near (entry.image.getPixelAt (13, 13), colour, 2)) << "inside, the coverage is full";
    EXPECT_EQ (entry.image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (shadowCache().bytes, 26 * 26 * 4);

    juce::Path speck;
    // By the same margin, an empty shape at radius 0 would need 0 + 2 × 1 = 2 pixels, just within
    // the size that gets no image.
    speck.addRectangle (0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE (shadowCache().find (speck, colour, 0, {}).image.isValid())
        << "two pixels or less stay empty";
}

TEST_F (ShadowCacheTest, PastTheBudgetTheCacheEmptiesAndCountsFromTheNewest)
{
    juce::Path big;
    // Radius 1 adds 2 pixels on each side, so 2996 becomes an image 3000 wide and high.
    big.addRectangle (0.0f, 0.0f, 2996.0f, 2996.0f);
    const std::int64_t imageBytes = 3000LL * 3000 * 4;
    // The path stays the same and the colour alone changes, so each call needs an image of its
    // own.
    for (int i = 0; i < 3; ++i)
        shadowCache().find (big, juce::Colour (0xff000000 + (juce::uint32) i), 1, {});
    // Three images of 36 MB pass 96 MiB on the third.
    EXPECT_EQ (shadowCache().entries.size(), 1u);
    EXPECT_EQ (shadowCache().bytes, imageBytes);
    EXPECT_EQ (std::get<0> (shadowCache().entries.begin()->first), 0xff000002u);
}

TEST (PathHash, PointsAgreeToASixtyFourthOfAUnit)
{
    // Coordinates count in steps of 1/64: 10.0 is 640 steps, 10.004 is 640.256 and falls on the
    // same step, while 10.03 is 641.92 and does not. The winding rule is hashed too, because it
    // can change which areas of the same outline are filled.
    auto rect = [] (float x, bool nonZero)
    {
        juce::Path path;
        path.setUsingNonZeroWinding (nonZero);
        path.addRoundedRectangle (x, 10.0f, 30.0f, 20.0f, 4.0f);
        return path;
    };
    EXPECT_EQ (pathHash (rect (10.0f, true)), pathHash (rect (10.004f, true)));
    EXPECT_NE (pathHash (rect (10.0f, true)), pathHash (rect (10.03f, true)));
    EXPECT_NE (pathHash (rect (10.0f, true)), pathHash (rect (10.0f, false)));
    EXPECT_EQ (pathHash ({}), (0x14650FB0739D0383ull ^ 1ull) * 0x100000001B3ull);
}

TEST (RoundedBox, EqualRadiiMakeOneRoundedRectangleClampedToTheShortSide)
{
    // Half the short side is 10 / 2 = 5, so a radius of 10 is drawn as 5. Comparing hashes stands
    // in for comparing the paths point by point.
    juce::Path expected;
    expected.addRoundedRectangle (0.0f, 0.0f, 30.0f, 10.0f, 5.0f);
    EXPECT_EQ (pathHash (roundedBoxPath ({ 0, 0, 30, 10 }, juce::JSON::parse ("[10, 10, 10, 10]"), 0)),
               pathHash (expected));
    EXPECT_EQ (pathHash (roundedBoxPath ({ 0, 0, 30, 10 }, juce::JSON::parse ("[10, 10]"), 10)),
               pathHash (expected))
        << "radii that are not four fall back to radius";

    // Radii run clockwise from the top left. At radius 5 the top-right arc would be centred on
    // (25, 5), and the point (29.5, 0.5) lies about 6.4 away, outside it.
    const auto mixed = roundedBoxPath ({ 0, 0, 30, 10 }, juce::JSON::parse ("[0, 10, 0, 10]"), 0);
    EXPECT_TRUE (mixed.contains (0.3f, 0.3f)) << "square top-left";
    EXPECT_TRUE (mixed.contains (29.7f, 9.7f)) << "square bottom-right";
    EXPECT_FALSE (mixed.contains (29.5f, 0.5f)) << "rounded top-right";
    EXPECT_FALSE (mixed.contains (0.5f, 9.5f)) << "rounded bottom-left";
}

TEST (SurfacePainting, GroupOpacityFadesFillAndBordersTogether)
{
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    paintSurface (g, { 10, 10, 40, 20 },
                  juce::JSON::parse ("{\"opacity\": 0.5, \"background\": " + ink (juce::Colours::white) +
                                     ", \"radius\": 0, \"borders\": " + borders (4, juce::Colours::black) +
                                     "}"),
                  false);
    // Fill and border are composed first and faded once, so both end near 255 × 0.5. Fading each
    // on its own would give 0.75 of full alpha, about 191, where the border covers the fill.
    EXPECT_NEAR (image.getPixelAt (30, 20).getAlpha(), 128, 2);
    EXPECT_NEAR (image.getPixelAt (11, 20).getAlpha(), 128, 2) << "a border over the fill is no darker";
    EXPECT_LT (brightness (image.getPixelAt (11, 20)), 30);
}

TEST (SurfacePainting, UnequalBordersAreFourLinesAndGradientsFollowTheCssGeometry)
{
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff);
    juce::Image image (juce::Image::ARGB, 120, 120, true);
    {
        juce::Graphics g (image);
        paintSurface (g, { 10, 10, 100, 100 },
                      juce::JSON::parse ("{\"background\": " + ink (juce::Colours::transparentBlack) +
                                         ", \"gradient\": {\"kind\": \"linear\", \"angle\": 45, \"stops\": "
                                         "[{\"offset\": 0, \"ink\": " +
                                         ink (red) + "}, {\"offset\": 1, \"ink\": " + ink (blue) + "}]}}"),
                      false);
    }
    EXPECT_TRUE (near (image.getPixelAt (11, 108), red, 10)) << "45 degrees starts at the bottom-left corner";
    EXPECT_TRUE (near (image.getPixelAt (108, 11), blue, 10)) << "and ends at the top-right corner";

    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        paintSurface (g, { 10, 10, 100, 100 },
                      juce::JSON::parse ("{\"radius\": 20, \"borders\": [{\"width\": 2, \"ink\": " +
                                         ink (red) + "}, {\"width\": 2, \"ink\": " + ink (blue) +
                                         "}, {\"width\": 2, \"ink\": " + ink (red) +
                                         "}, {\"width\": 2, \"ink\": " + ink (blue) + "}]}"),
                      false);
    }
    // Each line straddles its edge: the top one, 2 wide at y = 10, covers 9 to 11, so pixel row 9
    // outside the box is coloured. The list runs top, right, bottom, left, and the differing
    // colours rule out a single outline.
    EXPECT_TRUE (near (image.getPixelAt (60, 9), red)) << "top line centred on the edge";
    EXPECT_TRUE (near (image.getPixelAt (109, 60), blue)) << "right line";
    EXPECT_TRUE (near (image.getPixelAt (9, 60), blue)) << "left line";
    EXPECT_GT (image.getPixelAt (10, 10).getAlpha(), 200) << "corner radii do not shape side lines";
}

TEST (SurfacePainting, OneStopGradientFillsWithThatStop)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    const auto green = juce::Colour (0xff00c000);
    paintSurface (
        g, { 0, 0, 40, 40 },
        juce::JSON::parse ("{\"gradient\": {\"kind\": \"radial\", \"centre\": [0.5, 0.5], \"stops\": "
                           "[{\"offset\": 0.3, \"ink\": " +
                           ink (green) + "}]}}"),
        false);
    // The single stop sits at 0.3, so the centre lies before it and the corner beyond it; both
    // must take its colour.
    EXPECT_TRUE (near (image.getPixelAt (2, 2), green, 2));
    EXPECT_TRUE (near (image.getPixelAt (20, 20), green, 2));
}
} // namespace
} // namespace corvane::drawing
