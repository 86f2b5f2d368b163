/*
 * Checks how a shell turns its spec into bands and panels, where it puts them, and how notes pass
 * through it. The spec decides at construction which parts exist, and the getters of parts left
 * out return null; setSize then lays out what was built. Most expected rectangles follow from a
 * few lengths: a margin of 14 around the panel area, gaps of 12, a header of 64 and a strip of
 * 140. Change one of these and the numbers in several tests move together.
 */
#include "instrument/shell/InstrumentShell.h"

#include "instrument/shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::shell
{
namespace
{
namespace palette = mirelo::palette;
using testing::pixelIs;

// The panels have neither knobs nor modes, and of the bands only the strip is switched on. Tests
// change the returned spec before they build a shell from it.
ShellSpec specWithPanels (int count)
{
    ShellSpec spec;
    spec.title = "Test Strings";
    spec.subtitle = "Chamber ensemble";
    spec.showStrip = true;
    for (int i = 0; i < count; ++i)
        spec.panels.push_back ({ "Panel " + juce::String (i), false, 0, {} });
    return spec;
}

// In index order, which the layout runs from left to right and then from the top row to the bottom
// one.
std::vector<juce::Rectangle<int>> panelBounds (const InstrumentShell& shell)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (int i = 0; i < shell.getNumPanels(); ++i)
        bounds.push_back (shell.panelAt (i)->getBounds());
    return bounds;
}

TEST (InstrumentShell, PanelsMakeTwoRowsOnlyWhenMoreThanThreeFitTall)
{
    // 1000 × 800: header 64, strip 140; the rest (14, 78, 972, 568) holds the panels.
    InstrumentShell four (specWithPanels (4));
    four.setSize (1000, 800);
    EXPECT_EQ (four.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 1000, 64));
    EXPECT_EQ (four.getKeyboard()->getBounds(), juce::Rectangle<int> (0, 660, 1000, 140));
    // Two columns of (972 - 12) / 2 = 480 and two rows of (568 - 12) / 2 = 278; the second column
    // starts at 14 + 480 + 12 = 506, the second row at 78 + 278 + 12 = 368.
    EXPECT_EQ (
        panelBounds (four),
        (std::vector<juce::Rectangle<int>> {
            { 14, 78, 480, 278 }, { 506, 78, 480, 278 }, { 14, 368, 480, 278 }, { 506, 368, 480, 278 } }));

    InstrumentShell five (specWithPanels (5));
    five.setSize (1000, 800);
    const auto b = panelBounds (five);
    // With an odd count the top row takes the extra panel: three of (972 - 24) / 3 = 316, one
    // every 328, above two of 480. Each row fills the whole width by itself.
    EXPECT_EQ (b[0], juce::Rectangle<int> (14, 78, 316, 278));
    EXPECT_EQ (b[2], juce::Rectangle<int> (14 + 2 * 328, 78, 316, 278));
    EXPECT_EQ (b[3], juce::Rectangle<int> (14, 368, 480, 278));
    EXPECT_EQ (b[4], juce::Rectangle<int> (506, 368, 480, 278));

    InstrumentShell three (specWithPanels (3));
    three.setSize (1000, 800);
    for (const auto& r : panelBounds (three))
        EXPECT_EQ (r.getHeight(), 568);

    // Too short for two rows of 180: four panels share one row.
    four.setSize (1000, 204 + 28 + 359);
    // The rest is now 359 high, one less than 2 × 180. The same shell is resized, so it has to
    // fold its two rows back into one.
    for (const auto& r : panelBounds (four))
        EXPECT_EQ (r.getY(), 78);

    // An index outside the panels gives null, so callers can ask without checking the count first.
    EXPECT_EQ (four.panelAt (-1), nullptr);
    EXPECT_EQ (four.panelAt (4), nullptr);
    EXPECT_NE (four.panelAt (3), nullptr);
}

