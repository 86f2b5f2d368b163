/*
 * Drives a real TopBar with simulated clicks, wheel moves and keys, then checks widget state,
 * geometry, raised callbacks and painted pixels. The fixture logs four of the callbacks as strings
 * in one list, so a test can check what was raised and in what order. Layout tests pin exact pixel
 * widths around the points where the bar changes its arrangement. Colour tests run once per theme
 * and compare pixels with the theme's own tokens instead of fixed values. The last group exercises
 * IconButton alone and the wordmark on a bar of its own.
 */
#include "app/views/topbar/TopBar.h"
#include "app/project/document/ProjectDocument.h"
#include "app/views/common/ViewColours.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
struct TopBarFixture : ::testing::Test
{
    // Declared before the bar because the bar holds a reference to it; members are destroyed in
    // reverse, so the editor goes last.
    InlineNameEditor editor;
    TopBar bar { editor };
    juce::StringArray raised;

    TopBarFixture()
    {
        bar.setSize (1600, 56);
        bar.onSnap = [this] (SnapDivision d) { raised.add ("snap " + snapDivisionName (d)); };
        bar.onRenameProject = [this] (const juce::String& name) { raised.add ("rename " + name); };
        bar.onMenu = [this] { raised.add ("menu"); };
        bar.onView = [this] (View v) { raised.add ("view " + juce::String ((int) v)); };
    }

    // JUCE calls resized() from setSize only when the size really changes. The explicit call
    // forces a layout for an unchanged width as well, so resized() has to give the same result
    // when it runs twice.
    void layoutAt (int width)
    {
        bar.setSize (width, 56);
        bar.resized();
    }
};

