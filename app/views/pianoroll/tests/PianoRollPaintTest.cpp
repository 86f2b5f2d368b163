/*
 * Paints the piano roll in each theme, checks chosen pixels and writes screenshots to the
 * artifacts folder. The image is painted first; where theme colours are then looked up, a
 * ScopedTheme holds the same theme, because the well's token depends on the current one. Pixel
 * positions follow from the layout: tick 0 is at x 52 and a tick is 0.1 px wide, so tick 1440 sits
 * at 52 + 144.
 */
#include "app/views/common/ViewColours.h"
#include "app/views/pianoroll/tests/PianoRollFixture.h"
#include "design/tokens/Palette.h"

namespace mirelo::testing
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;
using corvane::testing::ScopedTheme;

namespace
{
// Reads the current theme, so a caller must hold a ScopedTheme for the painted one. Theme 1 takes
// the surface token.
juce::Colour well()
{
    return tokenColour (corvane::tokens::currentTheme() != 1 ? "--dorvik-well" : "--surface");
}

/** Pixels in the rectangle that differ from the colour by more than the tolerance. */
int differing (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += pixelMatches (image, x, y, colour, 8) ? 0 : 1;
    return count;
}
} // namespace

TEST_F (PianoRollFixture, PaintedScreenshotsInEveryTheme)
{
    add (0, 480, 72, 127);
    add (960, 240, 76, 80);
    add (1920, 960, 67, 40);
    doc().addNote (otherPart, 480, 960, 74, 100);
    view.setSelection ({ 1 });
    view.setPlayheadTick (1440, false);
    const juce::File folder (juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("pianoroll"));
    folder.createDirectory();
    for (auto theme : allThemes)
    {
        auto image = paintInTheme (view, theme);
        ScopedTheme scoped (theme);
        const auto name = juce::String (corvane::tokens::themeId (theme));
        EXPECT_TRUE (corvane::testing::writePng (image, folder.getChildFile (name + ".png")));

        // The velocity-127 bar: 39 px from 283 down to 321, its foot 6 px above the lane's bottom.
        const juce::Rectangle<int> barColumn (52, 288, 2, 34);
        // The rectangle holds 2 x 34 = 68 pixels, so this asks that none of them shows the well.
        // Its last row is 321, which makes 322 the first row under the bar.
        EXPECT_EQ (differing (image, barColumn, well()), 68) << name;
        EXPECT_TRUE (pixelMatches (image, 53, 322, well(), 8)) << name;
        EXPECT_FALSE (pixelMatches (image, 53, 285, tokenColour ("--grid"), 8)) << name;
        if (theme != 1)
        {
            EXPECT_TRUE (pixelMatches (image, 53, 300, tokenColour ("--dorvik-primary"))) << name;
        }

        // A resting target note and an empty stretch of grid.
        EXPECT_FALSE (pixelMatches (image, 80, 232, well(), 8)) << name;
        EXPECT_TRUE (pixelMatches (image, 420, 40, well(), 2)) << name;
        // The playhead from the ruler's top.
        EXPECT_TRUE (pixelMatches (image, 52 + 144, 2, palette::accent)) << name;
        EXPECT_TRUE (pixelMatches (image, 458, 100, palette::background)) << name;
    }
}

TEST_F (PianoRollFixture, GhostsPaintOverOrUnderTargetByPartOrder)
{
    add (960, 480, 72);
    doc().addNote (otherPart, 960, 480, 72, 100);
    for (auto theme : allThemes)
    {
        // Both notes share time and pitch, so pixel (170, 232), at tick 1180, lies in both. Parts
        // paint in child order: moving the target first puts the ghost on top, moving it last
        // hides the ghost, and the pixel then equals the one painted without a ghost.
        pattern.moveChild (pattern.indexOf (part), 0, nullptr);
        const auto ghostOver = paintInTheme (view, theme).getPixelAt (170, 232);
        pattern.moveChild (pattern.indexOf (part), pattern.getNumChildren() - 1, nullptr);
        const auto targetOver = paintInTheme (view, theme).getPixelAt (170, 232);
        otherPart.getChildWithName (ids::NOTES).removeAllChildren (nullptr);
        const auto alone = paintInTheme (view, theme).getPixelAt (170, 232);
        // Put back for the next theme, whose first two pictures need the ghost.
        doc().addNote (otherPart, 960, 480, 72, 100);
        EXPECT_EQ (targetOver, alone) << theme;
        EXPECT_NE (ghostOver, alone) << theme;
    }
}

