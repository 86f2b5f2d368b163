/*
 * Drives the piano roll panel, made of a header, an instrument strip, tabs, a clip panel and the
 * piano roll, over a project document. The panel asks for another instrument through openTarget,
 * which the fixture only records; the shown target changes when a test calls target(). The strip's
 * clickable areas are known only after a paint, so tests that read them paint first. List choices
 * carry the context their menu was opened in, and the panel compares it with the current one
 * before acting. The strip learns of a new target from a timer, which one test ticks by hand.
 */
#include "app/views/pianoroll/PianoRollPanel.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/PatternColour.h"
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/AppPatternClipPanel.h"
#include "app/views/pianoroll/AppPianoTabs.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/tokens/Theme.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mirelo::testing
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;
using corvane::testing::ScopedTheme;

namespace
{
/** A panel on pattern "p1" ("Groove") whose parts are, in order, "c1" Lead, "c2" Bass and "c3"
    Keys; the piano roll edits "c1". */
struct PianoRollPanelTest : public ::testing::Test
{
    // The panel is built on it, so it must be declared first; members are destroyed in reverse,
    // and the panel then goes before its controller.
    ProjectController controller { "test", std::make_unique<QueuedDialogs>() };
    PianoRollPanel panel { controller };
    juce::ValueTree pattern;
    std::vector<std::pair<juce::String, juce::String>> opened;

    PianoRollPanelTest()
    {
        pattern = doc().addPattern ("p1", "Groove", 3840, {});
        pattern.setProperty (ids::color, "#e0564a", nullptr);
        // Part order sets the order of stepping and of the list menu, so the tests count on c1,
        // c2, c3.
        for (auto [id, name] : { std::pair ("c1", "Lead"), { "c2", "Bass" }, { "c3", "Keys" } })
        {
            doc().addChannel (id, name, {}, 60, {});
            doc().findOrAddPart (pattern, id);
        }
        doc().getUndoManager().clearUndoHistory();
        panel.openTarget = [this] (const juce::String& p, const juce::String& c)
        { opened.emplace_back (p, c); };
        panel.setSize (900, 520);
        target ("p1", "c1");
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    PianoRollView& roll() { return panel.getPianoRoll(); }
    void target (const juce::String& p, const juce::String& c) { roll().setTarget (p, c); }

    /** Paints once so the strip's areas are known. */
    juce::Image painted() { return paintInTheme (panel, corvane::tokens::currentTheme()); }

    void clickAt (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        corvane::testing::click (panel, p.toFloat(), mods);
    }
};

juce::Rectangle<int> rect (int x, int y, int w, int h)
{
    return { x, y, w, h };
}
} // namespace

TEST_F (PianoRollPanelTest, BuiltAroundAPianoRollInPanelMode)
{
    EXPECT_EQ (panel.getComponentID(), "app.pianoroll.panel");
    EXPECT_TRUE (roll().panelMode);
    EXPECT_EQ (roll().getParentComponent(), &panel);
    EXPECT_EQ (panel.getTabs().getParentComponent(), &panel);
    EXPECT_EQ (panel.getClipPanel().getComponentID(), "app.patterns.clip-panel");
    EXPECT_TRUE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTimerInterval(), 200);
    // The target was set on the piano roll directly, and the key is filled in by a timer tick,
    // which hasn't run yet.
    EXPECT_TRUE (panel.getLastTargetKey().isEmpty());
}

