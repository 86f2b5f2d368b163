/*
 * Paints the shell's drawing functions and small components into in-memory images and checks the
 * pixels, and checks the colour, length and note-name helpers by value. The drawing tests start
 * from a transparent image, so whatever is not transparent afterwards counts as ink and can be
 * measured or compared with a reference painting. The component tests repeat their pixel checks in
 * each theme with that theme's palette current, because the expected colours are read from the
 * shared palette at the moment of comparison. A test that assigns palette colours itself first
 * sets up a scoped theme to put them back.
 */
#include "instrument/shell/ShellDrawing.h"
#include "instrument/shell/Panels.h"

#include "design/app/BrandMark.h"
#include "instrument/shell/tests/ShellTestSupport.h"
#include "plugin/drawing/Logo.h"

#include <gtest/gtest.h>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::inkBounds;
using testing::pixelIs;

// Each call gets its own cleared image, so nothing from an earlier painting can leak into a
// comparison and two results can be held against each other pixel by pixel.
juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

// Only the size of the first image is walked, so both must have the same dimensions; the callers
// here paint both at 300 by 58. The comparison is exact and allows no tolerance.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (ShellDrawing, LogoTakesTheCompactMarkTheFullLogoOrTheLogoAboveAFreeBottomByWidth)
{
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        SCOPED_TRACE ("theme " + std::to_string (theme));
        const int height = 58;
        // The canvas is 300 wide, more than any area passed to drawLogo here, so ink that spills
        // past the area still lands in the image and is caught.
        const auto narrow = paintInto (300, height,
                                       [] (juce::Graphics& g) {
                                           drawLogo (g, { 0, 0, 120, 58 }, 1.0f);
                                       });
        const auto mark =
            paintInto (300, height,
                       [] (juce::Graphics& g) {
                           mirelo::drawBrandMark (g, { 0.0f, 0.0f, 58.0f * 168.0f / 145.0f, 58.0f });
                       });
        EXPECT_TRUE (sameImage (narrow, mark));
        // The mark keeps a 168 : 145 shape: 58 * 168 / 145 = 67.2, so its last partly covered
        // column ends at 68.
        EXPECT_LE (inkBounds (narrow).getRight(), 68);

        const auto middle = paintInto (300, height,
                                       [] (juce::Graphics& g) {
                                           drawLogo (g, { 0, 0, 150, 58 }, 1.0f);
                                       });
        EXPECT_TRUE (sameImage (middle, paintInto (300, height,
                                                   [] (juce::Graphics& g) {
                                                       paintLogo (g, { 0, 0, 150, 58 });
                                                   })));
        EXPECT_GT (inkBounds (middle).getWidth(), 100);

        // At width 250 the logo is expected in the top 47 rows only, which leaves 58 - 47 = 11
        // rows free beneath it.
        const auto wide = paintInto (300, height,
                                     [] (juce::Graphics& g) {
                                         drawLogo (g, { 0, 0, 250, 58 }, 1.0f);
                                     });
        EXPECT_TRUE (sameImage (wide, paintInto (300, height,
                                                 [] (juce::Graphics& g) {
                                                     paintLogo (g, { 0, 0, 250, 47 });
                                                 })));
        EXPECT_LE (inkBounds (wide).getBottom(), 47);
        // An empty rectangle has its bottom at 0 and would pass the bound above, so the presence
        // of ink is checked separately.
        EXPECT_FALSE (inkBounds (wide).isEmpty());
    }
}

TEST (ShellDrawing, ContrastFollowsWcag20)
{
    // (1 + 0.05) / (0 + 0.05) = 21 is the largest ratio there is. The swapped call shows that the
    // order of the two colours does not matter.
    EXPECT_NEAR (contrastRatio (juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colour (0xff777777)), 1.0, 1e-12);
    // #777 on white is the well-known 4.48 : 1 that just misses AA.
    EXPECT_NEAR (contrastRatio (juce::Colour (0xff777777), juce::Colours::white), 4.48, 0.005);
    // Below 0.03928 a component is linear: 10 / 255 / 12.92.
    EXPECT_NEAR (relativeLuminance (juce::Colour (0xff0a0000)), 0.2126 * (10.0 / 255.0 / 12.92), 1e-12);
    // Full green alone gives exactly its own weight in the luminance sum.
    EXPECT_NEAR (relativeLuminance (juce::Colour (0xff00ff00)), 0.7152, 1e-12);
}

