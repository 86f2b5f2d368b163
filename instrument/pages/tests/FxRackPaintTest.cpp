/*
 * Paints FX rack pages into images and checks single pixels, small boxes and call counts against
 * the colours and behaviour the page promises. A test takes the shared seven-stage description,
 * sometimes altered, builds a page over the fixture's processor, sizes it to 709 × 357 and paints
 * it; parameter changes go in through the processor. The current theme is global, so expected
 * colours have to be read while the theme they belong to is set. Pixel positions are page units,
 * which equal image pixels only at scale 1.
 */
#include "instrument/pages/FxRackPage.h"

#include "design/tokens/Theme.h"
#include "instrument/faces/tests/FaceArtifacts.h"
#include "instrument/faces/tests/RepaintCounter.h"
#include "instrument/pages/tests/RackFixture.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::plugin::testing
{
namespace
{
namespace gui = corvane::testing;
using Page = FxRackPage;

/** The page painted at a pixel scale into an image of its scaled size. */
juce::Image paintAt (Page& page, float pixelScale)
{
    // The image starts out transparent; a 709 × 357 page at scale 2 gets 1418 × 714 pixels.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) page.getWidth() * pixelScale),
                       juce::roundToInt ((float) page.getHeight() * pixelScale), true);
    juce::Graphics g (image);
    // With the scale in the context's transform the page still paints in its own units, yet can
    // learn the physical scale from the context, which the preview test relies on.
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    page.paintEntireComponent (g, false);
    return image;
}

// The colour expected where the page's background lies over something at 153 / 255 = 60% opacity,
// leaving 40% of what is under it. A channel of 200 under a background of 50 gives about 0.4 × 200
// + 0.6 × 50 = 110.
juce::Colour dimmed (juce::Colour under, juce::Colour background)
{
    // The cast selects the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that and the float one.
    return under.overlaidWith (background.withAlpha ((juce::uint8) 153));
}

class FxRackPaint : public ::testing::Test
{
protected:
    // A test may end with another theme set, as the first one does with theme 2, and the next
    // would then read the wrong colours.
    void TearDown() override { tokens::setTheme (1); }

    struct Painted
    {
        juce::Image image;
        RackColours c;
    };

    /** A 709 × 357 page of the description painted in the theme, with the theme's colours. */
    Painted paintRack (const Page::Description& description, tokens::Theme theme)
    {
        // A new page for each call, so no selection or cached preview carries over from one theme
        // to the next.
        Page page (processor.tree, description);
        page.setSize (709, 357);
        // Has to live until the result is built, because rackColours() takes no theme and reads
        // the current one.
        const gui::ScopedTheme scoped (theme);
        return { gui::paintInTheme (page, theme), rackColours() };
    }

    // Outlives the pages built on its tree within a test. A value set here holds for every page
    // the test builds afterwards.
    RackProcessor processor;
};

TEST_F (FxRackPaint, EachThemePaintsItsColoursInPlace)
{
    // Indexed by theme number, so the order must follow the themes 0, 1 and 2.
    const juce::uint32 backgrounds[] = { 0xffeeeae3, 0xff1e2b33, 0xff1e2933 };
    for (auto theme : gui::allThemes)
    {
        SCOPED_TRACE (theme);
        const auto [image, c] = paintRack (sevenStageRack(), theme);
        faces::testing::saveArtifact (image, "fx-rack-" + juce::String (tokens::themeId (theme)));

        // Page and palette are each held against a literal; compared only with each other, a wrong
        // colour in both would pass.
        EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), backgrounds[theme]);
        EXPECT_EQ (c[0].getARGB(), backgrounds[theme]);
        // Drive is off: its pill in the line colour, the thumb at its left end.
        EXPECT_TRUE (gui::pixelMatches (image, 190, 97, c[4]));
        EXPECT_TRUE (gui::pixelMatches (image, 176, 97, theme == 0 ? juce::Colour (0xffffffff) : c[2]));
        // Comp is on: an accent pill, the thumb at its right end.
        EXPECT_TRUE (gui::pixelMatches (image, 173, 70, c[5]));
        EXPECT_TRUE (gui::pixelMatches (image, 189, 70, c[7]));
        // Room is selected, Chorus is not; the Hall chip is chosen, Booth is not.
        EXPECT_TRUE (gui::pixelMatches (image, 160, 240, c[6]));
        EXPECT_TRUE (gui::pixelMatches (image, 195, 131, c[1]));
        EXPECT_TRUE (gui::pixelMatches (image, 670, 200, c[6]));
        EXPECT_TRUE (gui::pixelMatches (image, 670, 131, c[1]));
        // The rack switch is on; the global strip's rule.
        EXPECT_TRUE (gui::pixelMatches (image, 325, 30, c[6]));
        EXPECT_TRUE (gui::pixelMatches (image, 600, 259, c[4]));
    }
    EXPECT_EQ ((juce::uint32) rackColours()[7].getARGB(), 0xffe1ebee) << "the dark theme's thumb";
    tokens::setTheme (2);
    EXPECT_EQ ((juce::uint32) rackColours()[3].getARGB(), 0xffcbc8bf);
}