TEST (InstrumentShell, BuildsOnlyTheBandsItsSpecAsksFor)
{
    auto spec = specWithPanels (1);
    spec.showLogo = true;
    {
        // This shell is gone before the spec changes below, so the checks don't depend on how a
        // shell holds its spec.
        InstrumentShell shell (spec);
        EXPECT_EQ (shell.getSidebar(), nullptr);
        EXPECT_EQ (shell.getHero(), nullptr);
        EXPECT_EQ (shell.getSourceCards(), nullptr);
        EXPECT_EQ (shell.getFretboard(), nullptr);
        ASSERT_NE (shell.getKeyboard(), nullptr);
        shell.setSize (1000, 800);
        // Without a sidebar the logo sits at the strip's right end and the keys stop before it.
        EXPECT_LE (shell.getKeyboard()->keyLayout().back().x + shell.getKeyboard()->keyLayout().back().width,
                   1000 - 14 - 150);
    }

    spec.categories = { "Strings", "Brass" };
    spec.showHero = true;
    spec.showSourceCards = true;
    // This kind puts a fretboard in the strip's place instead of the keyboard; the two never exist
    // together.
    spec.stripKind = 1;
    spec.tuning = { 40, 45, 50, 55 };
    spec.fretCount = 12;
    InstrumentShell shell (spec);
    ASSERT_NE (shell.getSidebar(), nullptr);
    ASSERT_NE (shell.getHero(), nullptr);
    ASSERT_NE (shell.getSourceCards(), nullptr);
    ASSERT_NE (shell.getFretboard(), nullptr);
    EXPECT_EQ (shell.getKeyboard(), nullptr);
    EXPECT_EQ (shell.getFretboard()->getTuning(), spec.tuning);
    shell.setSize (1000, 800);
    // The sidebar fills the height between header and strip: 800 - 64 - 140 = 596. The other bands
    // start 14 to its right, 1000 - 200 - 28 = 772 wide.
    EXPECT_EQ (shell.getSidebar()->getBounds(), juce::Rectangle<int> (0, 64, 200, 596));
    EXPECT_EQ (shell.getHero()->getBounds(), juce::Rectangle<int> (214, 78, 772, 200));
    EXPECT_EQ (shell.getSourceCards()->getBounds(), juce::Rectangle<int> (214, 290, 772, 150));
    // Hero and cards are stacked first and the panels get what is left: 290 + 150 + 12 = 452 down
    // to 660 - 14 = 646, so 194 high.
    EXPECT_EQ (shell.panelAt (0)->getBounds(), juce::Rectangle<int> (214, 452, 772, 194));

    // Without the strip its kind no longer matters: neither instrument is built, although the spec
    // still names the fretboard.
    spec.showStrip = false;
    InstrumentShell bare (spec);
    EXPECT_EQ (bare.getFretboard(), nullptr);
    EXPECT_EQ (bare.getKeyboard(), nullptr);
}

TEST (InstrumentShell, PlacesKnobAndModeRowsCentredInTheirPanels)
{
    auto spec = specWithPanels (0);
    spec.panels = { { "Tone", true, 4, { "Soft", "Hard" } },
                    { "Amp", false, 3, {} },
                    { "Free", false, 0, {} } };
    InstrumentShell shell (spec);
    shell.setSize (1000, 800);
    // Fatal checks, because the rows are dereferenced further down.
    ASSERT_NE (shell.knobsOf (0), nullptr);
    ASSERT_NE (shell.modesOf (0), nullptr);
    EXPECT_EQ (shell.modesOf (1), nullptr);
    EXPECT_EQ (shell.knobsOf (2), nullptr);
    // A panel with no knobs and no modes keeps its content empty.
    EXPECT_EQ (shell.panelAt (2)->content.getNumChildComponents(), 0);
    EXPECT_EQ (shell.knobsOf (0)->getParentComponent(), &shell.panelAt (0)->content);

    // Content 568 - 30 - 24 = 514 high; block 84 + 12 + 40 = 136 starts at 189.
    const auto contentWidth = shell.panelAt (0)->content.getWidth();
    // Bounds are relative to the panel's content, the parent of both rows. Centring gives (514 -
    // 136) / 2 = 189, and the modes follow after the knobs' 84 and a gap of 12.
    EXPECT_EQ (shell.knobsOf (0)->getBounds(), juce::Rectangle<int> (0, 189, contentWidth, 84));
    EXPECT_EQ (shell.modesOf (0)->getBounds(), juce::Rectangle<int> (0, 189 + 96, contentWidth, 40));
    // With no mode row the knobs are centred by themselves, at 215.
    EXPECT_EQ (shell.knobsOf (1)->getBounds().getY(), (514 - 84) / 2);
}

