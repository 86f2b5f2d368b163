/*
 * Checks the tab and tool bar of the piano roll against a real view and project document. Button
 * presses go through the message queue and are then judged by the state of the view, the callbacks
 * that ran and the undo history. Layout is compared as exact pixel bounds at chosen widths, and
 * painting by reading pixels from an off-screen image in each theme. The bar and the view share
 * state, so several tests change the view directly and then see how the bar responds.
 */
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/common/ViewColours.h"
#include "app/views/pianoroll/tests/PianoRollFixture.h"
#include "design/tokens/Theme.h"

namespace mirelo::testing
{
using corvane::testing::allThemes;
using corvane::testing::pixelMatches;
using corvane::testing::ScopedTheme;

namespace
{
// The view belongs to the base class, so it is built before the bar that refers to it and
// destroyed after it.
struct PianoTabs : public PianoRollFixture
{
    AppPianoTabs tabs { view };

    // triggerClick delivers the click asynchronously, so the messages have to run before a test
    // can see its effect.
    void press (juce::Button& button) { button.triggerClick(), corvane::testing::runMessages (5); }

    // Calls paintButton directly, so hover and press are plain arguments and no pointer is needed.
    // The image takes the tab's current size, so the bar must be laid out first. Pixel (0, 0) is
    // the tab's own top left corner.
    juce::Image paintTab (AppPianoTabs::Tab& tab, bool highlighted, bool down)
    {
        juce::Image image (juce::Image::ARGB, tab.getWidth(), tab.getHeight(), true);
        juce::Graphics g (image);
        tab.paintButton (g, highlighted, down);
        return image;
    }
};

juce::Rectangle<int> boundsOf (const juce::Component& c)
{
    return c.getBounds();
}

/** How much ink of that colour the area holds over the face, in whole pixels: each pixel is the
    face blended towards the ink by its coverage. */
double coverage (const juce::Image& image, juce::Rectangle<int> area, juce::Colour face, juce::Colour ink)
{
    double mass = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            mass += (p.getRed() - face.getRed()) + (p.getGreen() - face.getGreen()) +
                    (p.getBlue() - face.getBlue());
        }
    // A pixel half covered by ink adds half of the ink-to-face difference, so it counts as 0.5.
    // Ink darker than the face makes both sums negative and the ratio still comes out positive.
    // The ink's channel sum must differ from the face's, or this divides by zero.
    return mass / ((ink.getRed() - face.getRed()) + (ink.getGreen() - face.getGreen()) +
                   (ink.getBlue() - face.getBlue()));
}
} // namespace

// The loops take their bounds from AppPianoTabs, so the tables need a row for each view tab and
// each tool. A toolIndex of -1 tells a view tab from a tool button.
TEST_F (PianoTabs, BuiltWithTheirIdsTooltipsAndStates)
{
    EXPECT_EQ (tabs.getComponentID(), "app.patterns.piano-tabs");
    struct ViewTabCase
    {
        const char *text, *id;
        bool enabled, toggled;
    };
    const ViewTabCase viewCases[] = {
        { "Piano Roll", "piano-roll", true, true },     { "Velocity", "velocity", true, false },
        { "Controllers", "controllers", false, false }, { "Modulation", "modulation", false, false },
        { "Pitch Bend", "pitch-bend", false, false },   { "Aftertouch", "aftertouch", false, false }
    };
    for (int i = 0; i < AppPianoTabs::viewTabCount; ++i)
    {
        auto& tab = tabs.getViewTab (i);
        const auto& c = viewCases[i];
        EXPECT_EQ (tab.getButtonText(), c.text);
        EXPECT_EQ (tab.getComponentID(), juce::String ("app.patterns.tab.") + c.id);
        EXPECT_EQ (tab.isEnabled(), c.enabled) << c.text;
        EXPECT_EQ (tab.getToggleState(), c.toggled) << c.text;
        EXPECT_EQ (tab.getTooltip(), c.enabled ? "" : "Not connected yet") << c.text;
        EXPECT_EQ (tab.toolIndex, -1);
    }
    const char* tips[] = {
        "Pencil",      "Select notes",     "Erase notes", "Zoom out piano roll", "Zoom in piano roll",
        "Editor More", "Open piano editor"
    };
    for (int i = 0; i < AppPianoTabs::toolCount; ++i)
    {
        auto& tool = tabs.getTool (i);
        EXPECT_EQ (tool.toolIndex, i);
        EXPECT_EQ (tool.getTooltip(), tips[i]);
        EXPECT_EQ (tool.getComponentID(), "app.patterns.piano-tool." + juce::String (i));
        EXPECT_EQ (tool.getToggleState(), i == 0) << i;
    }
}