TEST_F (TopBarFixture, InitialState)
{
    EXPECT_TRUE (bar.viewChip (View::Arrange).isOn());
    EXPECT_TRUE (bar.playbackChip (PlaybackMode::SONG).isOn());
    EXPECT_FALSE (bar.playbackChip (PlaybackMode::PAT).isOn());
    EXPECT_TRUE (bar.recordChip (RecordMode::SCORE).isOn());
    EXPECT_FALSE (bar.clickChip().isOn());
    EXPECT_TRUE (bar.followChip().isOn());
    EXPECT_EQ (bar.followChip().getTooltip(), "Keep timeline playheads in view while playing");
    EXPECT_EQ (bar.transportButton (4).getTooltip(), "Cycle the SONG loop region");
    EXPECT_EQ (bar.snapChip().getText(), "Snap 1/16");
    EXPECT_EQ (bar.snapChip().getTooltip(), "Global edit grid: 1/16");
    // The chip exists from the start but stays hidden until setPianoRollAvailable (true).
    EXPECT_FALSE (bar.viewChip (View::PianoRoll).isVisible());
    EXPECT_EQ (bar.getProjectTitle(), "Untitled");
    EXPECT_TRUE (bar.getWantsKeyboardFocus());
    EXPECT_EQ (bar.transportButton (3).getAccent(), juce::Colour (0xff4fd1c5));
    EXPECT_EQ (bar.transportButton (1).getMouseCursor(),
               juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (TopBarFixture, WideCompactAndNarrowLayouts)
{
    struct Case
    {
        int width;
        int cpuWidth, midiWidth, snapWidth, clickWidth, wordmarkWidth, titleWidth, chipWidth;
    };
    // The widths sit on both sides of two limits. From 1380 to 1379 the bar turns compact and its
    // elements narrow; from 1050 to 1049 the CPU meter disappears while the compact widths stay.
    const Case cases[] = {
        { 1380, 124, 58, 80, 66, 112, 150, 74 },
        { 1379, 90, 54, 72, 56, 52, 80, 44 },
        { 1050, 90, 54, 72, 56, 52, 80, 44 },
        { 1049, 0, 54, 72, 56, 52, 80, 44 },
    };
    for (const auto& c : cases)
    {
        layoutAt (c.width);
        EXPECT_EQ (bar.getCpuArea().getWidth(), c.cpuWidth) << c.width;
        EXPECT_EQ (bar.midiIndicator().getWidth(), c.midiWidth) << c.width;
        EXPECT_EQ (bar.snapChip().getWidth(), c.snapWidth) << c.width;
        EXPECT_EQ (bar.clickChip().getWidth(), c.clickWidth) << c.width;
        EXPECT_EQ (bar.getWordmarkArea().getWidth(), c.wordmarkWidth) << c.width;
        EXPECT_EQ (bar.getTitleArea().getWidth(), c.titleWidth) << c.width;
        EXPECT_EQ (bar.viewChip (View::Mix).getWidth(), c.chipWidth) << c.width;
        // The right margin is 10, and a visible CPU meter adds its width and a gap of 4. At 1380
        // the lamp ends at 1380 - 10 - 128 = 1242; at 1049, without the meter, at 1039.
        EXPECT_EQ (bar.midiIndicator().getRight(), c.width - 10 - (c.cpuWidth > 0 ? c.cpuWidth + 4 : 0))
            << c.width;
        EXPECT_EQ (bar.getWordmarkArea().getX(), 10);
        EXPECT_TRUE (bar.snapChip().isVisible());
    }
    // Below the CPU meter's width the right group is exactly the four controls: 252 pixels.
    layoutAt (1049);
    // Click, Snap and the lamp take 56 + 72 + 54 = 182 of this span, which leaves 70 for the
    // remaining control and the gaps.
    EXPECT_EQ (bar.midiIndicator().getRight() - bar.clickChip().getX(), 252);
    // Left margin, compact wordmark, then a gap of 4: the title starts at 66.
    EXPECT_EQ (bar.getTitleArea().getX(), 10 + 52 + 4);

    layoutAt (1800);
    EXPECT_EQ (bar.readout().getWidth(), 360);
    EXPECT_EQ (bar.readout().getBounds().getCentreY(), 28);
    layoutAt (1600); // the readout takes what the left part leaves
    // 1580 is the bar without its margins of 10. Taking off 410 and 962 for the other groups
    // leaves 208. At 1800 the same sum would leave 408, so the 360 seen there is an upper limit.
    EXPECT_EQ (bar.readout().getWidth(), 1580 - 410 - 962);
}

// At a width of 40 only 20 pixels remain inside the margins. The elements are centred in their
// slots at full size instead of being squeezed, so their positions can become negative.
TEST_F (TopBarFixture, SlotsShrinkButElementsKeepTheirSize)
{
    layoutAt (40);
    EXPECT_EQ (bar.getCpuArea().getWidth(), 0);
    EXPECT_EQ (bar.midiIndicator().getWidth(), 54);
    EXPECT_EQ (bar.clickChip().getWidth(), 56);
    EXPECT_EQ (bar.readout().getWidth(), 0);
    // The whole inner width went to the right group; the midi indicator overhangs its slot.
    EXPECT_EQ (bar.midiIndicator().getX(), 10 + (20 - 54) / 2);
    // The slot of the Click chip has shrunk to nothing at x = 10, so half of the chip's 56 pixels
    // lies to its left and it starts at -18.
    EXPECT_EQ (bar.clickChip().getX(), 10 + (0 - 56) / 2);
}

TEST_F (TopBarFixture, PianoRollChipJoinsAndLeavesTheTray)
{
    layoutAt (1600);
    const auto threeChips = bar.viewChipTray();
    bar.setPianoRollAvailable (true);
    bar.setActiveView (View::PianoRoll);
    const auto fourChips = bar.viewChipTray();
    // Exactly one wide chip of 74 is added, so the chips sit side by side without a gap.
    EXPECT_EQ (fourChips.getWidth(), threeChips.getWidth() + 74);
    EXPECT_TRUE (bar.viewChip (View::PianoRoll).isOn());
    EXPECT_FALSE (bar.viewChip (View::Arrange).isOn());

    // Taking the chip away must also clear its lit state, otherwise a hidden chip would still
    // count as the active view.
    bar.setPianoRollAvailable (false);
    EXPECT_FALSE (bar.viewChip (View::PianoRoll).isOn());
    EXPECT_EQ (bar.viewChipTray(), threeChips);
}

TEST_F (TopBarFixture, Setters)
{
    bar.setSnapDivision (SnapDivision::Off);
    EXPECT_EQ (bar.snapChip().getText(), "Snap Off");
    EXPECT_FALSE (bar.snapChip().isOn());
    EXPECT_EQ (bar.snapChip().getTooltip(), "Snap is off (one-tick edit resolution)");
    bar.setSnapDivision (SnapDivision::Bar);
    EXPECT_EQ (bar.snapChip().getTooltip(), "Global edit grid: Bar");

    // PAT may be the current mode with no pattern to play: the chip is lit and disabled at once,
    // and the tooltip says how to enable it.
    bar.setPlaybackMode (PlaybackMode::PAT, false);
    EXPECT_TRUE (bar.playbackChip (PlaybackMode::PAT).isOn());
    EXPECT_FALSE (bar.playbackChip (PlaybackMode::PAT).isChipEnabled());
    EXPECT_EQ (bar.playbackChip (PlaybackMode::PAT).getTooltip(), "Select a pattern to enable PAT mode");

    bar.setRecordMode (RecordMode::AUTO, false);
    EXPECT_TRUE (bar.recordChip (RecordMode::AUTO).isOn());
    EXPECT_EQ (bar.recordChip (RecordMode::AUDIO).getTooltip(), "Disarm recording before changing mode");
    bar.setRecordMode (RecordMode::AUDIO, true);
    EXPECT_EQ (bar.recordChip (RecordMode::AUDIO).getTooltip(), "Record audio input into Arrange");

    // Lit and enabled are separate here too. This button uses the normal component flag,
    // isEnabled(), unlike the chips with isChipEnabled().
    bar.setLoopState (true, false);
    EXPECT_TRUE (bar.transportButton (4).isOn());
    EXPECT_FALSE (bar.transportButton (4).isEnabled());
    EXPECT_EQ (bar.transportButton (4).getTooltip(), "PAT loops by definition");

    bar.setFollowState (true, true);
    EXPECT_EQ (bar.followChip().getTooltip(), "Follow is paused by manual scrolling; click to re-engage");
    bar.setFollowState (false, false);
    EXPECT_EQ (bar.followChip().getTooltip(), "Follow playhead is off");

    // The activity flag is passed as true on purpose: without inputs the lamp must stay inactive.
    bar.setMidiInputState (false, true, {});
    EXPECT_FALSE (bar.midiIndicator().isActive());
    EXPECT_EQ (bar.midiIndicator().getTooltip(), "No MIDI inputs detected");
    bar.setMidiInputState (true, true, { "Keys", "Pads" });
    EXPECT_TRUE (bar.midiIndicator().isActive());
    EXPECT_EQ (bar.midiIndicator().getTooltip(), "MIDI inputs:\nKeys\nPads");

    bar.clearActiveView();
    for (auto v : { View::Arrange, View::Patterns, View::Mix, View::PianoRoll })
        EXPECT_FALSE (bar.viewChip (v).isOn());
}

TEST_F (TopBarFixture, SnapMenuAndWheel)
{
    juce::StringArray items;
    const auto menu = bar.buildSnapMenu();
    // Each entry is flattened to its id, a star if it is ticked, and its text. "5*1/16" is id 5,
    // ticked, labelled 1/16, and "21/2" is id 2 labelled 1/2.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + (it.getItem().isTicked ? "*" : "") +
                   it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "1Bar", "21/2", "31/4", "41/8", "5*1/16", "61/32", "7Off" }));
    // Id 3 raises "snap 1/4" and id 0, a dismissed menu, raises nothing. The result is checked at
    // the end of the test as the first entry of the log.
    bar.handleSnapMenuResult (3);
    bar.handleSnapMenuResult (0);

    struct Case
    {
        SnapDivision from;
        float delta;
        const char* raisedText;
    };
    // A positive delta steps to a coarser grid and a negative one to a finer grid, one step
    // whatever its size. At the ends the division stays put but is still raised. A value outside
    // the enum steps as if it were 1/16, hence 1/8.
    const Case cases[] = { { SnapDivision::Bar, 1.0f, "snap Bar" },
                           { SnapDivision::Off, -1.0f, "snap Off" },
                           { SnapDivision::Sixteenth, 0.5f, "snap 1/8" },
                           { SnapDivision::Sixteenth, -0.5f, "snap 1/32" },
                           { (SnapDivision) 17, 1.0f, "snap 1/8" } };
    for (const auto& c : cases)
    {
        bar.setSnapDivision (c.from);
        corvane::testing::wheel (bar.snapChip(), { 5, 5 }, c.delta);
        EXPECT_EQ (raised.getReference (raised.size() - 1), c.raisedText) << (int) c.from;
    }
    const auto before = raised.size();
    corvane::testing::wheel (bar.snapChip(), { 5, 5 }, 0.0f, 1.0f); // a sideways wheel steps too
    corvane::testing::wheel (bar.snapChip(), { 5, 5 }, 0.0f, 0.0f);
    // Only the sideways move may add an entry. If the all-zero wheel event raised something as
    // well, the count would be two higher.
    EXPECT_EQ (raised.size(), before + 1);
    EXPECT_EQ (raised[0], "snap 1/4");
}

