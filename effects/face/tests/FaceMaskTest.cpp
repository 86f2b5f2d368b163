/*
 * Exercises the checks that decide whether a part of the face needs painting for a given repaint
 * area. That area comes from the clip of the Graphics, or from a PaintMask built by maskFor and
 * installed for a scope. Text areas and edge bands are asked directly; the box painter is watched
 * through the shadow cache, which gains an entry when a shadow is rendered. The fixture therefore
 * empties the cached boxes before each test.
 */
#include "effects/face/FacePainting.h"
#include "effects/face/tests/FaceTestSupport.h"
#include "plugin/drawing/PaintMask.h"
#include "plugin/drawing/ShadowCache.h"

namespace corvane::drawing
{
namespace
{
using namespace facetest;

/** A mask over a 600 × 400 editor for a paint pass clipped to repaint. */
PaintMask maskFor (juce::Rectangle<int> repaint)
{
    juce::Image editor (juce::Image::ARGB, 600, 400, true);
    juce::Graphics g (editor);
    // The clip has to be in place before setUp, because the mask takes its repaint area from g.
    g.reduceClipRegion (repaint);
    PaintMask mask;
    mask.setUp (g, 600, 400, {}, 1.0f);
    return mask;
}

class FaceMaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installSyntheticFace();
        shadowCache().boxEntries.clear();
    }

    juce::Image image { juce::Image::ARGB, 600, 400, true };
    // Members are built in the order they are declared, so the image must stand before the
    // Graphics that draws into it.
    juce::Graphics g { image };
    ThemeGuard guard;
};

TEST_F (FaceMaskTest, TextAreasJoinTheirBoxAndGrowByThirty)
{
    // The line alone spans x 100 .. 168, grown to 70 .. 198: a repaint at 197 hits, one at 200
    // misses. Joined with the box it spans x 70 .. 370 and y 70 .. 350, which takes in (250, 200),
    // a point neither covers alone. A line or box without width drops out of the join.
    struct Case
    {
        const char* text;
        juce::Rectangle<int> repaint;
        bool paints;
    };
    // Line (100, 100, 60 + 8, 20); box (300, 300, 40, 20).
    for (const auto& c : {
             Case { R"({"x": 100, "y": 100, "width": 60, "height": 20})", { 197, 100, 2, 2 }, true },
             Case { R"({"x": 100, "y": 100, "width": 60, "height": 20})", { 200, 100, 2, 2 }, false },
             Case { R"({"x": 100, "y": 100, "width": 60, "height": 20, "box": [300, 300, 40, 20]})",
                    { 250, 200, 2, 2 },
                    true },
             Case { R"({"x": 100, "y": 100, "width": 0, "height": 0, "box": [300, 300, 40, 20]})",
                    { 250, 200, 2, 2 },
                    false },
             Case { R"({"x": 100, "y": 100, "width": 0, "height": 0, "box": [300, 300, 40, 20]})",
                    { 368, 348, 2, 2 },
                    true },
             Case { R"({"x": 100, "y": 100, "width": 60, "height": 20, "box": [300, 300, 0, 20]})",
                    { 250, 200, 2, 2 },
                    false },
         })
    {
        // reduceClipRegion can only shrink the clip, so without the restore the second case would
        // already meet an empty one.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (c.repaint);
        EXPECT_EQ (textNeedsPainting (g, parse (c.text)), c.paints) << c.text << " " << c.repaint.toString();
    }
}

TEST_F (FaceMaskTest, TheInstalledMaskAnswersInPlaceOfTheClip)
{
    const auto text = parse (R"({"x": 100, "y": 100, "width": 60, "height": 20})");
    const auto mask = maskFor ({ 500, 300, 10, 10 });
    {
        const PaintMask::Scope installed (&mask);
        EXPECT_FALSE (textNeedsPainting (g, text)) << "the clip covers it, the mask does not";
        // This area ends at (485, 295), before the repaint rectangle begins at (500, 300), so a
        // true answer here does not prove that the two overlap.
        EXPECT_TRUE (clipIntersects (g, { 480.0f, 290.0f, 5.0f, 5.0f }));
    }
    EXPECT_TRUE (textNeedsPainting (g, text));
}

TEST_F (FaceMaskTest, EdgeBandsAreTestedFromInnerToOuterWidth)
{
    // Box (100, 100, 200, 100), inner 4, outer 10: the top band runs y 90 .. 104.
    struct Case
    {
        juce::Rectangle<int> repaint;
        bool hit;
    };
    // The side bands run x 90 .. 104 and 296 .. 310, the bottom one y 196 .. 210. The middle of
    // the box lies in none of them, hence the miss at (200, 150).
    for (const auto& c : { Case { { 150, 103, 2, 2 }, true }, Case { { 150, 105, 2, 2 }, false },
                           Case { { 150, 88, 1, 1 }, false }, Case { { 150, 89, 1, 2 }, true },
                           Case { { 150, 197, 2, 2 }, true }, Case { { 200, 150, 2, 2 }, false },
                           Case { { 92, 150, 2, 2 }, true }, Case { { 302, 150, 2, 2 }, true } })
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (c.repaint);
        EXPECT_EQ (edgeBandsIntersect (g, { 100.0f, 100.0f, 200.0f, 100.0f }, 4.0f, 10.0f), c.hit)
            << c.repaint.toString();
    }
}

TEST_F (FaceMaskTest, TheBoxPainterSkipsShadowsWhoseBandsMissTheMask)
{
    const auto spec = parse (R"({"background": {"rgba": [0, 0, 0, 0]},
                                 "shadows": [{"ink": {"rgba": [0, 0, 0, 200]}, "blur": 10}]})");
    const auto far = maskFor ({ 500, 300, 10, 10 });
    {
        // g itself is unclipped, so the mask alone can cause the skip.
        const PaintMask::Scope installed (&far);
        paintBoxDecoration (g, { 100.0f, 100.0f, 100.0f, 100.0f }, spec, false);
    }
    EXPECT_TRUE (shadowCache().boxEntries.empty());
    const auto edge = maskFor ({ 98, 150, 4, 4 });
    {
        const PaintMask::Scope installed (&edge);
        paintBoxDecoration (g, { 100.0f, 100.0f, 100.0f, 100.0f }, spec, false);
    }
    EXPECT_EQ (shadowCache().boxEntries.size(), 1u);
}
} // namespace
} // namespace corvane::drawing