// Pins the switch between the two layouts by testing 999 and 1000 px, then a bar too narrow for
// its content.
TEST_F (PianoTabs, LayoutNarrowsToolsAndGapsBelowAThousandPixels)
{
    struct Case
    {
        int width;
        // Six tabs have seven edges; tab i spans from edge i to edge i + 1.
        int tabEdges[7];
        int toolX[7], toolW[7];
        int toolY, toolH;
    };
    // At 1000 px the tabs share 757 px, or 126.17 each. Each edge is rounded from its exact
    // position, so the fourth tab is 127 wide and the rounding error does not add up. At 999 px
    // they share 810 px, exactly 135 each. At 100 px the fourth tool starts at 81 and is cut to
    // 19, and later ones sit at 100 with no width.
    const Case cases[] = {
        { 999,
          { 0, 135, 270, 405, 540, 675, 810 },
          { 817, 841, 865, 891, 915, 941, 971 },
          { 24, 24, 24, 24, 24, 24, 24 },
          6,
          24 },
        // 378.5 rounds to even; tools 29 wide with 6, 6 and 8 px gaps.
        { 1000,
          { 0, 126, 252, 378, 505, 631, 757 },
          { 765, 794, 823, 858, 887, 922, 959 },
          { 29, 29, 29, 29, 29, 29, 29 },
          4,
          28 },
        // No room for tabs; the tools take what is left and the last ones get nothing.
        { 100,
          { 0, 0, 0, 0, 0, 0, 0 },
          { 7, 31, 55, 81, 100, 100, 100 },
          { 24, 24, 24, 19, 0, 0, 0 },
          6,
          24 },
    };
    for (const auto& c : cases)
    {
        tabs.setSize (c.width, 36);
        for (int i = 0; i < AppPianoTabs::viewTabCount; ++i)
            EXPECT_EQ (boundsOf (tabs.getViewTab (i)),
                       juce::Rectangle<int> (c.tabEdges[i], 0, c.tabEdges[i + 1] - c.tabEdges[i], 36))
                << c.width << " tab " << i;
        for (int i = 0; i < AppPianoTabs::toolCount; ++i)
            EXPECT_EQ (boundsOf (tabs.getTool (i)),
                       juce::Rectangle<int> (c.toolX[i], c.toolY, c.toolW[i], c.toolH))
                << c.width << " tool " << i;
    }
    // A bar without height must give its tools height 0, not a negative one.
    tabs.setSize (0, 0);
    EXPECT_EQ (tabs.getTool (0).getHeight(), 0);
}

