/*
 * Paints the fretboard and reads back single pixels to prove its strings, fret bars, string art
 * and note glow. Each test takes a processor with no pack, builds a ShippedFace for a theme,
 * paints it to an image and compares pixels with the colour token the paint should have used.
 * Sample points come from the layout's own rectangles where it gives them, so face coordinates
 * serve as image coordinates. Theme 1 reads its tokens from layer 0 and the other themes from
 * layer 1.
 */
#include "design/tokens/Tokens.h"
#include "instruments/qbass/Processor.h"
#include "instruments/qbass/editor/tests/FaceTestSupport.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::qbass
{
namespace
{
using namespace facetests;
using corvane::testing::allThemes;

/** How many separate runs of the colour a line of pixels crosses. */
int runsOf (const juce::Image& image, juce::Point<int> from, juce::Point<int> step, int count,
            juce::Colour colour)
{
    // A run is counted at its first matching pixel, so a line several pixels thick still counts
    // once. A tolerance of 3 absorbs rounding in the colour.
    int runs = 0;
    bool inside = false;
    for (int i = 0; i < count; ++i)
    {
        const auto p = from + step * i;
        const bool near = distance (image.getPixelAt (p.x, p.y), colour) <= 3;
        runs += near && !inside ? 1 : 0;
        inside = near;
    }
    return runs;
}

TEST (QBassFretboard, EveryStringHasALineAndEveryFretABarForFourAndFiveStrings)
{
    auto processor = withoutPack();
    for (int strings : { 4, 5 })
        for (auto theme : allThemes)
        {
            // The string count is set before the face is built, so the face starts with the right
            // board instead of needing a rebuild.
            processor->setStringCount (strings);
            ShippedFace shipped (*processor, theme);
            auto& face = shipped.face;
            const auto image = shipped.paint();
            const auto layer = theme == 1 ? 0 : 1;
            const auto s3 = tokens::metric ("--s3", {}, layer);
            const auto frame = readRect (face.theme()["fretFrame"]).toNearestInt();
            ASSERT_FALSE (frame.isEmpty());
            // Down the middle of fret 3, clear of the bars and the dots between strings 1 and 2.
            const auto ink = tokens::colour ("--plugin-display-ink", layer);
            // 39.5 is one fret's width and 3.5 frets in is the middle of a cell: 337 + 138 gives
            // column 475.
            const int column = 337 + (int) (39.5f * 3.5f);
            EXPECT_EQ (runsOf (image, { column, frame.getY() + 1 }, { 0, 1 }, frame.getHeight() - 2, ink),
                       strings)
                << strings << " strings, theme " << theme;
            // Along the board's top, inside its rim and past the nut's shading: one bar per fret.
            const auto grid = tokens::colour ("--plugin-display-grid", layer);
            const int row = frame.getY() + (int) std::ceil (s3) + 2;
            // The first 6 percent of the width is skipped because the nut's shading there could
            // break or hide a run of the grid colour.
            const int left = frame.getX() + (int) std::ceil (0.06f * (float) frame.getWidth()) + 1;
            EXPECT_EQ (runsOf (image, { left, row }, { 1, 0 },
                               frame.getRight() - (int) std::ceil (s3) - 1 - left, grid),
                       24)
                << strings << " strings, theme " << theme;
        }
    processor->setStringCount (4);
}

TEST (QBassFretboard, TheStringArtIsThinStripesOverTheBoardsWell)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ShippedFace shipped (*processor, theme);
        auto& face = shipped.face;
        const auto image = shipped.paint();
        const auto layer = theme == 1 ? 0 : 1;
        const auto art = readRect (face.theme()["stringArt"]["bounds"]).toNearestInt();
        ASSERT_FALSE (art.isEmpty());
        const auto well = tokens::colour ("--plugin-display-well", layer);
        const int area = art.getWidth() * art.getHeight();
        const int ground = corvane::testing::pixelsNear (image, art, well, 3);
        // More than half the box must stay bare well, yet over 60 pixels must differ from it, so
        // neither a solid block nor an empty box passes.
        EXPECT_GT (ground, area / 2) << theme;
        EXPECT_LT (ground, area - 60) << theme;
        // A row across the box meets several stripes.
        const int across = art.getCentreY();
        int stripes = 0;
        bool onStripe = false;
        for (int x = art.getX(); x < art.getRight(); ++x)
        {
            // Here a stripe is whatever is not the well colour, the reverse of runsOf, because the
            // stripes' own colours are not known here.
            const bool on = distance (image.getPixelAt (x, across), well) > 3;
            stripes += on && !onStripe ? 1 : 0;
            onStripe = on;
        }
        EXPECT_GE (stripes, 3) << theme;
    }
}

TEST (QBassFret, ALitCellsDotGlowsPastTheCell)
{
    auto processor = withoutPack();
    for (auto theme : allThemes)
    {
        ShippedFace shipped (*processor, theme);
        auto& face = shipped.face;
        // Fret 7 of the second string: away from the board's dots and its edges.
        Face::Fret* cell = nullptr;
        for (auto& fret : face.getFrets())
            if ((int) fret->entry["string"] == 1 && (int) fret->entry["fret"] == 7)
                cell = fret.get();
        ASSERT_NE (cell, nullptr);
        // The cell's bounds are relative to its parent, so they are converted to the face before
        // they index the image.
        const auto r = face.getLocalArea (cell, cell->getLocalBounds());
        const auto centre = r.getCentre();
        // Painted before the note starts: the glow is proved by the same pixels moving closer to
        // the band colour, not by a fixed tint.
        const auto unlit = shipped.paint();
        face.startPreviewNote (cell->note());
        const auto lit = shipped.paint();
        face.stopPreviewNote();

        const auto band = tokens::colour ("--plugin-band-low", kit::themeIsDorvik() ? 1 : 0);
        EXPECT_LE (distance (lit.getPixelAt (centre.x, centre.y), band), 3) << theme;
        // Just outside the dot (radius 14), inside the cell, and above the cell's top edge.
        for (const auto& p : { centre.translated (0, 16), centre.translated (17, 0),
                               juce::Point<int> (centre.x, r.getY() - 2) })
            EXPECT_LT (distance (lit.getPixelAt (p.x, p.y), band),
                       distance (unlit.getPixelAt (p.x, p.y), band))
                << theme << " at " << p.toString();
    }
}
} // namespace
} // namespace corvane::qbass
