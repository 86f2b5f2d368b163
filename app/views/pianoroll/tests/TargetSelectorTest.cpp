/*
 * Paints the selector strip into off-screen images, then checks the areas the drawing call returns
 * and the pixels it left behind. Most tests go through paintSelector, so geometry and ink come
 * from the same call and can be compared with each other. The accent is pure red, which lets a
 * stray dot be found by colour alone. The last test draws a single glyph button by itself and
 * compares two renderings of it.
 */
#include "app/views/pianoroll/TargetSelector.h"
#include "app/views/common/ViewColours.h"
#include "design/tokens/Theme.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
using corvane::testing::allThemes;
using corvane::testing::pixelMatches;
using corvane::testing::ScopedTheme;

namespace
{
const juce::Colour accent (0xffff0000);

// The picture and the areas from one drawing call, kept together so a test can look up pixels
// inside the areas it was told about.
struct Painted
{
    juce::Image image;
    TargetSelectorAreas areas;
};

Painted paintSelector (int width, int height, const juce::String& label, bool enabled)
{
    // The image is at least 1 by 1 so that a 0 by 0 strip still has something to draw on; the area
    // passed to the drawing call keeps the real size. The image starts transparent, so alpha above
    // 0 means something was painted.
    Painted out { juce::Image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true), {} };
    juce::Graphics g (out.image);
    out.areas = drawTargetSelector (g, { 0, 0, width, height }, label, accent, enabled);
    return out;
}

// The right and bottom edges are exclusive, as in juce::Rectangle, and an empty area gives 0.
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

// The margins of 60 let blended edges of the accent count as red while greys of any brightness do
// not; very faint pixels, alpha 40 or less, are ignored.
bool reddish (juce::Colour c)
{
    return c.getAlpha() > 40 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60;
}
} // namespace

TEST (TargetSelector, AreasShareTheStripWidth)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> previous, next, list;
        int chipX, chipRoom;
    };
    // At width 100 the list ends at 94, 6 px from the edge, and next begins at 42, so a chip
    // starting at 36 has 42 - 36 = 6 px of room. At width 50 the list gets only 44 - 32 = 12 px
    // and next gets none.
    const Case cases[] = {
        { 100, { 6, 5, 26, 26 }, { 42, 5, 26, 26 }, { 68, 5, 26, 26 }, 36, 6 },
        { 600, { 6, 5, 26, 26 }, { 542, 5, 26, 26 }, { 568, 5, 26, 26 }, 36, 506 },
        // Too narrow for all three: previous takes what there is, then the list, then next.
        { 50, { 6, 5, 26, 26 }, { 32, 5, 0, 26 }, { 32, 5, 12, 26 }, 32, 0 },
    };
    for (const auto& c : cases)
    {
        const auto painted = paintSelector (c.width, 36, "Bass - Groove", true);
        const auto& a = painted.areas;
        EXPECT_EQ (a.previous, c.previous) << c.width;
        EXPECT_EQ (a.next, c.next) << c.width;
        EXPECT_EQ (a.list, c.list) << c.width;
        // The close mark is the chip's last 24 px, or what little of the chip there is.
        const int chipWidth = std::min (c.chipRoom, a.close.getRight() - c.chipX);
        // chipWidth comes from this same right edge, so the two sides differ only when the close
        // mark ends beyond the room the chip has.
        EXPECT_EQ (a.close.getRight(), c.chipX + chipWidth) << c.width;
        EXPECT_EQ (a.close.getWidth(), std::min (chipWidth, 24)) << c.width;
        EXPECT_GE (a.close.getX(), c.chipX) << c.width;
    }
    // 600 px leaves 506 px of room, so here the label and not the strip decides how wide the chip
    // is.
    const auto wide = paintSelector (600, 36, "Bass - Groove", true).areas.close;
    const auto wider = paintSelector (600, 36, "Bass - Groove and a much longer name", true).areas.close;
    EXPECT_GT (wider.getX(), wide.getX()) << "the chip grows with its label";
    EXPECT_EQ (paintSelector (0, 0, "x", true).areas.close.getWidth(), 0);
}

