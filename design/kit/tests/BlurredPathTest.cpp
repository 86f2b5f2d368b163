/*
 * Tests the blurred-shadow cache and the surface painters that feed it. The tests draw onto plain
 * images, then look into blurCache() for the keys, order, byte total and pixel data of its masks,
 * or sample single pixels of the result. The fixture empties that shared cache around each test,
 * so entry counts and front() refer to the test's own draws.
 */
#include "design/kit/BlurredPath.h"
#include "design/kit/Surfaces.h"
#include "design/tokens/TokenLookup.h"
#include "design/tokens/tests/TokenTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::kit
{
namespace
{
using tokens::testing::ThemeGuard;

/** Starts each test with an empty cache on this thread. */
class BlurCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { empty(); }
    void TearDown() override { empty(); }

    static void empty()
    {
        // Entries and byte total are separate fields and must be reset together, or the total
        // would still count the masks just dropped.
        blurCache().entries.clear();
        blurCache().totalBytes = 0;
    }

    static juce::Path box (float x, float y, float w, float h)
    {
        juce::Path path;
        path.addRoundedRectangle (x, y, w, h, 4.0f);
        return path;
    }

    static int alphaAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha(); }

    juce::Image canvas { juce::Image::ARGB, 200, 120, true };
};

// The third draw repeats the first one's path, radius and offset in another colour. It must reuse
// that mask, so colour is no part of the match, and leave it at the front, so a hit does not renew
// an entry's age.
TEST_F (BlurCacheTest, RepeatedDrawsShareOneMaskWithoutReordering)
{
    juce::Graphics g (canvas);
    drawBlurredPath (g, box (10, 10, 40, 30), juce::Colours::black, 4, {});
    drawBlurredPath (g, box (90, 10, 40, 30), juce::Colours::black, 4, {});
    // Copying a juce::Image shares its pixel data, so equal pointers below mean the very same
    // mask, which this copy also keeps alive.
    const auto first = blurCache().entries.front().mask;
    drawBlurredPath (g, box (10, 10, 40, 30), juce::Colours::red, 4, {});

    ASSERT_EQ (blurCache().entries.size(), 2u);
    EXPECT_EQ (blurCache().entries.front().mask.getPixelData(), first.getPixelData());
    // A radius of 4 pads the path by 5, one more than the radius.
    EXPECT_EQ (blurCache().entries.front().key.area.getX(), 10 - 5);
    EXPECT_EQ (blurCache().totalBytes, blurCache().entries[0].bytes + blurCache().entries[1].bytes);
    EXPECT_GT (canvas.getPixelAt (30, 25).getRed(), 200); // the later colour fills the shared mask
}

TEST_F (BlurCacheTest, ZeroBlurUsesRadiusOne)
{
    juce::Graphics g (canvas);
    // The shadow's values are inset, x, y, blur, spread and colour: here a blur of 0 with an
    // offset of 2 downwards.
    paintBoxRecipe (g, { 20, 20, 40, 30 }, 4.0f, { false, 0, 2, 0, 0, juce::Colours::black });
    ASSERT_EQ (blurCache().entries.size(), 1u);
    EXPECT_EQ (blurCache().entries.front().key.radius, 1);
    EXPECT_EQ (blurCache().entries.front().key.offset, juce::Point<int> (0, 2));
}

