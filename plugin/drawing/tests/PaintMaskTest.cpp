/*
 * Tests the grid that tells painters which parts of the editor need repainting, and the cache that
 * keeps a rendered static layer. A mask is filled from the clip of a paint pass and then answers
 * for rectangles in scene coordinates. While a PaintMask::Scope is alive, its mask is the current
 * one and needsPainting asks it instead of the clip region. The cache lifts the current mask while
 * its painter runs, and renders again only when its key changes or it has been cleared.
 */
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/StaticLayerCache.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::drawing
{
namespace
{
/** A mask set up over a 1050 × 632 editor whose paint pass is clipped to clip. */
PaintMask maskFor (juce::Rectangle<int> clip, juce::Point<int> origin = {}, float scale = 1.0f)
{
    // The image and its context live only for this call, so the returned mask has to answer from
    // what setUp stored.
    juce::Image image (juce::Image::ARGB, 1050, 632, true);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    PaintMask mask;
    mask.setUp (g, 1050, 632, origin, scale);
    return mask;
}

TEST (PaintMask, AClipWithinTwoPixelsOfTheEditorSetsEverythingElseCells)
{
    struct Case
    {
        juce::Rectangle<int> clip;
        bool everything;
    };
    // Every side may fall short by 2 pixels: the second clip ends at 1048 and 630. The last three
    // each miss one side by 3, on the left, the right and the bottom.
    for (const auto& c : { Case { { 0, 0, 1050, 632 }, true }, Case { { 2, 2, 1046, 628 }, true },
                           Case { { 3, 0, 1047, 632 }, false }, Case { { 0, 0, 1047, 632 }, false },
                           Case { { 0, 0, 1050, 629 }, false } })
    {
        const auto mask = maskFor (c.clip);
        EXPECT_EQ (mask.everything, c.everything) << c.clip.toString();
        if (c.everything)
            continue;
        // Cells are 24 pixels wide and the last ones are cut by the edge: 1050 / 24 = 43.75 rounds
        // up to 44 and 632 / 24 = 26.3 to 27.
        EXPECT_EQ (mask.columns, 44);
        EXPECT_EQ (mask.rows, 27);
        EXPECT_EQ (mask.cells.size(), 44u * 27u);
    }
}

TEST (PaintMask, CellsMeetingTheClipAreSet)
{
    const auto mask = maskFor ({ 100, 100, 10, 10 });
    int set = 0;
    for (const auto cell : mask.cells)
        set += cell != 0 ? 1 : 0;
    EXPECT_EQ (set, 1);
    // Cells are stored row by row. 100 / 24 gives row 4 and column 4, so the index is 4 * 44 + 4 =
    // 180.
    EXPECT_NE (mask.cells[4 * 44 + 4], 0); // the cell of 96 .. 120
}

TEST (PaintMask, ASetCellAnswersWithinOnePointFivePixels)
{
    // Only the cell of x 96 .. 120, y 96 .. 120 is set.
    struct Case
    {
        juce::Rectangle<float> area;
        bool hit;
    };
    // The set cell reaches from 94.5 to 121.5 with its margin. A left edge at 121.4 hits and 121.6
    // misses, and a right edge at 60 + 34.6 = 94.6 just hits. Both axes must meet, so the third
    // area fails on its height alone.
    const auto mask = maskFor ({ 100, 100, 10, 10 });
    for (const auto& c :
         { Case { { 121.4f, 100.0f, 10.0f, 5.0f }, true }, Case { { 121.6f, 100.0f, 10.0f, 5.0f }, false },
           Case { { 60.0f, 60.0f, 34.6f, 10.0f }, false }, Case { { 60.0f, 60.0f, 34.6f, 34.6f }, true },
           Case { { 0.0f, 0.0f, 1000.0f, 2.0f }, false } })
        EXPECT_EQ (mask.intersectsTransformed (c.area), c.hit) << c.area.toString();

    // Scene rectangles map by the scale, then the origin: (20, 25) at 2 with origin (60, 50) is (100, 100).
    const auto scaled = maskFor ({ 100, 100, 10, 10 }, { 60, 50 }, 2.0f);
    EXPECT_TRUE (scaled.intersectsTransformed ({ 20.0f, 25.0f, 1.0f, 1.0f }));
    // These numbers would hit if taken as editor pixels, but they map to 100 * 2 + 60 = 260 and
    // 100 * 2 + 50 = 250, far from the set cell.
    EXPECT_FALSE (scaled.intersectsTransformed ({ 100.0f, 100.0f, 1.0f, 1.0f }));
}

TEST (PaintMask, EverythingAcceptsAllAndOutsideTheGridClampsToTheEdgeCells)
{
    const auto full = maskFor ({ 0, 0, 1050, 632 });
    EXPECT_TRUE (full.intersectsTransformed ({ -5000.0f, -5000.0f, 1.0f, 1.0f }));

    // Only the cell at the top left is set. An area far above and to the left clamps to that cell
    // and hits, while one far to the right clamps to the last column and misses.
    const auto corner = maskFor ({ 0, 0, 10, 10 });
    EXPECT_TRUE (corner.intersectsTransformed ({ -500.0f, -500.0f, 10.0f, 10.0f }));
    EXPECT_FALSE (corner.intersectsTransformed ({ 5000.0f, -500.0f, 10.0f, 10.0f }));
    // A mask that was never set up has no cells and rejects everything.
    EXPECT_FALSE (PaintMask().intersectsTransformed ({ 0.0f, 0.0f, 10.0f, 10.0f }));
}

TEST (PaintMask, AScopePutsThePreviousMaskBackAlsoOnAnException)
{
    // The scopes below hold pointers to these masks, so the masks are declared first and outlive
    // them.
    PaintMask outer, inner;
    ASSERT_EQ (PaintMask::current(), nullptr);
    {
        const PaintMask::Scope first (&outer);
        EXPECT_THROW (
            {
                const PaintMask::Scope second (&inner);
                EXPECT_EQ (PaintMask::current(), &inner);
                throw std::runtime_error ("painter failed");
            },
            std::runtime_error);
        // Unwinding destroys the inner scope, which must restore the outer mask and not simply
        // clear the current one.
        EXPECT_EQ (PaintMask::current(), &outer);
    }
    EXPECT_EQ (PaintMask::current(), nullptr);
}

TEST (PaintMask, WithoutAMaskTheClipRegionAnswers)
{
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (image);
    g.reduceClipRegion (100, 100, 10, 10);
    // The area overlaps the clip by half a pixel across and a tenth down, and that is enough. The
    // next one begins at x 110, where the clip has already ended.
    EXPECT_TRUE (needsPainting (g, { 109.5f, 50.0f, 1.0f, 50.1f }));
    EXPECT_FALSE (needsPainting (g, { 110.0f, 50.0f, 10.0f, 50.0f }));

    const auto mask = maskFor ({ 0, 0, 10, 10 });
    // From here the mask decides alone: the area equal to the clip of g is refused, and one wholly
    // outside that clip is accepted.
    const PaintMask::Scope installed (&mask);
    EXPECT_FALSE (needsPainting (g, { 100.0f, 100.0f, 10.0f, 10.0f }));
    EXPECT_TRUE (needsPainting (g, { 0.0f, 0.0f, 10.0f, 10.0f }));
}

TEST (StaticLayerCache, TheKeyCarriesScaleAndAreaAndAScaleChangeRendersOnce)
{
    plugin::StaticLayerCache cache;
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    int painted = 0;
    const auto painter = [&painted] (juce::Graphics& g)
    {
        ++painted;
        g.setColour (juce::Colours::red);
        g.fillRect (10.0f, 20.0f, 30.0f, 40.0f);
    };
    const auto render = [&] (float scale)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        cache.render (g, "dark|0,0,0", { 0.0f, 0.0f, 1536.0f, 1024.0f }, painter);
    };

    // renders is the running total after the step, so a repeated number means the cached image was
    // reused.
    struct Step
    {
        float scale;
        std::int64_t renders;
        int imageWidth;
        const char* key;
    };
    // The image width is 1536 times the scale. A scale of 0.1 is raised to 0.25, which the key
    // shows too, giving 1536 * 0.25 = 384.
    for (const auto& step : { Step { 1.0f, 1, 1536, "dark|0,0,0|1.000|0 0 1536 1024" },
                              Step { 1.0f, 1, 1536, "dark|0,0,0|1.000|0 0 1536 1024" },
                              Step { 2.0f, 2, 3072, "dark|0,0,0|2.000|0 0 1536 1024" },
                              Step { 2.0f, 2, 3072, "dark|0,0,0|2.000|0 0 1536 1024" },
                              Step { 0.1f, 3, 384, "dark|0,0,0|0.250|0 0 1536 1024" } })
    {
        render (step.scale);
        EXPECT_EQ (cache.renders, step.renders) << step.scale;
        EXPECT_EQ (cache.image.getWidth(), step.imageWidth) << step.scale;
        EXPECT_EQ (cache.key, step.key);
    }
    EXPECT_EQ (painted, 3);

    // Clearing forces a new rendering although the key would be the same. The count goes on from 3
    // and is not reset.
    cache.clear();
    render (0.1f);
    EXPECT_EQ (cache.renders, 4);
}

TEST (StaticLayerCache, ThePainterRunsUnmaskedAndTheImageFillsTheArea)
{
    plugin::StaticLayerCache cache;
    PaintMask mask;
    // This mask is empty and would refuse every area. If it stayed current inside the painter, the
    // cached image could lack parts that later passes need.
    const PaintMask::Scope installed (&mask);
    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    // Starts as the address of the mask, so the null expected later also proves that the painter
    // ran.
    const PaintMask* seen = &mask;
    cache.render (g, "k", { 50.0f, 60.0f, 100.0f, 80.0f },
                  [&seen] (juce::Graphics& cg)
                  {
                      seen = PaintMask::current();
                      cg.setColour (juce::Colours::red);
                      cg.fillRect (50.0f, 60.0f, 10.0f, 10.0f);
                  });
    EXPECT_EQ (seen, nullptr);
    EXPECT_EQ (PaintMask::current(), &mask);
    EXPECT_EQ (cache.key, "k|1.000|50 60 100 80");
    // The painter uses scene coordinates, although the cached image starts at (50, 60). The three
    // pixels lie in the painted square, in the area but unpainted, and outside the area.
    EXPECT_EQ (target.getPixelAt (55, 65).getARGB(), 0xffff0000u);
    EXPECT_EQ (target.getPixelAt (65, 75).getAlpha(), 0);
    EXPECT_EQ (target.getPixelAt (45, 65).getAlpha(), 0);
}
} // namespace
} // namespace corvane::drawing
