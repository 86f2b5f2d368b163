/*
 * Drives the shell's hero banner and its row of source cards with sizes, simulated clicks and
 * painted images, then looks for texts and pixels in the result. The hero tests take one object
 * through several states in turn, so later checks build on the picture or preset set before them.
 * The card tests share a fixture that records the row's callbacks, and compare that record with
 * the selection and levels the row reports. Pixel positions are absolute and hold only for the
 * sizes set here.
 */
#include "instrument/shell/Hero.h"

#include "instrument/faces/tests/RepaintCounter.h"
#include "instrument/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::pixelIs;

juce::Image redPicture()
{
    juce::Image image (juce::Image::RGB, 64, 32, true);
    image.clear (image.getBounds(), juce::Colours::red);
    return image;
}

TEST (Hero, ShowsTagsWithoutAPictureAndThePictureInsteadOfThem)
{
    Hero hero ("Strings", "Chamber ensemble", { "Legato", "Warm" });
    hero.setSize (800, 200);
    EXPECT_EQ (corvane::testing::textsNotShown (
                   hero, { "INSTRUMENT", "Strings", "Chamber ensemble", "LEGATO", "WARM" }),
               "");
    testing::checkInEveryTheme (hero, "shell-hero",
                                [] (const juce::Image& image) {
                                    EXPECT_FALSE (pixelIs (image, { 600, 100 }, juce::Colours::red, 10));
                                });

    hero.setImage (redPicture(), {});
    EXPECT_TRUE (hero.showsImage());
    // One text alone, since a list would also give a non-empty answer if only another of its texts
    // were missing.
    EXPECT_NE (corvane::testing::textsNotShown (hero, { "LEGATO" }), "");
    corvane::testing::ScopedTheme scoped (1);
    auto image = corvane::testing::paintInTheme (hero, 1);
    corvane::faces::testing::saveArtifact (image, "shell-hero-picture-dark");
    // The picture covers the right half less 4 pixels, its rounded corners cut.
    EXPECT_TRUE (pixelIs (image, { 600, 100 }, juce::Colours::red));
    EXPECT_TRUE (pixelIs (image, { 405, 100 }, juce::Colours::red));
    EXPECT_FALSE (pixelIs (image, { 402, 100 }, juce::Colours::red, 10));
    EXPECT_FALSE (pixelIs (image, { 404, 4 }, juce::Colours::red, 10));

    hero.setImage (redPicture(), { 100, 100, 10, 10 }); // outside the picture: nothing to show
    EXPECT_FALSE (hero.showsImage());
    // Only the part inside the 64 × 32 picture counts: it ends at x 64, so 20 pixels from x 60
    // shrink to 4, while the height of 20 still fits.
    EXPECT_EQ (shownArea (redPicture(), { 60, 0, 20, 20 }), juce::Rectangle<int> (60, 0, 4, 20));
}

TEST (Hero, AFeaturedPresetReplacesTheInstrumentTextsUntilItsNameIsEmpty)
{
    Hero hero ("Strings", "Chamber ensemble", {});
    hero.setSize (800, 200);
    hero.setFeaturedPreset ("Warm Pad", "Slow bows");
    EXPECT_EQ (corvane::testing::textsNotShown (hero, { "FEATURED PRESET", "Warm Pad", "Slow bows" }), "");
    // The name alone decides: a detail text is still given, yet the instrument's own texts return.
    hero.setFeaturedPreset ({}, "Slow bows");
    EXPECT_EQ (corvane::testing::textsNotShown (hero, { "INSTRUMENT", "Strings", "Chamber ensemble" }), "");
}

/** Three sources in a 700 × 150 row: cards 168 wide from x 26, every 180. */
struct Row
{
    // The callbacks keep this, so a Row has to stay where it was built. The records are declared
    // before the row and so outlive it.
    Row()
    {
        row.setSize (700, 150);
        row.setSources ({ { "Violin", "G3 to E6", true },
                          { "Viola", "C3 to E5", false },
                          { "Cello", "C2 to A4", true } });
        row.onActiveChanged = [this] (int i, bool on) { toggles.emplace_back (i, on); };
        row.onSelect = [this] (int i) { selects.push_back (i); };
    }

    std::vector<std::pair<int, bool>> toggles;
    std::vector<int> selects;
    SourceCardRow row;
};

