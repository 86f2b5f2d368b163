/*
 * Paints the patterns view into images and checks single pixels, in every theme, for the classic
 * layout and the drawing shell. The fixture fills one pattern with a step, a melodic and an audio
 * row; useShell switches layouts, and tests take sample points from the view's cells and icons
 * after layout. Colours are compared while a ScopedTheme is active, so that the palette matches
 * the theme being painted. The last test writes screenshots to disk.
 */
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/StepNotes.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Palette.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
namespace gui = corvane::testing;

/** A two-bar rack: a step row with notes on steps 0 (velocity 100), 1 (velocity 1) and 2
    (velocity 127), a melodic row and an audio row. Wide enough for the largest cells. */
struct PatternsViewPaint : public PatternsViewFixture
{
    juce::ValueTree pattern, kick, bass, loop;

    PatternsViewPaint()
    {
        view.setSize (1800, 700);
        doc().setKey ("Am");
        pattern = addPattern ("p1", 7680);
        pattern.setProperty (ids::name, "Groove", nullptr);
        pattern.setProperty (ids::color, "#e0564a", nullptr);
        kick = addInstrument (pattern, "ch-a");
        kick.setProperty (ids::name, "Kick", nullptr);
        kick.setProperty (ids::color, "#3fb8c9", nullptr);
        bass = addInstrument (pattern, "ch-b");
        bass.setProperty (ids::name, "Bass", nullptr);
        bass.setProperty (ids::corvaneRackView, "melodic", nullptr);
        loop = addInstrument (pattern, "ch-c");
        loop.setProperty (ids::name, "Loop", nullptr);
        loop.setProperty (ids::corvaneRackView, "audio", nullptr);
        // Parts are found by their channel id, and they exist only because addInstrument created
        // them above.
        auto part = pattern.getChildWithProperty (ids::channel, "ch-a");
        doc().addNote (part, 0, 240, 60, 100);
        doc().addNote (part, 240, 240, 60, 1);
        doc().addNote (part, 480, 240, 60, 127);
        auto bassPart = pattern.getChildWithProperty (ids::channel, "ch-b");
        // One note on each beat fills both bars, 8 x 960 = 7680 ticks. The pitches run 40, 45, 50,
        // 43 and so on, and the remainder keeps them between 40 and 51.
        for (int i = 0; i < 8; ++i)
            doc().addNote (bassPart, i * 960, 480, 40 + (i * 5) % 12, 100);
        view.selectPattern ("p1");
    }

    // The reference points into the view's own list, so fetch it again after each layoutRack. A
    // missing cell records a failure and returns the first one, which needs a list that is not
    // empty.
    const PatternsView::StepCell& cell (int row, int step)
    {
        for (const auto& c : view.getStepCells())
            if (c.row == row && c.step == step)
                return c;
        ADD_FAILURE() << "no cell " << row << " " << step;
        return view.getStepCells().front();
    }

    void useShell (int width = 1400, int height = 800)
    {
        // The flag comes first so that the resize already lays out the shell. The refresh is still
        // needed because setSize does nothing when the size is unchanged.
        view.drawingShell = true;
        view.setSize (width, height);
        view.refreshFromProject();
    }
};