TEST (InstrumentShell, AtHalfScaleEveryLengthHalves)
{
    auto spec = specWithPanels (4);
    spec.categories = { "Strings" };
    spec.showHero = true;
    spec.panels[0].knobCount = 2;
    InstrumentShell full (spec);
    full.setSize (2000, 1600);
    InstrumentShell half (spec);
    // Set before the size, so that the layout made by setSize already uses the new scale.
    half.setScale (0.5f);
    half.setSize (1000, 800);
    EXPECT_EQ (half.getScale(), 0.5f);

    // Integer division drops half a pixel of an odd length, so the comparison counts on even
    // lengths at full size: a panel is (2000 - 200 - 28 - 12) / 2 = 880 wide there and 440 here.
    const auto halved = [] (juce::Rectangle<int> r)
    { return juce::Rectangle<int> (r.getX() / 2, r.getY() / 2, r.getWidth() / 2, r.getHeight() / 2); };
    EXPECT_EQ (half.getHeader().getBounds(), halved (full.getHeader().getBounds()));
    EXPECT_EQ (half.getSidebar()->getBounds(), halved (full.getSidebar()->getBounds()));
    EXPECT_EQ (half.getHero()->getBounds(), halved (full.getHero()->getBounds()));
    EXPECT_EQ (half.getKeyboard()->getBounds(), halved (full.getKeyboard()->getBounds()));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (half.panelAt (i)->getBounds(), halved (full.panelAt (i)->getBounds())) << i;
    EXPECT_EQ (half.panelAt (0)->content.getBounds(), halved (full.panelAt (0)->content.getBounds()));
    EXPECT_EQ (half.knobsOf (0)->getBounds(), halved (full.knobsOf (0)->getBounds()));
    EXPECT_EQ (half.getHeader().next.getBounds(), halved (full.getHeader().next.getBounds()));
    EXPECT_EQ (half.getKeyboard()->keyLayout().front().bounds(),
               halved (full.getKeyboard()->keyLayout().front().bounds()));

    // Back to 1: no part keeps the half scale.
    half.setScale (1.0f);
    half.setSize (2000, 1600);
    EXPECT_EQ (half.getHeader().next.getBounds(), full.getHeader().next.getBounds());
    EXPECT_EQ (half.panelAt (0)->content.getBounds(), full.panelAt (0)->content.getBounds());
    EXPECT_EQ (half.getKeyboard()->keyLayout().front().bounds(),
               full.getKeyboard()->keyLayout().front().bounds());
}

TEST (InstrumentShell, ForwardsNotesAndReleasesTheHeldOne)
{
    std::vector<std::string> played;
    auto spec = specWithPanels (1);
    auto shell = std::make_unique<InstrumentShell> (spec);
    shell->setSize (1000, 800);
    shell->setNoteCallbacks ([&] (int note, float) { played.push_back ("on " + std::to_string (note)); },
                             [&] (int note) { played.push_back ("off " + std::to_string (note)); });
    // Refers into the shell, so it may not be used after the reset below.
    auto& keys = *shell->getKeyboard();
    const auto first = keys.keyLayout().front().bounds().toFloat().getCentre().withY (100.0f);
    corvane::testing::mouseDown (keys, first);
    // Ends the note without a mouse release, so the next press on the same key has to start it
    // anew.
    shell->releaseHeldNotes();
    corvane::testing::mouseDown (keys, first);
    // Lights the key in the strip but plays nothing: note 50 doesn't appear in the record.
    shell->setKeyActive (50, true);
    EXPECT_TRUE (keys.isKeyLit (50));
    shell.reset(); // the strip lets the held note go as the shell goes
    EXPECT_EQ (played, (std::vector<std::string> { "on 36", "off 36", "on 36", "off 36" }));
}

TEST (InstrumentShell, PaintsTheWholeShellInEveryTheme)
{
    auto spec = specWithPanels (0);
    spec.categories = { "Strings", "Brass", "Winds" };
    spec.showHero = true;
    spec.showSourceCards = true;
    spec.heroTags = { "Legato", "Spiccato" };
    spec.panels = { { "Instrument", true, 3, {} },
                    { "Articulation", false, 0, { "Legato", "Staccato" } },
                    { "Output", false, 2, {} } };
    InstrumentShell shell (spec);
    shell.setSize (1280, 800);
    shell.getSidebar()->setCategoryCallback ([] (int) {});
    shell.getSidebar()->setSearchCallback ([] (const juce::String&) {});
    shell.getSourceCards()->setSources ({ { "Violin", "G3 to E6", true }, { "Cello", "C2 to A4", false } });
    shell.getHeader().setPresetName ("Warm Pad");
    shell.setKeyActive (48, true);
    testing::checkInEveryTheme (shell, "shell-instrument",
                                [&] (const juce::Image& image)
                                {
                                    // A point in the 14 pixel margin between sidebar and hero and
                                    // just below the header, where the shell's own background
                                    // shows.
                                    EXPECT_TRUE (pixelIs (image, { 205, 70 }, palette::surface));
                                    EXPECT_TRUE (pixelIs (image, { 100, 300 }, palette::panel)); // sidebar
                                });
    EXPECT_EQ (corvane::testing::textsNotShown (
                   shell, { "Test Strings", "INSTRUMENT", "ARTICULATION", "Violin", "Warm Pad" }),
               "");
}
} // namespace
} // namespace corvane::shell