TEST_F (BlurCacheTest, NegativeSpreadShrinksOuterAndGrowsInsetBoxes)
{
    const juce::Rectangle<float> rect (40, 30, 80, 50);
    auto outerArea = [&] (float spread)
    {
        // Emptied before each draw so that front() is the mask of this spread.
        empty();
        juce::Graphics g (canvas);
        paintBoxRecipe (g, rect, 4.0f, { false, 0, 0, 2, spread, juce::Colours::black });
        return blurCache().entries.front().key.area;
    };
    // Blur 2 pads by 3: the box at 40, 30 sized 80 by 50 gives 37, 27 and 86 by 56. Spread -6
    // first shrinks the box to 46, 36 and 68 by 38, and spread 3 grows it to 37, 27 and 86 by 56,
    // before the same padding.
    EXPECT_EQ (outerArea (0), juce::Rectangle<int> (37, 27, 86, 56));
    EXPECT_EQ (outerArea (-6), juce::Rectangle<int> (43, 33, 74, 44));
    EXPECT_EQ (outerArea (3), juce::Rectangle<int> (34, 24, 92, 62));

    // An inset shadow darkens the inside of the box near its edge; a negative spread moves the
    // inner box outwards, so less of the inside is shaded.
    auto insetAlphaInside = [&] (float spread)
    {
        juce::Image image (juce::Image::ARGB, 200, 120, true);
        juce::Graphics g (image);
        paintBoxRecipe (g, rect, 4.0f, { true, 0, 0, 3, spread, juce::Colours::black });
        // One row below the box's top edge at y = 30, well within the reach of blur 3 and midway
        // along the width, away from the corners.
        return alphaAt (image, 80, 31);
    };
    const int plain = insetAlphaInside (0);
    EXPECT_GT (plain, 0);
    EXPECT_LT (insetAlphaInside (-3), plain);
    EXPECT_GT (insetAlphaInside (3), plain);
    EXPECT_EQ (alphaAt (canvas, 10, 10), 0); // nothing outside the box's clip
}

TEST_F (BlurCacheTest, ShadowAreaUnderThreePixelsDrawsNothing)
{
    struct Case
    {
        int visibleWidth;
        bool drawn;
    };
    // The cache entry stands for "drawn", because the pixels cannot tell: with 3 visible pixels
    // the path starts at x = 103 and its mask at x = 100, just past the image, yet still inside
    // the clip grown to 103.
    for (auto c : { Case { 2, false }, Case { 3, true }, Case { 1, false } })
    {
        empty();
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        // Radius 2 pads by 3: the mask area starts 3 pixels left of the path, so a path at
        // x = 100 + 3 - w leaves w pixels of the area inside the clip grown by the pad.
        const float x = 100.0f + 3.0f - (float) c.visibleWidth + 3.0f;
        drawBlurredPath (g, box (x, 10, 40, 30), juce::Colours::black, 2, {});
        EXPECT_EQ (blurCache().entries.size(), c.drawn ? 1u : 0u) << c.visibleWidth;
    }
}

TEST_F (BlurCacheTest, OldestMaskGoesWhenTheCacheIsFull)
{
    juce::Graphics g (canvas);
    // Runs one step past the limit, so exactly one mask has to go. Splitting i into i % 100 and i
    // / 100 gives each draw its own offset and therefore its own key; the last, i = 256, has
    // offset 56, 2.
    for (int i = 0; i <= (int) BlurCache::maxEntries; ++i)
        drawBlurredPath (g, box (10, 10, 20, 20), juce::Colours::black, 2, { i % 100, i / 100 });

    ASSERT_EQ (blurCache().entries.size(), BlurCache::maxEntries);
    EXPECT_EQ (blurCache().entries.front().key.offset, juce::Point<int> (1, 0)); // the first one went
    EXPECT_EQ (blurCache().entries.back().key.offset, juce::Point<int> (56, 2));
    std::size_t total = 0;
    // Summed afresh to show that dropping a mask also takes its bytes off the running total.
    for (auto& entry : blurCache().entries)
        total += entry.bytes;
    EXPECT_EQ (blurCache().totalBytes, total);
}