TEST_F (PatternsViewPaint, ClassicDotsGrowWithVelocityAndBeatsTakeTheSecondAccent)
{
    for (const auto theme : gui::allThemes)
    {
        gui::ScopedTheme scoped (theme);
        const auto image = gui::paintInTheme (view, theme);
        const auto centreOf = [&] (int step) { return cell (0, step).bounds.getCentre(); };
        // Velocity 127 fills the whole pad (radius 8.3 px); velocity 1 only its inner 0.55.
        const auto loud = centreOf (2), soft = centreOf (1), beat = centreOf (0);
        // Sampling 5 px beside the centre tells the sizes apart: a full dot reaches 8.3 px and
        // covers the point, while the smallest reaches about 0.55 x 8.3 = 4.6 px and misses it.
        EXPECT_TRUE (gui::pixelMatches (image, loud.x, loud.y, palette::accent)) << theme;
        EXPECT_TRUE (gui::pixelMatches (image, loud.x + 5, loud.y, palette::accent)) << theme;
        EXPECT_TRUE (gui::pixelMatches (image, soft.x, soft.y, palette::accent)) << theme;
        EXPECT_FALSE (gui::pixelMatches (image, soft.x + 5, soft.y, palette::accent, 8)) << theme;
        // Step 0 falls on a beat, so its dot takes the second accent colour.
        EXPECT_TRUE (gui::pixelMatches (image, beat.x, beat.y, palette::accentAlt)) << theme;
        // Step 3 has no note. The tolerance of 8 makes this check stricter, as even a colour close
        // to the accent fails.
        EXPECT_FALSE (gui::pixelMatches (image, centreOf (3).x, centreOf (3).y, palette::accent, 8)) << theme;
    }
}

TEST_F (PatternsViewPaint, ShellCellsShowBeatsAndThePlayheadOnlyOnItsBarTab)
{
    useShell();
    // The third step of the second bar tab's sixteen.
    view.setPlayheadTick ((16 + 2) * 240);
    for (const auto theme : gui::allThemes)
    {
        gui::ScopedTheme scoped (theme);
        // The playhead is looked for at the middle of a cell's top edge, away from the fill that
        // is sampled at the centre.
        const auto topOf = [&] (int step)
        { return cell (0, step).bounds.getCentre().withY (cell (0, step).bounds.getY()); };
        const auto centreOf = [&] (int step) { return cell (0, step).bounds.getCentre(); };

        // The previous theme's pass left page 1 showing, so each pass has to go back to page 0.
        view.barPage = 0;
        view.layoutRack();
        auto image = gui::paintInTheme (view, theme);
        // The playhead stands on step 18 of the pattern, which is not on this page, so no cell
        // here may show it.
        for (int step = 0; step < 16; ++step)
            EXPECT_FALSE (gui::pixelMatches (image, topOf (step).x, topOf (step).y, palette::text, 6))
                << "page 0 step " << step << " theme " << theme;
        // Step 4 is an empty beat, step 5 an empty step off the beat, and step 1 holds a note and
        // has a lighter top edge.
        EXPECT_TRUE (gui::pixelMatches (image, centreOf (4).x, centreOf (4).y, tokenColour ("--step-beat")));
        EXPECT_TRUE (gui::pixelMatches (image, centreOf (5).x, centreOf (5).y, tokenColour ("--step-off")));
        EXPECT_TRUE (gui::pixelMatches (image, centreOf (1).x, centreOf (1).y, tokenColour ("--step-on")));
        EXPECT_TRUE (gui::pixelMatches (image, topOf (1).x, topOf (1).y, tokenColour ("--teal-light")));

        view.barPage = 1;
        view.layoutRack();
        image = gui::paintInTheme (view, theme);
        // Step 18 is cell 18 - 16 = 2 on this page, and no other cell may carry the playhead
        // colour.
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ (gui::pixelMatches (image, topOf (step).x, topOf (step).y, palette::text), step == 2)
                << "page 1 step " << step << " theme " << theme;
    }
}

TEST_F (PatternsViewPaint, TheShellIconFrameFollowsTheTheme)
{
    useShell();
    const auto& icon = view.getRows().front().icon;
    for (const auto theme : gui::allThemes)
    {
        gui::ScopedTheme scoped (theme);
        const auto image = gui::paintInTheme (view, theme);
        // The first row is the kick, coloured 3fb8c9. Theme 1 shows that colour at 90 % over the
        // panel, while the other themes have fixed expected values.
        const auto expected = theme == 1
                                  ? palette::panel.overlaidWith (juce::Colour (0xff3fb8c9).withAlpha (0.9f))
                              : theme == 0 ? juce::Colour (79, 98, 104)
                                           : juce::Colour (194, 208, 211);
        EXPECT_TRUE (gui::pixelMatches (image, icon.getCentreX(), icon.getY(), expected, 3)) << theme;
    }
}