TEST (ShellDrawing, ReadableFaintKeepsAReadableFaintAndStopsAfterThirtySteps)
{
    corvane::testing::ScopedTheme restore (tokens::currentTheme()); // refreshes the palette afterwards
    for (const auto theme : corvane::testing::allThemes)
    {
        corvane::testing::ScopedTheme scoped (theme);
        const auto faint = readableFaint();
        EXPECT_GE (contrastRatio (faint, palette::surface), 4.5) << "theme " << theme;
        if (contrastRatio (palette::faint, palette::surface) >= 4.5)
        {
            EXPECT_EQ (faint, palette::faint) << "theme " << theme;
        }
    }

    // The palette colours are shared variables that readableFaint reads when called, so assigning
    // them sets its input. #404040 on white is already about 10.4 : 1 and has to come back
    // untouched; a blend towards the white text would only lower the contrast.
    palette::surface = juce::Colours::white;
    palette::faint = juce::Colour (0xff404040);
    palette::text = juce::Colours::white;
    EXPECT_EQ (readableFaint(), juce::Colour (0xff404040));

    // A text colour that never reaches 4.5 on white: the 30th step is the answer.
    palette::faint = juce::Colours::white;
    // #808080 on white is about 3.95 : 1, so no blend from white towards it can reach 4.5 and only
    // the step limit ends the search.
    palette::text = juce::Colour (0xff808080);
    // The steps are repeated one by one because each starts from a colour already rounded to 8
    // bits. A single blend by 1 - 0.92^30, about 0.918, need not land on the same value.
    auto thirtieth = palette::faint;
    for (int step = 0; step < 30; ++step)
        thirtieth = thirtieth.interpolatedWith (palette::text, 0.08f);
    EXPECT_EQ (readableFaint(), thirtieth);
    EXPECT_NE (thirtieth, thirtieth.interpolatedWith (palette::text, 0.08f)); // a 31st would still move
}

TEST (ShellDrawing, TitleFontIsSourceSerif4)
{
    const auto font = titleFont (23.0f);
    EXPECT_EQ (font.getTypefaceName(), "Source Serif 4");
    EXPECT_FLOAT_EQ (font.getHeight(), 23.0f);
}

TEST (ShellDrawing, TrackedTextSpacesEachCharacterByTheTracking)
{
    // Subtracting two widths cancels the glyphs' own width, so the check does not depend on the
    // font that is used: 4 * 10 = 40, with one pixel allowed for soft edges.
    const auto inkWidth = [] (float tracking)
    {
        return inkBounds (paintInto (200, 20,
                                     [tracking] (juce::Graphics& g)
                                     {
                                         g.setColour (juce::Colours::black);
                                         g.setFont (juce::Font (12.0f));
                                         drawTracked (g, "ABCDE", { 10, 0, 5, 20 }, tracking);
                                     }))
            .getWidth();
    };
    // Four gaps between five characters; nothing is clipped to the narrow area.
    EXPECT_NEAR (inkWidth (10.0f) - inkWidth (0.0f), 40, 1);
    // Even untracked, the text is wider than its 5-pixel area, which shows that the area does not
    // clip it.
    EXPECT_GT (inkWidth (0.0f), 5);
}

TEST (ShellDrawing, NoteNamesUseSharpsWithMiddleCAsC4)
{
    // The octave is note / 12 - 1 and the remainder picks the name: 28 is 2 * 12 + 4, so E in
    // octave 1, and 127 is 10 * 12 + 7, so G in octave 9.
    EXPECT_EQ (noteName (60), "C4");
    EXPECT_EQ (noteName (28), "E1");
    EXPECT_EQ (noteName (61), "C#4");
    EXPECT_EQ (noteName (0), "C-1");
    EXPECT_EQ (noteName (127), "G9");
}

TEST (ShellDrawing, LengthsRoundTiesToEvenAndNeverGoNegative)
{
    EXPECT_EQ (scaled (14.0f, 1.0f), 14);
    // Rounding halves upwards would give 3 here; the next line has the tie whose even neighbour
    // lies above, so the pair tells the two rules apart.
    EXPECT_EQ (scaled (5.0f, 0.5f), 2); // 2.5
    EXPECT_EQ (scaled (7.0f, 0.5f), 4); // 3.5
    EXPECT_EQ (scaled (-3.0f, 1.0f), 0);
}

