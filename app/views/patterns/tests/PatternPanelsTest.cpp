/*
 * Builds the clip panel and the pattern rail on a fixture project and compares their text, layout,
 * selection and pixels with fixed expectations. The row tests call clipPanelRows directly, without
 * a component, while the others size a panel or rail and read its state back. Musical lengths are
 * in ticks, 960 to a quarter note, so a change to the meter arithmetic or to a layout constant
 * shows up here. The last test also writes PNG files for each theme.
 */
#include "app/views/common/ViewColours.h"
#include "app/views/patterns/AppPatternClipPanel.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/tests/PatternsViewFixture.h"
#include "testing/GuiTestSupport.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::paintInTheme;
using PatternPanels = PatternsViewFixture;

juce::String valueOf (const std::vector<ClipPanelRow>& rows, const juce::String& label)
{
    for (const auto& r : rows)
        if (r.label == label)
            return r.value;
    // A row that does not exist must differ from a row with an empty value, because the velocity
    // check expects "" when there are no notes.
    return "<missing>";
}

TEST_F (PatternPanels, ClipPanelRowsFollowTheMeterKeyAndNotes)
{
    struct Case
    {
        int numerator;
        juce::int64 length;
        const char* key;
        const char* end;
        const char* bars;
        const char* scale;
    };
    // A 4/4 bar is 3840 ticks and a 3/4 bar 2880, so 5760 ticks in 3/4 are two bars and end at
    // 3.1.1. In the last case 4200 is 360 ticks past the first bar: that falls in the second
    // sixteenth of 240 ticks, hence 2.1.2, and 4200 / 3840 = 1.094 shows as 1.09.
    const Case cases[] = { { 4, 3840, "C", "2.1.1", "1.00 bars", "C Major" },
                           { 3, 5760, "Am", "3.1.1", "2.00 bars", "A Minor" },
                           { 4, 4200, "C", "2.1.2", "1.09 bars", "C Major" } };
    for (const auto& c : cases)
    {
        doc().setTimeSignature (c.numerator, 4);
        doc().setKey (c.key);
        // The length goes into the id, so each case needs a length of its own to get a separate
        // pattern.
        auto pattern = doc().addPattern ("p" + juce::String (c.length), "P", c.length, {});
        const auto rows = clipPanelRows (doc(), pattern, "ch-a");
        EXPECT_EQ (valueOf (rows, "Start"), "1.1.1");
        EXPECT_EQ (valueOf (rows, "End"), c.end) << c.length;
        EXPECT_EQ (valueOf (rows, "Length"), c.bars) << c.length;
        EXPECT_EQ (valueOf (rows, "Scale"), c.scale) << c.key;
        EXPECT_EQ (valueOf (rows, "Velocity"), "") << "no notes";
    }
}

TEST_F (PatternPanels, ClipPanelVelocityIsTheAverageOfTheInstrumentsNotes)
{
    auto pattern = addPattern ("p1");
    addInstrument (pattern, "ch-a");
    addInstrument (pattern, "ch-b");
    auto a = pattern.getChildWithProperty (ids::channel, "ch-a");
    doc().addNote (a, 0, 240, 60, 127);
    doc().addNote (a, 240, 240, 60, 64);
    doc().addNote (pattern.getChildWithProperty (ids::channel, "ch-b"), 0, 240, 60, 1);
    // The average of 127 and 64 is 95.5, which is 75% of 127. Counting the other instrument's note
    // of velocity 1 as well would give 64, or 50%.
    EXPECT_EQ (valueOf (clipPanelRows (doc(), pattern, "ch-a"), "Velocity"), "75%");
}

TEST_F (PatternPanels, ClipPanelGridButtonAndStaleSnapChoices)
{
    auto pattern = addPattern ("p1");
    addInstrument (pattern, "ch-a");
    AppPatternClipPanel::Target target { "p1", "ch-a" };
    AppPatternClipPanel panel (controller, [&] { return target; });
    EXPECT_EQ (panel.getComponentID(), "app.patterns.clip-panel");
    EXPECT_EQ (panel.getGridButton().getTooltip(), "Piano edit grid");
    struct Case
    {
        int height;
        juce::Rectangle<int> button;
    };
    // The two heights sit on either side of a layout switch: one more pixel moves the button and
    // makes it 22 high instead of 20.
    const Case cases[] = { { 239, { 89, 118, 58, 20 } }, { 240, { 85, 166, 58, 22 } } };
    for (const auto& c : cases)
    {
        panel.setSize (152, c.height);
        EXPECT_EQ (panel.getGridButton().getBounds(), c.button) << c.height;
    }
    int chosen = -1;
    panel.snapSetter = [&] (SnapDivision d) { chosen = (int) d; };
    const auto generation = controller.getGeneration();
    panel.handleSnapChoice (2, generation, target);
    // Menu item ids are one above the enum value, so item 2 selects the division with value 1.
    EXPECT_EQ (chosen, 1);
    chosen = -1;
    // A choice counts when both the target and the project generation still match those the menu
    // was opened with. Each of these two calls breaks one of the conditions, so the setter must
    // not run.
    panel.handleSnapChoice (3, generation, { "p1", "other" });
    panel.handleSnapChoice (3, generation + 1, target);
    EXPECT_EQ (chosen, -1);
}