TEST_F (FxRackPaint, RackOffDimsTheBodyButNotTheHeaderOrTheGlobalStrip)
{
    // Set before the first page is built and never switched back, so the rack is off in all themes
    // of the loop.
    processor.set ("rack", 0.0f);
    for (auto theme : gui::allThemes)
    {
        SCOPED_TRACE (theme);
        const auto [image, c] = paintRack (sevenStageRack(), theme);
        EXPECT_TRUE (gui::pixelMatches (image, 190, 125, dimmed (c[1], c[0]))) << "an unselected stage";
        EXPECT_TRUE (gui::pixelMatches (image, 173, 70, dimmed (c[5], c[0]))) << "a switch that is on";
        EXPECT_TRUE (gui::pixelMatches (image, 600, 240, dimmed (c[1], c[0]))) << "the detail panel";
        // Plain colours from here on: these points lie in the header and the global strip, where
        // the dimming must not reach.
        EXPECT_TRUE (gui::pixelMatches (image, 325, 30, c[1])) << "the rack switch, off";
        EXPECT_TRUE (gui::pixelMatches (image, 246, 304, c[1])) << "a global knob's body";
        EXPECT_TRUE (gui::pixelMatches (image, 600, 259, c[4]));
    }
}

TEST_F (FxRackPaint, AKnobAtZeroHasNoArcAndPointsDownLeft)
{
    Page page (processor.tree, sevenStageRack());
    page.setSize (709, 357);
    const auto image = gui::paintInTheme (page, 1);
    const auto c = rackColours();
    // A 48 pixel square centred on the knob at (396, 304). The same square moved to x = 232 is
    // centred on the tone knob at 256, which proves that the search does find an arc where there
    // is one.
    const auto presence = juce::Rectangle<int> (396 - 24, 304 - 24, 48, 48);
    EXPECT_EQ (gui::pixelsNear (image, presence, c[5], 24), 0);
    EXPECT_GT (gui::pixelsNear (image, presence.withX (256 - 24), c[5], 24), 20) << "tone at 50% has its arc";
    // Six pixels left of the centre and five below it; the next check takes the mirrored side,
    // five to the right, to rule out a pointer at the other end of the range.
    EXPECT_TRUE (gui::pixelMatches (image, 390, 309, c[2], 12)) << "the pointer, down-left";
    EXPECT_TRUE (gui::pixelMatches (image, 401, 309, c[1])) << "nothing down-right";
    EXPECT_TRUE (gui::pixelMatches (image, 396, 283, c[4], 12)) << "the track at the top";
}

TEST_F (FxRackPaint, ThePreviewIsDrawnAgainOnlyWhenItsKeyChanges)
{
    auto d = sevenStageRack();
    int drawn = 0;
    juce::Rectangle<float> area;
    // The callback captures the counter and the box by reference, so both must outlive the page
    // that calls it. Its colour tells which stage was asked for: red means index 6, Room, where
    // the page opens.
    d.preview = [&] (juce::Graphics& g, int stage, juce::Rectangle<float> box)
    {
        ++drawn;
        area = box;
        g.setColour (stage == 6 ? juce::Colours::red : juce::Colours::blue);
        g.fillRect (box.expanded (20.0f)); // clipped to the box
    };
    Page page (processor.tree, d);
    page.setSize (709, 357);
    auto image = gui::paintInTheme (page, 1);
    EXPECT_EQ (drawn, 1);
    EXPECT_EQ (area, page.computeLayout().previewBox);
    EXPECT_TRUE (
        gui::pixelMatches (image, (int) area.getCentreX(), (int) area.getCentreY(), juce::Colours::red));
    // The fill reaches 20 units past the box on each side, so red two pixels left of it would mean
    // the clip is missing.
    EXPECT_FALSE (
        gui::pixelMatches (image, (int) area.getX() - 2, (int) area.getCentreY(), juce::Colours::red));
    EXPECT_EQ (page.previewImage.getWidth(), 442);

    // Neither a second paint nor a new value for the selected stage's own knob may call the
    // callback again.
    gui::paintInTheme (page, 1);
    processor.set ("roomMix", 90.0f);
    gui::paintInTheme (page, 1);
    EXPECT_EQ (drawn, 1) << "a knob is not in the key";

    // The steps build on each other: each starts from the state the one before it left, and must
    // add exactly one drawing.
    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "theme", [&] { gui::paintInTheme (page, 0); } },
        { "type", [&] { processor.set ("room", 0.0f), gui::paintInTheme (page, 0); } },
        { "stage switch", [&] { processor.set ("roomOn", 0.0f), gui::paintInTheme (page, 0); } },
        { "rack switch", [&] { processor.set ("rack", 0.0f), gui::paintInTheme (page, 0); } },
        { "pixel scale", [&] { paintAt (page, 2.0f); } },
    };
    for (const auto& c : changes)
    {
        const int before = drawn;
        c.change();
        EXPECT_EQ (drawn, before + 1) << c.what;
    }
    // Twice the 442 pixels seen at scale 1.
    EXPECT_EQ (page.previewImage.getWidth(), 884) << "drawn at the physical scale";
    // Painted at the same scale as the step before, so the selection is what differs: one first
    // drawing, five changes and this one make 7.
    page.selectStage (0);
    paintAt (page, 2.0f);
    EXPECT_EQ (drawn, 7) << "another stage";
}