TEST_F (PianoRollPanelTest, LayoutSharesTheHeightAndGivesTheHeaderButtonsTheRightEnd)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> minimise, window, close, strip, tabs, clip, roll;
    };
    // At 1200 x 700 a 1 px border leaves 1198 x 698. Header, strip and tabs take 36 px each, which
    // leaves 698 - 108 = 590 below; the clip panel takes 152 and the piano roll 1198 - 152 = 1046.
    // Buttons are 24 px in 36 px slots, inset by 6, so close starts at 1199 - 36 + 6 = 1169. When
    // space is short, rows get their height from the top down, and the clip panel gets its width
    // before the piano roll.
    const Case cases[] = {
        // 98 px inside: the minimise slot keeps 26 px and the title none.
        { 100, 400, rect (7, 7, 14, 24), rect (33, 7, 24, 24), rect (69, 7, 24, 24), rect (1, 37, 98, 36),
          rect (1, 73, 98, 36), rect (1, 109, 98, 290), rect (99, 109, 0, 290) },
        // 58 px inside: header 36, strip 22, no tabs and no content.
        { 800, 60, rect (697, 7, 24, 24), rect (733, 7, 24, 24), rect (769, 7, 24, 24), rect (1, 37, 798, 22),
          rect (1, 59, 798, 0), rect (1, 59, 152, 0), rect (153, 59, 646, 0) },
        { 1200, 700, rect (1097, 7, 24, 24), rect (1133, 7, 24, 24), rect (1169, 7, 24, 24),
          rect (1, 37, 1198, 36), rect (1, 73, 1198, 36), rect (1, 109, 152, 590),
          rect (153, 109, 1046, 590) },
        // A header under 13 px has no buttons to press.
        { 10, 10, rect (7, 7, 0, 0), rect (7, 7, 0, 0), rect (7, 7, 0, 0), rect (1, 9, 8, 0),
          rect (1, 9, 8, 0), rect (1, 9, 8, 0), rect (9, 9, 0, 0) },
    };
    for (const auto& c : cases)
    {
        panel.setSize (c.width, c.height);
        const auto at = juce::String (c.width) + "x" + juce::String (c.height);
        EXPECT_EQ (panel.getMinimiseButton(), c.minimise) << at;
        EXPECT_EQ (panel.getWindowButton(), c.window) << at;
        EXPECT_EQ (panel.getCloseButton(), c.close) << at;
        EXPECT_EQ (panel.getStripBounds(), c.strip) << at;
        EXPECT_EQ (panel.getTabs().getBounds(), c.tabs) << at;
        EXPECT_EQ (panel.getClipPanel().getBounds(), c.clip) << at;
        EXPECT_EQ (roll().getBounds(), c.roll) << at;
    }
    panel.setSize (800, 60);
    painted();
    EXPECT_EQ (panel.getSelectorAreas().previous, rect (7, 42, 26, 12))
        << "the strip's buttons are 12 px high";

    // A header too low for buttons shows no marks where they would be.
    panel.setSize (800, 12);
    // The inside height is 10 here, under the 12 px that the buttons' insets need. The scanned x
    // range spans the places from 697 to 793 where the three buttons sit at this width.
    const auto low = painted();
    for (int y = 2; y < 9; ++y)
        for (int x = 690; x < 795; ++x)
            ASSERT_TRUE (pixelMatches (low, x, y, tokenColour ("--surface"))) << x << "," << y;
}

TEST_F (PianoRollPanelTest, LabelAndInstrumentsComeFromTheTargetPattern)
{
    EXPECT_EQ (panel.targetLabel(), "Lead - Groove");
    EXPECT_EQ (panel.targetChannels(), juce::StringArray ({ "c1", "c2", "c3" }));

    // A second part for the same instrument is still one instrument.
    pattern.appendChild (juce::ValueTree (ids::PART).setProperty (ids::channel, "c2", nullptr), nullptr);
    // Listed by first appearance: the extra c2 part comes after c3 but neither repeats c2 nor
    // moves it.
    EXPECT_EQ (panel.targetChannels(), juce::StringArray ({ "c1", "c2", "c3" }));

    target ("p1", "ghost");
    EXPECT_EQ (panel.targetLabel(), "No clip") << "no such instrument";
    roll().clearTarget();
    EXPECT_EQ (panel.targetLabel(), "No clip");
    EXPECT_TRUE (panel.targetChannels().isEmpty());
}

