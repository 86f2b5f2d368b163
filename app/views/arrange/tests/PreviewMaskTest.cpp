#include "app/views/arrange/PreviewMask.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (PreviewMask, BarsCoverTheirPixelsWithRoundedCorners)
{
    struct Case
    {
        juce::Rectangle<int> bar;
        juce::Point<int> pixel;
        float coverage;
    };
    const float quarter = 0.7854f, halfCapped = 0.8927f;
    const Case cases[] = {
        { { 2, 2, 5, 3 }, { 4, 3 }, 1.0f },       // inside
        { { 2, 2, 5, 3 }, { 2, 2 }, quarter },    // a corner
        { { 2, 2, 5, 3 }, { 6, 4 }, quarter },    // the opposite corner
        { { 2, 2, 5, 3 }, { 4, 2 }, 1.0f },       // the top edge between corners
        { { 2, 2, 5, 3 }, { 7, 3 }, 0.0f },       // just outside
        { { 3, 1, 1, 3 }, { 3, 1 }, halfCapped }, // a one-pixel-wide bar's cap
        { { 3, 1, 1, 3 }, { 3, 2 }, 1.0f },       // and its middle
        { { 3, 1, 1, 1 }, { 3, 1 }, quarter },    // a single pixel is a disc
        { { -3, 0, 5, 3 }, { 0, 0 }, 1.0f },      // clipped on the left: no corner at the cut
        { { 8, 8, 5, 5 }, { 9, 9 }, 1.0f },       // clipped at the bottom right
    };
    for (const auto& c : cases)
    {
        PreviewMask mask ({ 0, 0, 10, 10 });
        mask.addRoundedBar (c.bar);
        EXPECT_NEAR (mask.coverageAt (c.pixel.x, c.pixel.y), c.coverage, 1e-3f)
            << c.bar.toString() << " at " << c.pixel.toString();
    }

    // Where bars overlap, one's corner lies under the other's edge: the pixel is covered.
    PreviewMask mask ({ 0, 0, 10, 10 });
    mask.addRoundedBar ({ 0, 0, 4, 3 });
    mask.addRoundedBar ({ 2, 0, 4, 3 });
    EXPECT_NEAR (mask.coverageAt (3, 0), 1.0f, 1e-3f);
    EXPECT_NEAR (mask.coverageAt (2, 2), 1.0f, 1e-3f);
    EXPECT_NEAR (mask.coverageAt (5, 2), quarter, 1e-3f);
}

TEST (PreviewMask, WavesAreFilledAndWidenedByTheStroke)
{
    // A band from y 5 to 15 across columns 10.5 .. 19.5, widened by 0.4.
    PreviewMask mask ({ 0, 0, 30, 20 });
    mask.addWave (10.5f, 1.0f, std::vector<float> (10, 5.0f), std::vector<float> (10, 15.0f), 0.4f);
    EXPECT_NEAR (mask.coverageAt (14, 10), 1.0f, 1e-4f);
    EXPECT_NEAR (mask.coverageAt (14, 4), 0.4f, 1e-4f);
    EXPECT_NEAR (mask.coverageAt (14, 15), 0.4f, 1e-4f);
    EXPECT_EQ (mask.coverageAt (14, 3), 0.0f);
    EXPECT_NEAR (mask.coverageAt (10, 10), 1.0f, 1e-4f) << "the stroke reaches 10.1";
    EXPECT_EQ (mask.coverageAt (9, 10), 0.0f);
    EXPECT_NEAR (mask.coverageAt (19, 10), 1.0f, 1e-4f) << "the stroke reaches 19.9";
    EXPECT_EQ (mask.coverageAt (20, 10), 0.0f);

    // A silent stretch is still a 0.8 pixel line through the middle.
    PreviewMask silent ({ 0, 0, 30, 20 });
    silent.addWave (0.5f, 1.0f, std::vector<float> (30, 10.5f), std::vector<float> (30, 10.5f), 0.4f);
    EXPECT_NEAR (silent.coverageAt (12, 10), 0.8f, 1e-4f);
    EXPECT_EQ (silent.coverageAt (12, 9), 0.0f);

    // A peak between two quiet columns reaches its full height, and the slope beside it is
    // covered where the outline passes.
    PreviewMask peak ({ 0, 0, 30, 20 });
    peak.addWave (0.5f, 1.0f, { 10.0f, 10.0f, 2.0f, 10.0f, 10.0f }, std::vector<float> (5, 10.0f), 0.4f);
    EXPECT_GT (peak.coverageAt (2, 2), 0.5f);
    EXPECT_GT (peak.coverageAt (1, 7), 0.1f);
    EXPECT_EQ (peak.coverageAt (0, 3), 0.0f);

    // Nothing to draw: no points, or points that do not pair up.
    PreviewMask none ({ 0, 0, 10, 10 });
    none.addWave (0.5f, 1.0f, {}, {}, 0.4f);
    none.addWave (0.5f, 1.0f, { 1.0f }, {}, 0.4f);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ (none.coverageAt (x, 1), 0.0f);
}
} // namespace
} // namespace mirelo