TEST_F (TopBarFixture, DisabledChipsIgnoreClicksAndWheel)
{
    int clicks = 0;
    bar.onPlaybackMode = [&] (PlaybackMode) { ++clicks; };
    // SONG is current and PAT unavailable, so the click on PAT has to be swallowed while the one
    // on SONG still gets through.
    bar.setPlaybackMode (PlaybackMode::SONG, false);
    corvane::testing::click (bar.playbackChip (PlaybackMode::PAT), { 5, 5 });
    EXPECT_EQ (clicks, 0);
    corvane::testing::click (bar.playbackChip (PlaybackMode::SONG), { 5, 5 });
    EXPECT_EQ (clicks, 1);
}

TEST_F (TopBarFixture, TitleSelectionF2AndRename)
{
    layoutAt (1600);
    const auto title = bar.getTitleArea().getCentre().toFloat();
    corvane::testing::click (bar, title);
    EXPECT_TRUE (bar.isTitleSelected());
    corvane::testing::click (bar.viewChip (View::Mix), { 5, 5 });
    EXPECT_FALSE (bar.isTitleSelected()) << "a control's action clears the ring";
    // Comparing the whole list shows that selecting the title raised nothing. The 2 is the number
    // of View::Mix.
    EXPECT_EQ (raised, juce::StringArray ("view 2"));

    // F2 is consumed only while the title is selected. Here the click on Mix has just cleared the
    // selection, so the key is left for others.
    EXPECT_FALSE (corvane::testing::pressKey (bar, juce::KeyPress (juce::KeyPress::F2Key)));
    // A right click selects the title too. Popup menus are dismissed before the next key press so
    // that none is left open.
    corvane::testing::click (bar, title, juce::ModifierKeys::rightButtonModifier);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (bar.isTitleSelected());
    EXPECT_TRUE (corvane::testing::pressKey (bar, juce::KeyPress (juce::KeyPress::F2Key)));
    ASSERT_TRUE (editor.isEditing());
    EXPECT_EQ (editor.getParentComponent(), &bar);
    EXPECT_EQ (editor.getText(), "Untitled");
    const auto area = bar.getTitleArea();
    // The editor sits 5 pixels inside the title on both sides and 3 below its top, so the 150
    // pixel title gives an editor 140 wide.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (area.getX() + 5, area.getY() + 3, 140, 20));
    // Resizing during a rename must move the open editor: the compact title of 80 leaves 70 for
    // it.
    bar.setSize (1200, 56); // the editor follows the compact title
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (bar.getTitleArea().getX() + 5, 18, 70, 20));

    editor.setText ("Untitled", juce::dontSendNotification);
    editor.commitIfEditing();
    // The one entry is still "view 2" from the click on the Mix chip.
    EXPECT_EQ (raised.size(), 1) << "an unchanged name raises nothing";

    bar.handleProjectMenuResult (1);
    // The surrounding spaces are deliberate: the name is trimmed before it is raised.
    editor.setText (" Night drive ", juce::dontSendNotification);
    editor.commitIfEditing();
    EXPECT_EQ (raised.getReference (1), "rename Night drive");
}