TEST_F (PianoRollFixture, BarLinesFollowTimeSignature)
{
    struct Case
    {
        int numerator, denominator, barX, notBarX;
    };
    // At 960 ticks a quarter, a 4/4 bar is 3840 ticks or 384 px, and a 6/8 bar is 6 x 480 = 2880
    // ticks or 288 px. Each case also looks at the other's bar position, where the ruler stays
    // plain and the grid shows an ordinary line.
    const Case cases[] = { { 4, 4, 52 + 384, 52 + 288 }, { 6, 8, 52 + 288, 52 + 384 } };
    for (const auto& c : cases)
    {
        doc().setTimeSignature (c.numerator, c.denominator);
        for (auto theme : allThemes)
        {
            auto image = paintInTheme (view, theme);
            ScopedTheme scoped (theme);
            EXPECT_TRUE (pixelMatches (image, c.barX, 4, tokenColour ("--edge")))
                << c.numerator << " " << theme;
            EXPECT_TRUE (pixelMatches (image, c.notBarX, 4, tokenColour ("--surface")))
                << c.numerator << " " << theme;
            EXPECT_TRUE (pixelMatches (image, c.notBarX, 100, tokenColour ("--grid")))
                << c.numerator << " " << theme;
        }
    }
}

TEST_F (PianoRollFixture, LassoIsClippedToTheGrid)
{
    view.setTool (PianoRollView::Tool::Select);
    corvane::testing::mouseDown (view, { 400.0f, 150.0f });
    // The drag is left open, so the lasso is still there for each paint. It ends at (462, 10),
    // beyond the grid on the right and in the ruler above, yet its right edge must show at 451.
    corvane::testing::mouseDrag (view, { 400.0f, 150.0f }, { 462.0f, 10.0f });
    for (auto theme : allThemes)
    {
        auto image = paintInTheme (view, theme);
        ScopedTheme scoped (theme);
        EXPECT_FALSE (pixelMatches (image, 420, 100, well(), 1)) << theme;
        EXPECT_TRUE (pixelMatches (image, 456, 100, palette::background)) << theme;
        EXPECT_TRUE (pixelMatches (image, 420, 20, tokenColour ("--surface"))) << theme;
        EXPECT_TRUE (pixelMatches (image, 451, 100, well().interpolatedWith (palette::accent, 0.9f), 6))
            << theme;
    }
}

TEST_F (PianoRollFixture, WithoutTargetShowsOnlyTheEmptyState)
{
    add (0, 480);
    view.clearTarget();
    const juce::File folder (juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("pianoroll"));
    folder.createDirectory();
    for (auto theme : allThemes)
    {
        auto image = paintInTheme (view, theme);
        ScopedTheme scoped (theme);
        corvane::testing::writePng (
            image, folder.getChildFile ("empty-" + juce::String (corvane::tokens::themeId (theme)) + ".png"));
        // The pattern still holds a note, so the plain top 150 rows show that clearing the target
        // stops the grid from being painted. The message is found by counting marks in the middle,
        // not by matching text.
        const auto centre = view.getLocalBounds().withSizeKeepingCentre (200, 20);
        EXPECT_GT (differing (image, centre, palette::background), 20) << theme;
        EXPECT_EQ (differing (image, view.getLocalBounds().removeFromTop (150), palette::background), 0)
            << theme;
    }
}
} // namespace mirelo::testing