TEST (Panel, PaintsItsTitleAndDotAndSetsItsContentInsideTheTitleLine)
{
    Panel plain ("Tone", false);
    plain.setSize (300, 200);
    // A 12-unit border on the sides and bottom and 42 units above: 300 - 2 * 12 = 276 wide and 200
    // - 42 - 12 = 146 high.
    EXPECT_EQ (plain.content.getBounds(), juce::Rectangle<int> (12, 42, 276, 146));
    // Changing the scale has to lay the content out again without a resize. The insets halve to 6
    // and 21, which leaves 288 by 200 - 21 - 6 = 173.
    plain.setScale (0.5f);
    EXPECT_EQ (plain.content.getBounds(), juce::Rectangle<int> (6, 21, 288, 173));

    Panel dotted ("Tone", true);
    dotted.setSize (300, 200);
    testing::checkInEveryTheme (dotted, "shell-panel",
                                [] (const juce::Image& image)
                                {
                                    // The dot's centre in its 18-unit box after the 14-unit margin.
                                    EXPECT_TRUE (pixelIs (image, { 23, 15 }, palette::accent));
                                });
    // The panel was given "Tone" but shows it in capitals. The helper returns the texts it could
    // not find, so an empty string means success.
    EXPECT_EQ (corvane::testing::textsNotShown (dotted, { "TONE" }), "");

    // Without the dot the title starts at the margin: its first ink lies left of the dot box.
    const auto titleInk = [] (Panel& panel)
    {
        // The palette is read again in the loop after the painting, so theme 1 has to stay current
        // until the search is over.
        corvane::testing::ScopedTheme scoped (1);
        const auto image = corvane::testing::paintInTheme (panel, 1);
        // Columns form the outer loop, so the first match is the leftmost ink whatever its row.
        for (int x = 0; x < 60; ++x)
            for (int y = 8; y < 22; ++y)
                if (corvane::testing::pixelMatches (image, x, y, palette::muted, 40))
                    return x;
        // With no ink found, -1 fails the lower bounds below, so a missing title cannot pass.
        return -1;
    };
    // The panel still has the scale 0.5 from above, which would halve the 14-unit margin being
    // measured.
    plain.setScale (1.0f);
    EXPECT_GE (titleInk (plain), 14);
    EXPECT_LT (titleInk (plain), 18);
    // Margin 14, dot box 18 and a gap of 6 put the dotted title at 38 or later.
    EXPECT_GE (titleInk (dotted), 14 + 18 + 6);
}

TEST (PlaceholderKnobs, DrawIdleFacesLabelledAndNothingInCellsTooNarrow)
{
    PlaceholderKnobs knobs (3);
    knobs.setSize (300, 84);
    testing::checkInEveryTheme (knobs, "shell-placeholder-knobs",
                                [] (const juce::Image& image)
                                { EXPECT_FALSE (inkBounds (image).isEmpty()); });
    EXPECT_EQ (corvane::testing::textsNotShown (knobs, { "--", "--", "--" }), "");

    for (const int width : { 39, 0 }) // cells of 13 pixels and of none
    {
        PlaceholderKnobs narrow (3);
        narrow.setSize (width, 84);
        EXPECT_TRUE (inkBounds (corvane::testing::paintInTheme (narrow, 1)).isEmpty()) << width;
    }
    // A count of zero is valid input: there are no cells to divide the width into, and nothing is
    // painted.
    PlaceholderKnobs none (0);
    none.setSize (100, 84);
    EXPECT_TRUE (inkBounds (corvane::testing::paintInTheme (none, 1)).isEmpty());
}

TEST (ModeRow, AClickSelectsItsTileAndOnePastTheLastChangesNothing)
{
    ModeRow row ({ "Soft", "Hard", "Mute" });
    // (316 - 2 * 8) / 3 = 100, so tiles start every 108 pixels.
    row.setSize (316, 40); // tiles of 100 with gaps of 8
    EXPECT_EQ (row.tileBounds (1), juce::Rectangle<int> (108, 0, 100, 40));
    corvane::testing::click (row, { 150.0f, 20.0f });
    EXPECT_EQ (row.getSelected(), 1);
    // The index is the position divided by the pitch of 108, so 104 gives 0 and a gap belongs to
    // the tile on its left.
    corvane::testing::click (row, { 104.0f, 20.0f }); // in the gap after tile 0
    EXPECT_EQ (row.getSelected(), 0);
    // 330 / 108 gives 3 and also lies outside the 316-pixel row; the selection has to stay as it
    // was.
    corvane::testing::click (row, { 330.0f, 20.0f }); // index 3, past the last tile
    EXPECT_EQ (row.getSelected(), 0);

    testing::checkInEveryTheme (
        row, "shell-mode-row",
        [&] (const juce::Image& image)
        {
            // The selected tile's outline along its left edge is the accent.
            EXPECT_GT (corvane::testing::pixelsNear (image, { 0, 10, 3, 20 }, palette::accent, 12), 20);
            // Tile 1 was selected earlier in this test, so its edge also shows that no highlight
            // stays behind.
            EXPECT_EQ (corvane::testing::pixelsNear (image, { 108, 10, 3, 20 }, palette::accent, 12), 0);
        });
    EXPECT_EQ (corvane::testing::textsNotShown (row, { "Soft", "Hard", "Mute" }), "");
}
} // namespace
} // namespace corvane::shell