TEST (TargetSelector, NarrowChipKeepsItsDotAndCloseMarkToItself)
{
    // A 100 px strip leaves a 6 px chip: the dot (at chip + 10) and the close mark would fall
    // on the next button and the previous button.
    const auto painted = paintSelector (100, 36, "Bass - Groove", true);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // Columns 36 to 41 belong to the chip and are left out; red anywhere else means the
            // dot was drawn over a neighbour.
            if (x < 36 || x >= 42)
            {
                ASSERT_FALSE (reddish (painted.image.getPixelAt (x, y))) << x << "," << y;
            }
        }
    // With 6 px in all, less than the usual 24, the close mark takes the whole chip and ends at
    // 42, where next begins.
    EXPECT_EQ (painted.areas.close, juce::Rectangle<int> (36, 5, 6, 26));
}

TEST (TargetSelector, PaintsChipDotAndDimmedButtonsInEveryTheme)
{
    for (auto theme : allThemes)
    {
        // Stays alive for the whole loop body, so both paintings and the expected token colours
        // are read under one theme.
        ScopedTheme scoped (theme);
        const auto name = juce::String (corvane::tokens::themeId (theme));
        const auto on = paintSelector (400, 36, "Bass - Groove", true);
        const auto off = paintSelector (400, 36, "Bass - Groove", false);
        // Chip at x 36, rows 5 to 30; its dot 7 px wide from x 46, centred on row 18.
        EXPECT_TRUE (pixelMatches (on.image, 49, 18, accent)) << name;
        // Column 40 is inside the chip but left of the dot, so it shows the plain fill; row 3 in
        // the next check lies above the chip's first row.
        EXPECT_TRUE (pixelMatches (on.image, 40, 8, tokenColour ("--panel"))) << name;
        EXPECT_FALSE (pixelMatches (on.image, 40, 3, tokenColour ("--panel"))) << name;
        for (auto area : { on.areas.previous, on.areas.next, on.areas.list })
        {
            const int full = maxAlpha (on.image, area);
            // Without this floor, a button that was not drawn at all would pass the dimming check,
            // since 0 is 0.4 of 0. A full alpha of 255 must come out between 96 and 108 when
            // disabled.
            EXPECT_GT (full, 120) << name;
            EXPECT_NEAR (maxAlpha (off.image, area), full * 0.4, 6.0) << name << " dimmed to 0.4";
        }
        EXPECT_GT (maxAlpha (on.image, on.areas.close.reduced (6)), 100) << name << " close mark drawn";
    }
}
} // namespace mirelo::testing

namespace mirelo::testing
{
TEST (TargetSelector, ListButtonNeverShowsTheMissingGlyphBox)
{
    auto paintGlyph = [] (const juce::String& glyph)
    {
        juce::Image image (juce::Image::ARGB, 26, 26, true);
        juce::Graphics g (image);
        drawGlyphButton (g, { 0, 0, 26, 26 }, glyph, true);
        return image;
    };
    const auto chevron = paintGlyph (juce::String::fromUTF8 ("\xe2\x8c\x84"));
    // Stands for a character no font is expected to have, so it is drawn the way the font shows a
    // missing glyph.
    const auto missing = paintGlyph (juce::String::charToString ((juce::juce_wchar) 0x10fffd));
    int differing = 0, inked = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
        {
            differing += chevron.getPixelAt (x, y) == missing.getPixelAt (x, y) ? 0 : 1;
            inked += chevron.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }
    // Both checks are needed: an empty picture would also differ from the box, and the box itself
    // would also have ink.
    EXPECT_GT (differing, 0);
    EXPECT_GT (inked, 4);
}
} // namespace mirelo::testing