TEST_F (PianoTabs, ToolButtonsPickOneToolAndCancelARunningGesture)
{
    // This is view position (100, 232), the middle of the row for note 72, so a press there with
    // the Draw tool starts a gesture.
    const juce::Point<float> onGrid (xAt (480), yAt (72));
    struct Case
    {
        int tool;
        PianoRollView::Tool expected;
    };
    // The Draw button comes last and is pressed while Draw is already the tool, which shows that
    // choosing the current tool also cancels the gesture.
    const Case cases[] = { { 1, PianoRollView::Tool::Select },
                           { 2, PianoRollView::Tool::Erase },
                           { 0, PianoRollView::Tool::Draw } };
    for (const auto& c : cases)
    {
        view.setTool (PianoRollView::Tool::Draw);
        corvane::testing::mouseDown (view, onGrid);
        ASSERT_TRUE (view.isDragging());
        press (tabs.getTool (c.tool));
        EXPECT_FALSE (view.isDragging()) << c.tool;
        EXPECT_EQ (view.tool, c.expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (tabs.getTool (i).getToggleState(), i == c.tool) << c.tool << " " << i;
        // The release comes after the gesture is gone, and it leaves the mouse button up for the
        // next case.
        corvane::testing::mouseUp (view, onGrid, onGrid);
    }
}

// The Velocity tab works as a switch for the lane, not as a page: the lane goes away and comes
// back, while the Piano Roll tab stays the one toggled on.
TEST_F (PianoTabs, VelocityTabTogglesTheLaneAndStaysOff)
{
    std::vector<bool> told;
    view.onVelocityLaneToggled = [&] (bool shown) { told.push_back (shown); };
    ASSERT_TRUE (view.velocityLaneShown);
    press (tabs.getViewTab (1));
    EXPECT_FALSE (view.velocityLaneShown);
    EXPECT_TRUE (view.velocityLane.isEmpty());
    press (tabs.getViewTab (1));
    EXPECT_TRUE (view.velocityLaneShown);
    EXPECT_EQ (told, (std::vector<bool> { false, true }));
    EXPECT_FALSE (tabs.getViewTab (1).getToggleState());
    EXPECT_TRUE (tabs.getViewTab (0).getToggleState());
}

TEST_F (PianoTabs, ZoomButtonsStayWithinTheWheelRangeAndAreRemembered)
{
    struct Case
    {
        double from;
        int tool;
        double expected;
    };
    // The steps are a factor of 1.25: 96 / 1.25 = 76.8 and 96 * 1.25 = 120. The other two run into
    // the limits, as 28 / 1.25 = 22.4 is raised to 24 and 350 * 1.25 = 437.5 is held at 384.
    const Case cases[] = { { 96.0, 3, 76.8 }, { 96.0, 4, 120.0 }, { 28.0, 3, 24.0 }, { 350.0, 4, 384.0 } };
    for (const auto& c : cases)
    {
        view.zoom = c.from;
        press (tabs.getTool (c.tool));
        EXPECT_DOUBLE_EQ (view.zoom, c.expected) << c.from << " tool " << c.tool;
    }
    // 384 is what the last case left on "c1". Going to "c2" and back shows that a zoom made by
    // button is stored with its target.
    view.setTarget ("p1", "c2");
    view.setTarget ("p1", "c1");
    EXPECT_DOUBLE_EQ (view.zoom, 384.0) << "the zoomed view comes back with its target";

    view.clearTarget();
    view.zoom = 96.0;
    press (tabs.getTool (4));
    EXPECT_DOUBLE_EQ (view.zoom, 96.0) << "no target, no zoom";
}

TEST_F (PianoTabs, OpenEditorNeedsAValidTarget)
{
    int opened = 0;
    view.onOpen = [&] { ++opened; };
    press (tabs.getTool (6));
    EXPECT_EQ (opened, 1);
    // No pattern has this id, so the target is invalid and the count must stay at 1.
    view.setTarget ("gone", "c1");
    press (tabs.getTool (6));
    EXPECT_EQ (opened, 1);
    // With a valid target but no callback the press has nothing to call; the test passes if it
    // simply returns.
    view.onOpen = nullptr;
    view.setTarget ("p1", "c1");
    press (tabs.getTool (6));
}

// An entry is enabled exactly when its callback is set. The menu is built anew for each case
// because it reads the callbacks while being built.
TEST_F (PianoTabs, MoreMenuEntriesFollowTheirCallbacks)
{
    struct Case
    {
        bool withImport, withExport;
    };
    for (const auto& c : { Case { false, false }, Case { true, false }, Case { false, true } })
    {
        // The explicit std::function gives both branches a common type; a bare lambda and nullptr
        // have none.
        tabs.onImportMidi = c.withImport ? std::function<void()> ([] {}) : nullptr;
        tabs.onExportMidi = c.withExport ? std::function<void()> ([] {}) : nullptr;
        juce::StringArray texts;
        std::vector<bool> enabled;
        const auto menu = tabs.buildMoreMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.add (item.isSeparator ? "-" : item.text);
            enabled.push_back (item.isEnabled);
        }
        EXPECT_EQ (texts.joinIntoString ("|"),
                   juce::String::fromUTF8 ("Fit notes|Quantise notes|-|Import "
                                           "MIDI\xe2\x80\xa6|Export MIDI\xe2\x80\xa6"));
        // Index 2 is the separator, so the note entries are 0 and 1 and the MIDI entries 3 and 4.
        EXPECT_TRUE (enabled[0] && enabled[1]);
        EXPECT_EQ (enabled[3], c.withImport);
        EXPECT_EQ (enabled[4], c.withExport);
    }
}