TEST_F (FxRackPaint, AnIdlePageAsksForNoRepaint)
{
    Page page (processor.tree, sevenStageRack());
    page.setSize (709, 357);
    // Attached after setSize, so that sizing the page is not counted.
    shell::testing::RepaintCounter counter (page);
    for (int i = 0; i < 5; ++i)
        pollAttachments();
    EXPECT_EQ (counter.repaints(), 0);
    // Two changes before one poll have to merge into a single repaint.
    processor.set ("tone", 10.0f);
    processor.set ("tone", 20.0f);
    pollAttachments();
    EXPECT_EQ (counter.repaints(), 1);
}

TEST_F (FxRackPaint, StackedRowsAndHeaderButtonsInEachTheme)
{
    auto d = sevenStageRack();
    d.stacked = true;
    d.rowHeight = 70.0f;
    d.rackPowerId = {};
    // Keeps Comp, Drive and Chorus, so index 1 below is Drive.
    d.rows.resize (3);
    d.rows[1].selectorId = "mode";
    d.rows[1].selectorLabel = "Voice";
    d.headerLabel = "Tone preset";
    d.headerButtons.push_back ({ "Preset", { 400, 10, 120, 27 }, [] { return juce::String(); }, {} });
    d.globalSelectorId = "room";
    d.globalSelectorLabel = "Space";
    for (auto theme : gui::allThemes)
    {
        SCOPED_TRACE (theme);
        const auto [image, c] = paintRack (d, theme);
        faces::testing::saveArtifact (image, "fx-rack-stacked-" + juce::String (tokens::themeId (theme)));
        // An empty text still shows the chevron, one blank in.
        const auto chevronX = 407.0f + Page (processor.tree, d).textWidth (" ", 10.0f, false);
        // The chevron's place depends on the width of a blank in the font, so a 7 × 5 box is
        // searched instead of one fixed pixel. Its middle, y = 23.5, is that of the button, 10 +
        // 27 / 2.
        EXPECT_GT (gui::pixelsNear (image, juce::Rectangle<int> ((int) chevronX, 21, 7, 5), c[2], 60), 0);
        // The switches of Comp and Drive are sampled at y = 105 and 175, one rowHeight of 70
        // apart.
        EXPECT_TRUE (gui::pixelMatches (image, 70, 175, c[1])) << "Drive is off, its switch a well";
        EXPECT_TRUE (gui::pixelMatches (image, 70, 105, c[6])) << "Comp is on";
        EXPECT_TRUE (gui::pixelMatches (image, 290, 165, c[1])) << "the selector box";
    }
    // "On" and "Off" come from Comp and Drive, while "Mono" and "Hall" are the initial choices of
    // "mode" and "room".
    EXPECT_EQ (gui::textsNotShown (
                   [&] (juce::Graphics& g)
                   {
                       Page page (processor.tree, d);
                       page.setSize (709, 357);
                       page.paint (g);
                   },
                   { 709, 357 },
                   { "FX rack", "On", "Tone preset", "Comp", "Drive", "Off", "Voice", "Mono", "Space", "Hall",
                     "Global" }),
               "");
}
} // namespace
} // namespace corvane::plugin::testing
