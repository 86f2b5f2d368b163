/*
 * Checks the cache of pre-rendered soft shapes and the drawing of its images. A request is reduced
 * to rounded size, radius and pixel scale, looked up in one map shared by the owners alive, and
 * rendered only on a miss. The tests tell a hit from a miss by image identity and by the number of
 * entries. That count is meaningful only from a known start, so the fixture empties the map before
 * each test.
 */
#include "design/app/SoftCache.h"
#include "design/app/tests/PaintSupport.h"
#include "design/tokens/Palette.h"

#include <set>

namespace mirelo::soft
{
namespace
{
using testing::paintImage;

/** One owner for the test and a scratch context at a chosen pixel scale. */
class SoftCache : public ::testing::Test
{
protected:
    // The owner member is built before this body runs, so the call empties a live map, including
    // one that another owner has kept alive.
    SoftCache() { clearCache(); }

    std::size_t cached() const { return owner.getState().images.size(); }

    // Asks for one image and leaves the pixel scale and the margin in the members, which hold the
    // values of the latest call only. The small canvas is never drawn on; it just carries the
    // transform from which the scale is read.
    juce::Image render (juce::Rectangle<float> area, float radius, bool inset = false,
                        float physicalScale = 1.0f)
    {
        juce::Image canvas (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (physicalScale));
        return renderSoftImage (g, area, radius, { 3.0f, 2.0f }, inset, false, scale, bleed);
    }