// A rename belongs to the title it was started on. If another title arrives before the commit, the
// typed name must not be applied to the project that took its place.
TEST_F (TopBarFixture, RenameOfAProjectThatWasReplacedIsDropped)
{
    ProjectDocument document ("Demo");
    bar.onRenameProject = [&] (const juce::String& name) { document.renameProject (name); };
    bar.setProjectTitle (document.getTitle(), false);
    bar.startProjectRename();
    editor.setText ("Late name", juce::dontSendNotification);
    // Changes the title while the editor is still open, as loading another project would. The
    // commit that follows closes the editor but leaves the document as "Demo".
    bar.setProjectTitle ("Opened meanwhile", false);
    editor.commitIfEditing();
    EXPECT_FALSE (editor.isEditing());
    EXPECT_EQ (document.getTitle(), "Demo");

    bar.startProjectRename();
    editor.setText ("Kept name", juce::dontSendNotification);
    editor.commitIfEditing();
    EXPECT_EQ (document.getTitle(), "Kept name");
    // Only the accepted rename may leave a transaction in the undo history; the dropped one must
    // leave no trace.
    EXPECT_EQ (corvane::testing::undoTransactionNames (document.getUndoManager()),
               juce::StringArray ("Rename project"));
}

TEST_F (TopBarFixture, MenusOutliveNothing)
{
    // A separate bar shares the fixture's editor, so it can be destroyed while the editor lives on
    // and can still be asked about its state and parent.
    auto owned = std::make_unique<TopBar> (editor);
    owned->setSize (1600, 56);
    owned->startProjectRename();
    EXPECT_TRUE (editor.isEditing());
    owned.reset();
    EXPECT_FALSE (editor.isEditing()) << "the rename closes with its host";
    EXPECT_EQ (editor.getParentComponent(), nullptr);
}