TEST_F (PianoRollPanelTest, SteppingWrapsAndCountsFromTheFirstWhenTheCurrentIsMissing)
{
    struct Case
    {
        const char* current;
        int step;
        const char* expected;
    };
    // A missing current instrument counts as index 0 of 3: +1 gives index 1, c2, and -1 wraps to
    // index 2, c3.
    const Case cases[] = { { "c1", 1, "c2" },  { "c1", -1, "c3" },   { "c3", 1, "c1" },
                           { "c2", -1, "c1" }, { "ghost", 1, "c2" }, { "ghost", -1, "c3" } };
    for (const auto& c : cases)
    {
        target ("p1", c.current);
        opened.clear();
        panel.stepTarget (c.step);
        ASSERT_EQ (opened.size(), 1u) << c.current << " " << c.step;
        EXPECT_EQ (opened[0].first, "p1");
        EXPECT_EQ (opened[0].second, c.expected) << c.current << " " << c.step;
    }

    opened.clear();
    auto solo = doc().addPattern ("p2", "Solo", 3840, {});
    doc().findOrAddPart (solo, "c1");
    target ("p2", "c1");
    panel.stepTarget (1);
    panel.refreshTargetChannel ("c1");
    EXPECT_TRUE (opened.empty()) << "one instrument, or the same one, opens nothing";
    panel.openTarget = nullptr;
    // Back to the pattern with three instruments, since a lone one opens nothing and the absent
    // handler would not matter. Reaching the end of the test is the check.
    target ("p1", "c1");
    panel.stepTarget (1);
}

TEST_F (PianoRollPanelTest, InstrumentListTicksTheCurrentAndIgnoresStaleChoices)
{
    target ("p1", "c2");
    juce::StringArray texts;
    std::vector<bool> ticked;
    const auto menu = panel.buildListMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
        ticked.push_back (it.getItem().isTicked);
    }
    EXPECT_EQ (texts, juce::StringArray ({ "1 Lead", "2 Bass", "3 Keys" }));
    EXPECT_EQ (ticked, (std::vector<bool> { false, true, false }));

    // The context is what the menu was opened for. A choice is acted on only if generation and
    // pattern still match; item ids start at 1, and 0 is what a popup menu reports when dismissed.
    const auto openedFor = panel.currentListContext();
    auto stale = openedFor;
    stale.generation -= 1;
    panel.handleListChoice (3, stale);
    panel.handleListChoice (0, openedFor);
    panel.handleListChoice (4, openedFor);
    panel.handleListChoice (2, openedFor);
    EXPECT_TRUE (opened.empty()) << "stale, out of range, or already shown";

    doc().addPattern ("p2", "Other", 3840, {});
    target ("p2", "c1");
    panel.handleListChoice (3, openedFor);
    EXPECT_TRUE (opened.empty()) << "another pattern is shown now";

    // The context is compared by value, so the same one works again once its pattern and
    // instrument are back, even after another pattern was added.
    target ("p1", "c2");
    panel.handleListChoice (3, openedFor);
    EXPECT_EQ (opened, (std::vector<std::pair<juce::String, juce::String>> { { "p1", "c3" } }));
}