    CacheOwner owner;
    float scale = 0.0f;
    int bleed = 0;
};

TEST_F (SoftCache, ShapesThatDifferByFractionsOfAPixelShareOneImage)
{
    // Both requests round to 40 by 20 with radius 6, and the position plays no part in the match.
    const auto first = render ({ 10.3f, 10.2f, 39.6f, 20.4f }, 6.2f);
    const auto second = render ({ 0.0f, 0.0f, 40.4f, 19.6f }, 5.8f);
    ASSERT_TRUE (first.isValid());
    // Comparing juce::Image objects compares the pixel data they share, not the pixels, so
    // equality here means a cache hit.
    EXPECT_EQ (first, second);
    EXPECT_EQ (cached(), 1u);
    // Raised images reach round (blur + offset) + 2 beyond the shape on every side.
    EXPECT_EQ (bleed, 7);
    // The blur and offset add up to 5, plus 2 makes 7 on each side: 40 + 14 = 54 and 20 + 14 = 34.
    EXPECT_EQ (first.getWidth(), 54);
    EXPECT_EQ (first.getHeight(), 34);
}

TEST_F (SoftCache, RadiusIsClampedToHalfTheShorterSideAndNeverNegative)
{
    const struct
    {
        // The shorter side is 20, so 10 is the largest radius and 50 ends up there. Values below
        // zero end at 0.
        float radius, sameAs;
    } cases[] = { { 50.0f, 10.0f }, { 10.4f, 10.0f }, { -3.0f, 0.0f }, { -0.2f, 0.0f } };
    for (auto c : cases)
    {
        // Emptied for each case, so a count of 1 proves that both requests landed on the same
        // entry.
        clearCache();
        const auto image = render ({ 0, 0, 40, 20 }, c.radius);
        EXPECT_EQ (image, render ({ 0, 0, 40, 20 }, c.sameAs)) << c.radius;
        EXPECT_EQ (cached(), 1u) << c.radius;
    }
    EXPECT_NE (render ({ 0, 0, 40, 20 }, 5.0f), render ({ 0, 0, 40, 20 }, 0.0f));
}

TEST_F (SoftCache, ScaleIsRoundedToHalvesClampedAndPartOfTheKey)
{
    // Doubling, rounding and halving gives the steps: 1.2 becomes 2.4, then 2, then 1.0, while 1.3
    // becomes 2.6, then 3, then 1.5. The result is held between 1 and 4.
    const struct
    {
        float physical, scale;
    } cases[] = { { 1.0f, 1.0f }, { 1.2f, 1.0f }, { 1.3f, 1.5f },
                  { 2.0f, 2.0f }, { 0.5f, 1.0f }, { 5.0f, 4.0f } };
    // Addresses can stand for images here because the map keeps each one alive, so none is freed
    // and its address reused during the loop.
    std::set<juce::ImagePixelData*> distinct;
    for (auto c : cases)
    {
        const auto image = render ({ 0, 0, 40, 20 }, 4.0f, false, c.physical);
        EXPECT_FLOAT_EQ (scale, c.scale) << c.physical;
        EXPECT_EQ (image.getWidth(), juce::roundToInt ((40.0f + 14.0f) * c.scale)) << c.physical;
        distinct.insert (image.getPixelData());
    }
    // One image per distinct scale: 1, 1.5, 2 and 4.
    EXPECT_EQ (distinct.size(), 4u);
    EXPECT_EQ (cached(), 4u);

    const auto inset = render ({ 0, 0, 40, 20 }, 4.0f, true, 2.0f);
    // An inset image stays inside its shape and has no margin, so the width is just 40 * 2.
    EXPECT_EQ (inset.getWidth(), 80);
    EXPECT_EQ (inset.getHeight(), 40);
}

TEST_F (SoftCache, ShapesUnderAPixelRenderNothing)
{
    // The sizes 0.4 and 0.49 round to zero and -5 is negative. Each gives a null image, and none
    // leaves an entry behind.
    for (auto area : { juce::Rectangle<float> (0, 0, 0.4f, 10), { 0, 0, 10, 0.49f }, { 0, 0, -5, 10 } })
        for (bool inset : { false, true })
            EXPECT_TRUE (render (area, 2.0f, inset).isNull()) << area.toString();
    EXPECT_EQ (cached(), 0u);
}

TEST_F (SoftCache, MoreThanFourHundredImagesEmptyTheMapOnTheNextMiss)
{
    // The size is tested on a miss, before the new image goes in, and only a count above 400
    // empties the map. Width 401 finds 400 entries and is added; width 402 finds 401, clears them
    // and remains alone.
    for (int width = 1; width <= 400; ++width)
        render ({ 0, 0, (float) width, 3 }, 0.0f);
    EXPECT_EQ (cached(), 400u);

    render ({ 0, 0, 401, 3 }, 0.0f);
    EXPECT_EQ (cached(), 401u) << "400 images is not yet too many";

    render ({ 0, 0, 1, 3 }, 0.0f);
    EXPECT_EQ (cached(), 401u) << "a hit never empties the map";

    const auto fresh = render ({ 0, 0, 402, 3 }, 0.0f);
    EXPECT_EQ (cached(), 1u);
    EXPECT_EQ (owner.getState().images.begin()->second, fresh);
}

TEST_F (SoftCache, ClearCacheEmptiesTheMapSoTheNextPaintRendersAgain)
{
    // Holding this image keeps its pixel data allocated after the clear, so the new one cannot get
    // the same address and look like a hit.
    const auto before = render ({ 0, 0, 30, 30 }, 15.0f, true);
    clearCache();
    EXPECT_EQ (cached(), 0u);
    const auto after = render ({ 0, 0, 30, 30 }, 15.0f, true);
    EXPECT_NE (before, after);
    EXPECT_EQ (cached(), 1u);
}

// Does without the fixture, whose owner would keep the map alive and hide what happens when the
// last one goes.
TEST (SoftCacheOwners, EveryOwnerAliveSharesOneMap)
{
    juce::Image canvas (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (canvas);
    float scale = 0.0f;
    int bleed = 0;
    {
        CacheOwner first;
        first.getState().images.clear();
        renderSoftImage (g, { 0, 0, 20, 20 }, 4.0f, { 3, 2 }, false, false, scale, bleed);
        CacheOwner second;
        EXPECT_EQ (&first.getState(), &second.getState());
        EXPECT_EQ (second.getState().images.size(), 1u);
    }
    // The shared handle does not own the map, so it expires with the last owner.
    EXPECT_TRUE (sharedState.expired());

    // With no owner the image is still made, but nothing keeps it.
    EXPECT_TRUE (renderSoftImage (g, { 0, 0, 20, 20 }, 4.0f, { 3, 2 }, false, false, scale, bleed).isValid());
    // Clearing must also work while no map exists, and the next owner must start with an empty
    // one.
    clearCache();
    CacheOwner later;
    EXPECT_TRUE (later.getState().images.empty());
}

TEST_F (SoftCache, InsetImageIsDarkAlongTopAndLeftAndLightAlongBottomAndRight)
{
    corvane::tokens::testing::ThemeGuard guard;
    for (corvane::tokens::Theme theme : { 0, 1, 2 })
    {
        corvane::tokens::setTheme (theme);
        // Rendered images hold the colours of the palette they were drawn with, so the cache is
        // emptied after the switch and before the next request.
        clearCache();
        for (bool deep : { false, true })
        {
            juce::Image canvas (juce::Image::ARGB, 4, 4, true);
            juce::Graphics g (canvas);
            const auto image =
                renderSoftImage (g, { 0, 0, 60, 40 }, 6.0f, { 3, 2 }, true, deep, scale, bleed);
            const auto dark = deep ? palette::black : palette::edgeDark;
            const auto nearer = [] (juce::Colour pixel, juce::Colour a, juce::Colour b)
            {
                // Soft edges are partly transparent, so the pixel is made opaque first. Otherwise
                // the difference in alpha could outweigh the difference in colour.
                return testing::colourDistance (pixel.withAlpha (1.0f), a) <
                       testing::colourDistance (pixel.withAlpha (1.0f), b);
            };
            SCOPED_TRACE (juce::String (theme) + (deep ? " deep" : ""));
            // The four samples lie one pixel in from the middle of each side of the 60 by 40
            // image, away from the corners where dark and light meet.
            EXPECT_TRUE (nearer (image.getPixelAt (1, 20), dark, palette::raisedLight));
            EXPECT_TRUE (nearer (image.getPixelAt (30, 1), dark, palette::raisedLight));
            EXPECT_TRUE (nearer (image.getPixelAt (58, 20), palette::raisedLight, dark));
            EXPECT_TRUE (nearer (image.getPixelAt (30, 38), palette::raisedLight, dark));
            EXPECT_LT (image.getPixelAt (30, 20).getAlpha(), 20) << "the middle stays clear";
        }
    }
}

TEST (SoftImageDrawing, CoversItsLogicalSizeAtAnyScale)
{
    juce::Image source (juce::Image::ARGB, 20, 20, true);
    source.clear (source.getBounds(), juce::Colours::red);

    // The source is 20 pixels wide, so it covers 20 / 2 = 10 units at scale 2 and 20 / 4 = 5 at
    // scale 4. The position is rounded to whole units: 5.4 goes to 5 and 5.6 to 6.
    const struct
    {
        float x, y, scale;
        juce::Rectangle<int> covered;
    } cases[] = { { 5.4f, 5.6f, 1.0f, { 5, 6, 20, 20 } },
                  { 5.0f, 5.0f, 2.0f, { 5, 5, 10, 10 } },
                  { 2.0f, 3.0f, 4.0f, { 2, 3, 5, 5 } } };
    for (auto c : cases)
    {
        // A translucent colour left by an earlier stroke must not fade the image.
        const auto image = paintImage (40, 40,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.setColour (juce::Colours::black.withAlpha (0.3f));
                                           drawSoftImage (g, source, c.x, c.y, c.scale);
                                       });
        SCOPED_TRACE (c.scale);
        EXPECT_TRUE (testing::pixelIs (image, c.covered.getX(), c.covered.getY(), juce::Colours::red));
        // getRight() and getBottom() are one past the covered area, so the last red pixel is one
        // less, and the pixel at those coordinates must still be clear.
        EXPECT_TRUE (testing::pixelIs (image, c.covered.getRight() - 1, c.covered.getBottom() - 1,
                                       juce::Colours::red));
        EXPECT_EQ (image.getPixelAt (c.covered.getRight(), c.covered.getBottom()).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (c.covered.getX() - 1, c.covered.getY() - 1).getAlpha(), 0);
    }
}
} // namespace
} // namespace mirelo::soft