TEST_F (PatternPanels, RailCardsKeepTheirHeightHoweverFewPatternsThereAre)
{
    AppPatternRail rail (controller);
    const auto existing = doc().getTree().getChildWithName (ids::PATTERNS).getNumChildren();
    struct Case
    {
        int patterns, height, rowHeight;
    };
    const Case cases[] = { { 1, 400, 68 }, { 2, 400, 68 }, { 10, 400, 68 } };
    // The loop below adds patterns and never removes them, so the cases have to stay in rising
    // order of pattern count.
    for (const auto& c : cases)
    {
        while (doc().getTree().getChildWithName (ids::PATTERNS).getNumChildren() < c.patterns)
            doc().addPattern (
                "r" + juce::String (doc().getTree().getChildWithName (ids::PATTERNS).getNumChildren()), "R",
                3840, {});
        rail.setSize (240, c.height);
        // A component is not laid out again when it is given the size it already has, so the later
        // cases need this explicit call to take in the new patterns.
        rail.layoutRows();
        EXPECT_EQ (rail.getList().getRowHeight(), c.rowHeight) << c.patterns;
        EXPECT_EQ (rail.getList().getBounds(), juce::Rectangle<int> (7, 49, 226, 299));
    }
    rail.setSize (240, 90);
    // The list starts at 49 and, in the 400 high rail, leaves 52 pixels below it. A rail of 90 has
    // no room for both, and the list height must stop at zero.
    EXPECT_EQ (rail.getList().getHeight(), 0);
    juce::ignoreUnused (existing);
}

TEST_F (PatternPanels, RailSelectionAndDragDescription)
{
    addPattern ("p1");
    AppPatternRail rail (controller);
    rail.setSize (240, 400);
    juce::String selected;
    rail.onPatternSelected = [&] (juce::String id) { selected = id; };
    // The row is looked up because the fixture project may hold patterns of its own before p1.
    const auto row =
        doc()
            .getTree()
            .getChildWithName (ids::PATTERNS)
            .indexOf (doc().getTree().getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, "p1"));
    rail.selectPattern ("p1");
    EXPECT_EQ (rail.getList().getSelectedRow(), row);
    rail.selectPattern ("nope");
    EXPECT_EQ (rail.getList().getNumSelectedRows(), 0);
    juce::SparseSet<int> one;
    // The end of the range is exclusive, so this selects the single row.
    one.addRange ({ row, row + 1 });
    EXPECT_EQ (rail.getDragSourceDescription (one).toString(), "pattern:p1");
}

TEST_F (PatternPanels, ScreenshotsInEveryTheme)
{
    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("patterns");
    folder.createDirectory();
    auto pattern = addPattern ("p1", 7680);
    pattern.setProperty (ids::name, "Drums", nullptr);
    pattern.setProperty (ids::color, "#e0564a", nullptr);
    auto channel = addInstrument (pattern, "ch-a");
    doc().addNote (pattern.getChildWithProperty (ids::channel, "ch-a"), 0, 240, 60, 110);
    addPattern ("p2", 5760);
    doc()
        .getTree()
        .getChildWithName (ids::PATTERNS)
        .getChildWithProperty (ids::id, "p2")
        .setProperty (ids::name, "Bass", nullptr);
    AppPatternRail rail (controller);
    rail.setSize (240, 400);
    rail.layoutRows();
    rail.selectPattern ("p1");
    AppPatternClipPanel panel (controller, [] { return AppPatternClipPanel::Target { "p1", "ch-a" }; });
    panel.setSize (152, 300);
    for (const auto theme : allThemes)
    {
        const auto name = juce::String (corvane::tokens::themeId (theme));
        const auto railImage = paintInTheme (rail, theme);
        const auto panelImage = paintInTheme (panel, theme);
        EXPECT_TRUE (corvane::testing::writePng (railImage, folder.getChildFile ("rail-" + name + ".png")));
        // The unselected card's fill, clear of its text and edge.
        const corvane::testing::ScopedTheme scoped (theme);
        const auto cardFill = tokenColour (name == "dark" ? "--surface" : "--dorvik-raised-surface");
        // With the list starting at 49 and rows 68 high, y 149 falls in the second row, which
        // spans 117 to 185.
        EXPECT_TRUE (corvane::testing::pixelMatches (railImage, 200, 149, cardFill)) << name;
        EXPECT_TRUE (
            corvane::testing::writePng (panelImage, folder.getChildFile ("clip-panel-" + name + ".png")));
    }
    juce::ignoreUnused (channel);
}
} // namespace
} // namespace mirelo::testing