TEST_F (PianoRollPanelTest, ClicksReachTheHeaderButtonsAndTheStrip)
{
    juce::StringArray calls;
    panel.onClose = [&] { calls.add ("close"); };
    panel.onMinimise = [&] { calls.add ("minimise"); };
    panel.onFloat = [&] { calls.add ("float"); };
    // Without this paint the strip's areas wouldn't be known and the clicks on them would miss.
    painted();
    const auto& areas = panel.getSelectorAreas();
    struct Case
    {
        juce::Point<int> at;
        const char* expected;
    };
    // The target stays on c1 because openTarget only records here, so previous wraps to c3 and
    // next gives c2 whichever is clicked first. The last point is bare header.
    const Case cases[] = { { panel.getCloseButton().getCentre(), "close" },
                           { areas.close.getCentre(), "close" },
                           { panel.getMinimiseButton().getCentre(), "minimise" },
                           { panel.getWindowButton().getCentre(), "float" },
                           { areas.previous.getCentre(), "open c3" },
                           { areas.next.getCentre(), "open c2" },
                           { { 400, 18 }, "" } };
    panel.openTarget = [&] (const juce::String&, const juce::String& c) { calls.add ("open " + c); };
    for (const auto& c : cases)
    {
        calls.clear();
        clickAt (c.at);
        EXPECT_EQ (calls.joinIntoString (","), c.expected) << c.at.toString();
    }

    calls.clear();
    clickAt (panel.getCloseButton().getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (calls.isEmpty()) << "the right button is ignored";

    panel.onClose = nullptr;
    panel.onMinimise = nullptr;
    panel.onFloat = nullptr;
    for (auto at : { panel.getCloseButton().getCentre(), panel.getMinimiseButton().getCentre(),
                     panel.getWindowButton().getCentre(), areas.close.getCentre() })
        clickAt (at);
    EXPECT_TRUE (calls.isEmpty()) << "unbound buttons do nothing";
}

TEST_F (PianoRollPanelTest, TimerRepaintsTheStripAfterTheTargetChanges)
{
    // Stands in for the panel's image cache, so every repaint request is seen without a display.
    struct RepaintRecorder : public juce::CachedComponentImage
    {
        std::vector<juce::Rectangle<int>> requested;
        void paint (juce::Graphics&) override {}
        // A full repaint gives no area, so a rectangle far larger than the panel stands for it and
        // meets the strip wherever that lies. Returning true lets the repaint go on as usual.
        bool invalidateAll() override { return requested.push_back ({ 0, 0, 1 << 20, 1 << 20 }), true; }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            return requested.push_back (area), true;
        }
        void releaseResources() override {}
    };
    // The panel's own timer is stopped so that only the calls below tick. The panel must be
    // visible, since JUCE drops repaints of hidden components before they reach the cache.
    panel.stopTimer();
    panel.setVisible (true);
    auto* recorder = new RepaintRecorder();
    // The panel takes ownership of the recorder; setting nullptr at the end deletes it, so the raw
    // pointer is only good until then.
    panel.setCachedComponentImage (recorder);
    auto stripRepainted = [&]
    {
        const auto strip = panel.getStripBounds();
        return std::any_of (recorder->requested.begin(), recorder->requested.end(),
                            [&] (const auto& area) { return area.intersects (strip); });
    };

    panel.timerCallback();
    EXPECT_EQ (panel.getLastTargetKey(), "p1|c1");
    EXPECT_TRUE (stripRepainted()) << "the first tick sees the target";

    recorder->requested.clear();
    panel.timerCallback();
    // Retargeting repaints the piano roll, and that reaches the recorder through its parent, but
    // the area lies below the strip. The strip waits for the next tick.
    target ("p1", "c2");
    EXPECT_FALSE (stripRepainted()) << "an unchanged key and the piano roll's own repaint leave the strip";

    panel.timerCallback();
    EXPECT_EQ (panel.getLastTargetKey(), "p1|c2");
    EXPECT_TRUE (stripRepainted());
    panel.setCachedComponentImage (nullptr);
}

TEST_F (PianoRollPanelTest, PianoRollTabHandsTheKeyboardToThePianoRoll)
{
    // Only a component in a window can take the keyboard, so the panel goes on the desktop and
    // messages are run to let it settle.
    panel.addToDesktop (0);
    panel.setVisible (true);
    corvane::testing::runMessages (50);
    auto& elsewhere = panel.getClipPanel().getGridButton();
    ASSERT_TRUE (corvane::testing::giveKeyboardFocus (elsewhere));

    panel.getTabs().getTool (1).triggerClick();
    // triggerClick() posts its click, so messages have to run before the result can be seen.
    corvane::testing::runMessages (50);
    EXPECT_TRUE (elsewhere.hasKeyboardFocus (false)) << "a tool leaves the keyboard where it was";

    panel.getTabs().getViewTab (0).triggerClick();
    // Focus may arrive late, so this polls for up to 50 short rounds and stops as soon as it does.
    for (int i = 0; i < 50 && !roll().hasKeyboardFocus (false); ++i)
        corvane::testing::runMessages (20);
    EXPECT_TRUE (roll().hasKeyboardFocus (false));
    panel.removeFromDesktop();
}