TEST (SourceCardRow, TheDotTogglesWithoutSelectingAndTheCardSelectsWithoutToggling)
{
    Row r;
    // Card 1 starts at 26 + 180 = 206. Its dot sits 10 in from the left and 10 above the bottom:
    // 150 - 10 - 18 = 122.
    EXPECT_EQ (r.row.dotBounds (1), juce::Rectangle<int> (216, 122, 18, 18));
    corvane::testing::click (r.row, { 220.0f, 130.0f });
    EXPECT_EQ (r.toggles, (std::vector<std::pair<int, bool>> { { 1, true } }));
    EXPECT_TRUE (r.selects.empty());
    EXPECT_EQ (r.row.getSelected(), 0);

    corvane::testing::click (r.row, { 300.0f, 40.0f });
    EXPECT_EQ (r.selects, (std::vector<int> { 1 }));
    EXPECT_EQ (r.row.getSelected(), 1);
    EXPECT_EQ (r.toggles.size(), 1u);

    corvane::testing::click (r.row, { 10.0f, 40.0f });  // the arrow column
    corvane::testing::click (r.row, { 200.0f, 40.0f }); // the gap between cards
    EXPECT_EQ (r.selects.size(), 1u);

    // Without sources there is nothing to switch or select: the clicks fall where card 0's dot (x
    // 36 to 54) and its body would be, and neither callback runs.
    SourceCardRow empty;
    empty.setSize (700, 150);
    int calls = 0;
    empty.onSelect = [&] (int) { ++calls; };
    empty.onActiveChanged = [&] (int, bool) { ++calls; };
    corvane::testing::click (empty, { 40.0f, 130.0f });
    corvane::testing::click (empty, { 100.0f, 40.0f });
    EXPECT_EQ (calls, 0);
}

TEST (SourceCardRow, LevelsAreClampedAndSmallChangesNotStored)
{
    Row r;
    // Made after the row is set up, so the count starts with the first level change.
    shell::testing::RepaintCounter counter (r.row);
    r.row.setLevel (0, 0.5f);
    r.row.setLevel (0, 0.5004f);
    EXPECT_FLOAT_EQ (r.row.getLevel (0), 0.5f);
    EXPECT_EQ (counter.repaints(), 1);
    // Clamped to 1, which is far enough from 0.5 to be stored: the second repaint.
    r.row.setLevel (0, 2.0f);
    EXPECT_FLOAT_EQ (r.row.getLevel (0), 1.0f);
    // There is no card 7, so this is ignored and costs no repaint.
    r.row.setLevel (7, 0.5f);
    r.row.setCardActive (0, true); // unchanged
    EXPECT_EQ (counter.repaints(), 2);

    r.row.setCardImage (1, redPicture(), {});
    // New sources keep what the cards at the same index had: card 0 its level of 1, card 1 its
    // picture. Card 3 is new and starts at level 0.
    r.row.setSources (
        { { "Violin", "", true }, { "Viola", "", true }, { "Cello", "", true }, { "Bass", "", true } });
    EXPECT_FLOAT_EQ (r.row.getLevel (0), 1.0f);
    EXPECT_FLOAT_EQ (r.row.getLevel (3), 0.0f);
    corvane::testing::ScopedTheme scoped (1);
    const auto image = corvane::testing::paintInTheme (r.row, 1);
    EXPECT_TRUE (pixelIs (image, { 26 + 180 + 84, 50 }, juce::Colours::red)); // card 1 kept its picture
    EXPECT_FALSE (pixelIs (image, { 26 + 84, 50 }, juce::Colours::red, 10));
}

TEST (SourceCardRow, PaintsSelectionDotsAndLevelBarsInThePalette)
{
    Row r;
    r.row.setLevel (0, 1.0f);
    EXPECT_EQ (corvane::testing::textsNotShown (r.row, { "Violin", "Viola", "Cello", "G3 TO E6", "<", ">" }),
               "");
    testing::checkInEveryTheme (
        r.row, "shell-source-cards",
        [] (const juce::Image& image)
        {
            EXPECT_TRUE (pixelIs (image, { 26 + 1, 75 }, palette::accent, 40));   // selected outline
            EXPECT_TRUE (pixelIs (image, { 36 + 9, 131 }, palette::accent));      // active dot
            EXPECT_TRUE (pixelIs (image, { 36 + 180 + 9, 131 }, palette::faint)); // inactive dot
            // Card 0's full bar: detail and bar parts of 65, the bar 32 long from x 135.
            EXPECT_TRUE (pixelIs (image, { 150, 131 }, palette::accent));
        });

    SourceCardRow placeholders;
    placeholders.setSize (800, 150);
    EXPECT_EQ (corvane::testing::textsNotShown (placeholders, { "<", ">" }), "");
    const auto image = corvane::testing::paintInTheme (placeholders, 1);
    corvane::faces::testing::saveArtifact (image, "shell-source-cards-empty-dark");
    // A row without sources still paints its arrows but no active dot: not one accent pixel where
    // card 0's dot would be.
    EXPECT_EQ (corvane::testing::pixelsNear (image, { 36, 122, 18, 18 }, palette::accent, 10), 0);
}
} // namespace
} // namespace corvane::shell