/** The last bar column of the CPU meter, in its vertical middle. */
juce::Point<int> cpuBarEnd (const TopBar& bar, int percent)
{
    const auto cpu = bar.getCpuArea();
    // The track begins 30 pixels into the meter and ends 38 before its right edge: a meter of 124
    // has a track of 56.
    const int start = cpu.getX() + 30, track = cpu.getWidth() - 30 - 38;
    // The fill is inset by 4 at each end, so 100 percent covers 48 pixels. 80 percent is 38.4,
    // rounded to 38, and 81 percent is 38.88, rounded to 39.
    const int width = (int) std::lround (percent * (track - 8) / 100.0);
    // Stepping back 2 pixels from the end of the fill keeps the sample inside the bar and off its
    // edge.
    return { start + 4 + width - 2, cpu.getCentreY() };
}

TEST_F (TopBarFixture, CpuBarTurnsRedAbove80InEveryTheme)
{
    layoutAt (1600);
    for (auto theme : corvane::testing::allThemes)
    {
        // tokenColour depends on the current theme, so the theme has to be in force before the two
        // reference colours are read.
        corvane::testing::ScopedTheme scoped (theme);
        const auto solo = tokenColour ("--track-solo-ink"), red = tokenColour ("--red");
        // Sums the differences of the three channels. Asking which reference is nearer, instead of
        // expecting an exact match, tolerates shading and smoothed edges.
        const auto distance = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                   std::abs (a.getBlue() - b.getBlue());
        };
        // 80 is the last value in the normal colour and 81 the first in red.
        for (auto [percent, expectRed] : { std::pair { 80, false }, { 81, true } })
        {
            bar.setCpuPercent (percent);
            const auto image = corvane::testing::paintInTheme (bar, theme);
            const auto at = cpuBarEnd (bar, percent);
            const auto pixel = image.getPixelAt (at.x, at.y);
            EXPECT_EQ (distance (pixel, red) < distance (pixel, solo), expectRed)
                << corvane::tokens::themeId (theme) << " " << percent << " " << pixel.toString();
        }
        for (auto percent : { -5, 0 }) // nothing drawn past the track's start
        {
            bar.setCpuPercent (percent);
            const auto image = corvane::testing::paintInTheme (bar, theme);
            // x + 36 is 6 pixels into the track and 2 into the fill, so even a short bar drawn by
            // mistake would show here. The same pixel at 100 percent serves as the filled
            // reference.
            const auto empty = image.getPixelAt (bar.getCpuArea().getX() + 36, bar.getCpuArea().getCentreY());
            bar.setCpuPercent (100);
            const auto full = corvane::testing::paintInTheme (bar, theme)
                                  .getPixelAt (bar.getCpuArea().getX() + 36, bar.getCpuArea().getCentreY());
            EXPECT_GT (distance (empty, full), 30) << percent;
        }
    }
}