// A menu can stay open while the target changes. Its choices therefore carry the context taken at
// opening, and a note edit runs only if that target is shown again.
TEST_F (PianoTabs, MoreMenuNoteChoicesNeedTheTargetItWasOpenedFor)
{
    add (250, 240);
    int imports = 0, exports = 0;
    tabs.onImportMidi = [&] { ++imports; };
    tabs.onExportMidi = [&] { ++exports; };
    const auto openedFor = tabs.currentMenuContext();

    view.setTarget ("p1", "c2");
    tabs.handleMoreChoice (2, openedFor);
    EXPECT_EQ ((int) note (0)[ids::t], 250) << "another instrument is shown now";
    tabs.handleMoreChoice (3, openedFor);
    tabs.handleMoreChoice (4, openedFor);
    EXPECT_EQ (imports, 1) << "the MIDI entries do not depend on the target";
    EXPECT_EQ (exports, 1);

    view.setTarget ("p1", "c1");
    tabs.handleMoreChoice (2, openedFor);
    // Tick 250 goes to the nearest multiple of 240. The single transaction also proves that the
    // refused attempt on "c2" left nothing in the undo history.
    EXPECT_EQ ((int) note (0)[ids::t], 240);
    EXPECT_EQ (transactions(), juce::StringArray ({ "Quantize notes" }));

    // Zoom is in pixels per 960 ticks, so 3840 ticks fill the 400 px grid at 100, well below 300.
    view.zoom = 300.0;
    tabs.handleMoreChoice (1, openedFor);
    EXPECT_LT (view.zoom, 300.0) << "fitted to the pattern";
    // JUCE menus report 0 when dismissed, and 9 matches no entry. Neither may do harm.
    tabs.handleMoreChoice (0, openedFor);
    tabs.handleMoreChoice (9, openedFor);
}

TEST_F (PianoTabs, TabsPaintTheirStateInEveryTheme)
{
    // At this width the tools are 24 by 24 px and the view tabs 135 by 36, which the pixel
    // positions below rely on.
    tabs.setSize (999, 36);
    for (auto theme : allThemes)
    {
        // tokenColour answers for the current theme, so the expected colours are read while this
        // object is alive.
        ScopedTheme scoped (theme);
        const auto name = juce::String (corvane::tokens::themeId (theme));
        const auto onInk = tokenColour (theme == 0   ? "--dorvik-on-primary"
                                        : theme == 2 ? "--black"
                                                     : "--white");

        auto& pencil = tabs.getTool (0);
        auto& select = tabs.getTool (1);
        // The select icon's corner square covers pixel (4, 4) of a 24 px tool whole.
        auto selected = paintTab (select, false, false);
        EXPECT_TRUE (pixelMatches (selected, 4, 4, tokenColour ("--text"))) << name;
        EXPECT_TRUE (pixelMatches (selected, 12, 12, tokenColour ("--surface"))) << name;
        press (select);
        selected = paintTab (select, false, false);
        EXPECT_TRUE (pixelMatches (selected, 4, 4, onInk)) << name;
        EXPECT_TRUE (pixelMatches (selected, 12, 12, tokenColour ("--view-active"))) << name;
        EXPECT_TRUE (pixelMatches (paintTab (pencil, false, false), 4, 20, tokenColour ("--surface")))
            << name;
        // Puts the Draw tool back, so that the select button starts the next theme untoggled.
        press (pencil);

        // Enabled tabs outline themselves under the pointer, disabled ones do not.
        auto& velocity = tabs.getViewTab (1);
        auto& controllers = tabs.getViewTab (2);
        // Pixel (2, 18) lies at the left edge, halfway down the tab, where the outline passes and
        // no text reaches.
        EXPECT_FALSE (paintTab (velocity, true, false).getPixelAt (2, 18) ==
                      paintTab (velocity, false, false).getPixelAt (2, 18))
            << name;
        EXPECT_TRUE (paintTab (velocity, false, true).getPixelAt (2, 18) ==
                     paintTab (velocity, true, false).getPixelAt (2, 18))
            << name;
        const auto idle = paintTab (controllers, false, false);
        const auto hovered = paintTab (controllers, true, true);
        EXPECT_TRUE (idle.getPixelAt (2, 18) == hovered.getPixelAt (2, 18)) << name;

        // The same text disabled holds as much muted ink as it holds text ink when enabled.
        const juce::Rectangle<int> text (20, 8, 95, 20);
        const auto face = tokenColour ("--surface");
        const auto inText = coverage (paintTab (velocity, false, false), text, face, tokenColour ("--text"));
        velocity.setEnabled (false);
        const auto disabled = paintTab (velocity, false, false);
        // The next theme measures this tab as enabled again.
        velocity.setEnabled (true);
        // Guards the comparison below: with no text painted, both coverages would be 0 and count
        // as near.
        EXPECT_GT (inText, 10.0) << name;
        const auto asMuted = coverage (disabled, text, face, tokenColour ("--muted"));
        const auto asText = coverage (disabled, text, face, tokenColour ("--text"));
        EXPECT_NEAR (asMuted, inText, inText * 0.1) << name;
        // Read against the wrong ink, the same pixels give a coverage further from the enabled
        // one. This tells muted text from normal text.
        EXPECT_LT (std::abs (asMuted - inText), std::abs (asText - inText)) << name;
    }
}
} // namespace mirelo::testing