TEST_F (BlurCacheTest, MaskOverTheByteLimitIsDrawnButNeverKept)
{
    {
        juce::Graphics g (canvas);
        // A small mask is cached first, so the rounds below also show that an oversized one pushes
        // out nothing already kept.
        drawBlurredPath (g, box (10, 10, 20, 20), juce::Colours::black, 2, {});
    }
    const auto keptBytes = blurCache().totalBytes;

    // The second round shows that the mask is drawn correctly again even though the first round
    // left nothing to reuse.
    for (int round = 0; round < 2; ++round)
    {
        // Scaled down 90 times, the clip covers 9,000 × 9,000 units: an 81 MB mask.
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (image);
            // The 9,000-unit box shrinks to the image's 100 pixels, so pixel 50, 50 lies deep
            // inside it and must be almost opaque.
            g.addTransform (juce::AffineTransform::scale (1.0f / 90.0f));
            drawBlurredPath (g, box (0, 0, 9000, 9000), juce::Colours::black, 2, {});
        }
        EXPECT_GT (alphaAt (image, 50, 50), 250) << round;
        EXPECT_EQ (blurCache().entries.size(), 1u) << round;
        EXPECT_EQ (blurCache().totalBytes, keptBytes) << round;
    }
}

TEST_F (BlurCacheTest, ThemeSwitchAndBackRendersFreshMasks)
{
    const ThemeGuard guard;
    tokens::setTheme (1);
    // Paints one surface and returns the identity of each cached mask, so comparing two lists
    // tells reuse from rendering.
    auto draw = [this]
    {
        juce::Graphics g (canvas);
        paintSurfaceRecipe (g, { 20, 20, 60, 30 }, 6.0f, false, true);
        std::vector<juce::ImagePixelData*> masks;
        for (auto& entry : blurCache().entries)
            masks.push_back (entry.mask.getPixelData());
        return masks;
    };
    const auto dark = draw();
    ASSERT_FALSE (dark.empty());
    EXPECT_EQ (draw(), dark); // unchanged theme: every mask reused

    tokens::setTheme (0);
    const auto dorvik = draw();
    // After the switch the cache holds masks of the new theme alone; those made under theme 1 are
    // gone.
    EXPECT_EQ (blurCache().theme, 0);
    for (auto& entry : blurCache().entries)
        EXPECT_EQ (entry.key.theme, 0);

    tokens::setTheme (1);
    const auto again = draw();
    // The same surface needs as many masks as before, but none may be one from the first dark
    // pass.
    ASSERT_EQ (again.size(), dark.size());
    for (auto* mask : again)
        EXPECT_EQ (std::find (dark.begin(), dark.end(), mask), dark.end());
}

TEST_F (BlurCacheTest, RaisedPlugInSurfaceByTheme)
{
    const ThemeGuard guard;
    const juce::Rectangle<float> rect (20, 20, 120, 60);
    auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, 200, 120, true);
        juce::Graphics g (image);
        paintSurfaceRecipe (g, rect, 6.0f, false, false);
        return image;
    };
    // The tolerance allows for sampling a few rows inside the box: y = 23 is about a twentieth of
    // the way down a gradient that runs from 20 to 80.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 6 && std::abs (a.getGreen() - b.getGreen()) <= 6 &&
               std::abs (a.getBlue() - b.getBlue()) <= 6;
    };

    tokens::setTheme (1);
    auto dark = paint();
    // The dark fill is flat, so rows near the top and the bottom must both match the token
    // exactly.
    EXPECT_EQ (dark.getPixelAt (80, 24), tokens::colour ("--panel", 0));
    EXPECT_EQ (dark.getPixelAt (80, 76), tokens::colour ("--panel", 0));
    EXPECT_GT (dark.getPixelAt (80, 82).getAlpha(), 0); // "--shadow" falls below the box

    tokens::setTheme (0);
    auto dorvik = paint();
    EXPECT_TRUE (near (dorvik.getPixelAt (80, 23), tokens::colour ("--material-top", 1)))
        << tokens::testing::argb (dorvik.getPixelAt (80, 23));
    EXPECT_TRUE (near (dorvik.getPixelAt (80, 78), tokens::colour ("--material-bottom", 1)))
        << tokens::testing::argb (dorvik.getPixelAt (80, 78));
    EXPECT_GT (dorvik.getPixelAt (80, 82).getAlpha(), 0); // the raised shadow
}
} // namespace
} // namespace corvane::kit