TEST_F (TopBarFixture, ScreenshotsInEveryTheme)
{
    const juce::File folder (CORVANE_VIEWS_ARTIFACTS);
    bar.setProjectTitle ("Night drive", true);
    bar.setCpuPercent (42);
    bar.setMidiInputState (true, true, { "Keys" });
    bar.setPlaying (true);
    bar.setPianoRollAvailable (true);
    bar.setReadout ("3.2.1", "00:00:05.250", 124.0, 7, 8, "Am");
    // One wide width and the largest compact one, so both arrangements are rendered in each theme.
    for (int width : { 1920, 1379 })
    {
        layoutAt (width);
        for (auto theme : corvane::testing::allThemes)
        {
            const auto image = corvane::testing::paintInTheme (bar, theme);
            // Away from any text: the title box's fill and the top highlight line.
            EXPECT_TRUE (image.getPixelAt (width / 2, 54).getAlpha() == 255);
            EXPECT_TRUE (corvane::testing::writePng (
                image, folder.getChildFile ("topbar-" + juce::String (corvane::tokens::themeId (theme)) +
                                            "-" + juce::String (width) + ".png")));
        }
    }
}
} // namespace
} // namespace mirelo

namespace mirelo
{
namespace
{
TEST (TopBarWidgets, IconColoursFollowStateInEveryTheme)
{
    struct Case
    {
        int icon;
        bool on, hovered;
        const char* token;
    };
    // Lit buttons use the value colour except Record, icon 3, which turns red. Unlit ones are
    // muted and brighten under the pointer. Loop is left out: its outline is hollow at the centre,
    // where the pixel is sampled.
    const Case cases[] = { { 3, true, false, "--red" },
                           { 1, true, false, "--value-text" },
                           { 2, false, true, "--text" },
                           { 0, false, false, "--muted" },
                           { 3, false, false, "--muted" } };
    for (auto theme : corvane::testing::allThemes)
        for (const auto& c : cases)
        {
            // A fresh button for each case keeps the hover state of one from leaking into the
            // next.
            IconButton button (c.icon);
            button.setSize (34, 30);
            button.setOn (c.on);
            if (c.hovered)
                button.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {},
                                                     {}, 0, 0, 0, 0, 0, &button, &button, {}, {}, {}, 0,
                                                     false));
            const auto image = corvane::testing::paintInTheme (button, theme);
            corvane::testing::ScopedTheme scoped (theme);
            // (17, 15) is the centre of a 34 by 30 button, and each icon in the table is solid at
            // that point.
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 17, 15, tokenColour (c.token), 3))
                << corvane::tokens::themeId (theme) << " icon " << c.icon << " "
                << image.getPixelAt (17, 15).toString();
        }
}

TEST (TopBarWidgets, WordmarkReleaseOpensTheMenu)
{
    InlineNameEditor editor;
    TopBar bar (editor);
    // The wordmark and title areas are filled in by the layout, so the bar needs a size before
    // their centres can be clicked.
    bar.setSize (1800, 56);
    int menus = 0;
    bar.onMenu = [&] { ++menus; };
    corvane::testing::click (bar, bar.getWordmarkArea().getCentre().toFloat());
    corvane::testing::click (bar, bar.getTitleArea().getCentre().toFloat());
    // Both areas belong to the bar itself rather than to child widgets, so its mouse handling must
    // tell them apart: only the wordmark opens the menu.
    EXPECT_EQ (menus, 1);
}
} // namespace
} // namespace mirelo