TEST_F (PianoRollPanelTest, ForwardsSnapAndMidiRequestsToTheHost)
{
    auto division = SnapDivision::Quarter;
    panel.snapGetter = [&] { return division; };
    panel.snapSetter = [&] (SnapDivision d) { division = d; };
    EXPECT_EQ (panel.getClipPanel().snapGetter(), SnapDivision::Quarter);

    // A snap change refreshes the piano roll, which ends a gesture in progress.
    doc().addNote (pattern.getChildWithProperty (ids::channel, "c1"), 0, 240, 72, 100);
    roll().fitToNotes();
    const juce::Point<float> onGrid ((float) roll().grid.getX() + 100.0f, (float) roll().grid.getCentreY());
    corvane::testing::mouseDown (roll(), onGrid);
    ASSERT_TRUE (roll().isDragging());
    // The mouse button was never released, so only the refresh after the snap change can end the
    // drag. Choice 4 is an eighth, and it is sent with the current generation and target.
    panel.getClipPanel().handleSnapChoice (4, controller.getGeneration(), { "p1", "c1" });
    EXPECT_EQ (division, SnapDivision::Eighth);
    EXPECT_FALSE (roll().isDragging());

    int imports = 0, exports = 0;
    panel.onImportMidi = [&] { ++imports; };
    panel.onExportMidi = [&] { ++exports; };
    const auto context = panel.getTabs().currentMenuContext();
    panel.getTabs().handleMoreChoice (3, context);
    panel.getTabs().handleMoreChoice (4, context);
    EXPECT_EQ (imports, 1);
    EXPECT_EQ (exports, 1);
}

TEST_F (PianoRollPanelTest, ScreenshotsInEveryTheme)
{
    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("pianoroll");
    folder.createDirectory();
    auto part = pattern.getChildWithProperty (ids::channel, "c1");
    const int notes[][3] = {
        { 0, 480, 72 }, { 480, 240, 76 }, { 960, 480, 79 }, { 1920, 960, 67 }, { 2880, 480, 74 }
    };
    for (const auto& n : notes)
        doc().addNote (part, n[0], n[1], n[2], 100);
    roll().fitToNotes();

    auto plain = doc().addPattern ("p2", "Plain", 3840, {});
    doc().findOrAddPart (plain, "c1");
    for (auto theme : allThemes)
    {
        ScopedTheme scoped (theme);
        const auto name = juce::String (corvane::tokens::themeId (theme));
        // Set again in each pass, because the previous one ended with no target.
        target ("p1", "c1");
        const auto image = paintInTheme (panel, theme);
        EXPECT_TRUE (corvane::testing::writePng (image, folder.getChildFile ("panel-" + name + ".png")));

        // The strip's chip starts at x 37, its dot is centred on (50.5, 55).
        EXPECT_TRUE (pixelMatches (image, 50, 54, parsePatternColour ("#e0564a"))) << name;
        EXPECT_TRUE (pixelMatches (image, 300, 20, tokenColour ("--surface"))) << name;
        // Row 37 is the strip's first, just under the 36 px header that starts at 1, and shows the
        // edge colour at 80 % over the surface.
        const auto underHeader =
            tokenColour ("--surface").overlaidWith (tokenColour ("--edge").withMultipliedAlpha (0.8f));
        EXPECT_TRUE (pixelMatches (image, 300, 37, underHeader)) << name;

        // A pattern without a colour takes the theme's accent; one instrument dims the buttons.
        target ("p2", "c1");
        const auto plainImage = paintInTheme (panel, theme);
        EXPECT_TRUE (
            pixelMatches (plainImage, 50, 54, tokenColour (theme == 1 ? "--teal-light" : "--dorvik-primary")))
            << name;
        EXPECT_TRUE (
            corvane::testing::writePng (plainImage, folder.getChildFile ("panel-plain-" + name + ".png")));

        roll().clearTarget();
        EXPECT_TRUE (corvane::testing::writePng (paintInTheme (panel, theme),
                                                 folder.getChildFile ("panel-empty-" + name + ".png")));
    }
}
} // namespace mirelo::testing