TEST_F (PatternsViewPaint, CellsPastThePatternEndAreDrawnOffAndInert)
{
    doc().setTimeSignature (3, 4);
    // The pattern shrinks from 7680 ticks to two 3/4 bars, 2 x 2880 = 5760, so page 1 ends after
    // its eighth cell.
    pattern.setProperty (ids::length, 5760, nullptr);
    auto part = pattern.getChildWithProperty (ids::channel, "ch-a");
    doc().addNote (part, 6000, 240, 60, 127); // on step 9 of page 1, past the end
    view.barPage = 1;
    view.refreshFromProject();
    const auto before = doc().getTree().toXmlString();
    // Both ways in are tried: a click on step 9, and a direct toggle of step 10 at 3840 + 10 x 240
    // = 6240. Neither may change the document.
    gui::click (view, cell (0, 9).bounds.getCentre().toFloat());
    view.toggleStep (0, 10);
    EXPECT_EQ (doc().getTree().toXmlString(), before);
    for (const auto theme : gui::allThemes)
    {
        gui::ScopedTheme scoped (theme);
        const auto image = gui::paintInTheme (view, theme);
        const auto c = cell (0, 9).bounds.getCentre();
        // At velocity 127 the note would fill the pad with the accent colour if it were drawn.
        EXPECT_FALSE (gui::pixelMatches (image, c.x, c.y, palette::accent, 8)) << theme;
    }
}

TEST_F (PatternsViewPaint, CaptionTexts)
{
    struct Case
    {
        juce::String text, expected;
    };
    // A trailing m means minor. Pan is shown as a rounded percentage with its side, so -0.25 gives
    // L25, while 0.004 rounds to 0 and shows the same caption as the exact centre.
    const Case cases[] = {
        { PatternsView::scaleText ("Am"), "A Minor" },   { PatternsView::scaleText ("C"), "C Major" },
        { PatternsView::scaleText ("F#m"), "F# Minor" }, { PatternsView::percentText (0.5), "50%" },
        { PatternsView::panCaption (-0.25), "L25" },     { PatternsView::panCaption (0.0), "PAN" },
        { PatternsView::panCaption (0.004), "PAN" },     { PatternsView::panCaption (1.0), "R100" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text, c.expected);
}

TEST_F (PatternsViewPaint, ScreenshotsOfBothLayoutsInEveryTheme)
{
    // The images are for viewing: the test checks that they can be written, not what they show.
    const auto folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("patterns");
    folder.createDirectory();
    view.isMuted = [] (juce::String id) { return id == "ch-c"; };
    view.isSoloed = [] (juce::String id) { return id == "ch-a"; };
    setInstrumentPan (bass, -0.25, nullptr);
    setInstrumentLevel (kick, 0.5, nullptr);
    // Selecting an instrument gives the shell's piano roll the target that is checked below.
    view.selectPatternInstrument ("p1", "ch-a");
    view.setSize (1500, 720);
    // Tick 720 is step 3 of the first bar, so the playhead is in view on the first page.
    view.setPlayheadTick (720);
    for (const bool shell : { false, true })
    {
        view.drawingShell = shell;
        view.setSize (shell ? 1400 : 1500, shell ? 800 : 720);
        view.refreshFromProject();
        if (shell)
        {
            EXPECT_TRUE (view.getPianoRoll().isVisible());
            EXPECT_TRUE (view.getPianoRoll().hasValidTarget());
        }
        for (const auto theme : gui::allThemes)
        {
            const auto image = gui::paintInTheme (view, theme);
            // The layout and theme are part of the name, so no image overwrites another.
            const auto name =
                juce::String ("rack-") + (shell ? "shell-" : "classic-") + corvane::tokens::themeId (theme);
            EXPECT_TRUE (gui::writePng (image, folder.getChildFile (name + ".png")));
        }
    }
}
} // namespace
} // namespace mirelo::testing
