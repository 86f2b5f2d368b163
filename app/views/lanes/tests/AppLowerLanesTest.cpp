/*
 * Drives the panel with synthetic mouse events at fixed pixel positions and checks the automation
 * points stored in the document and the names left in its undo history. The positions assume a
 * panel of 900 by 140 px, with the graph starting at x 239 and the two lanes 59 px high from y 3
 * and y 65. Where a test runs an undo in the middle of a drag, it relies on redo still being
 * possible to show that the release recorded nothing. The last test paints the panel in each theme
 * and compares pixels with the theme's colours.
 */
#include "app/views/lanes/tests/LowerLanesFixture.h"

#include "app/views/common/ViewColours.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::allThemes;
using corvane::testing::click;
using corvane::testing::mouseDown;
using corvane::testing::mouseDrag;
using corvane::testing::mouseUp;
using corvane::testing::paintInTheme;
using corvane::testing::pixelMatches;
using LowerLanes = LowerLanesFixture;

// With the fixture's 900 px the graph is 658 px wide; a pan value of 0 sits at y 32.5.
constexpr juce::Point<float> panPointAtZero { 239.0f, 32.5f };

int colourDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

/** Some pixel of the area is mostly the colour: nearer to it than to the background, by far,
    so antialiased strokes and glyphs count. */
bool regionHas (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // Read under the current theme, so the caller must have set the theme of the image. A pixel 40
    // away from the colour and 90 from the background counts, since 80 is below 90.
    const auto background = tokenColour ("--surface");
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y);
                2 * colourDistance (p, colour) < colourDistance (p, background))
                return true;
    return false;
}

TEST_F (LowerLanes, TabsShowOnePageAtATime)
{
    EXPECT_EQ (lanes.getComponentID(), "app.arrange.lower-lanes");
    EXPECT_EQ (lanes.getMidiEditor().getComponentID(), "app.arrange.midi-editor");
    EXPECT_TRUE (lanes.getMidiEditor().getWantsKeyboardFocus());
    EXPECT_EQ (lanes.getClipProperties().getComponentID(), "app.arrange.clip-properties");
    // The lanes are the page shown from the start, even though no button is lit until a tab is
    // chosen.
    EXPECT_EQ (lanes.getActiveTab(), 0);
    EXPECT_FALSE (lanes.getMidiEditor().isVisible());
    EXPECT_FALSE (lanes.getClipProperties().isVisible());
    EXPECT_EQ (lanes.getMidiEditor().getBounds(), juce::Rectangle<int> (109, 3, 787, 134));
    EXPECT_EQ (lanes.getClipProperties().getBounds(), juce::Rectangle<int> (109, 3, 787, 134));

    const char* texts[] = { "Automation", "MIDI Editor", "Clip Properties" };
    for (int i = 0; i < 3; ++i)
    {
        auto& tab = lanes.getTabButton (i);
        EXPECT_EQ (tab.getButtonText(), texts[i]);
        EXPECT_EQ (tab.getComponentID(), "app.arrange.lower.tab." + juce::String (i));
        EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (4, 40 * i + 5, 100, 35));
        EXPECT_FALSE (tab.getToggleState()) << "no tab is lit at first";
    }

    // The page shows the selection as soon as it is chosen.
    auto track = doc().appendArrangeTrack ("T", {});
    auto clip = doc().addPatternClip (track, "p1", 1920, 3840, false);
    lanes.selectedClip = [&] { return clip; };
    for (const int tab : { 2, 1, 0, 2 })
    {
        click (lanes.getTabButton (tab), { 10.0f, 10.0f });
        EXPECT_EQ (lanes.getActiveTab(), tab);
        EXPECT_EQ (lanes.getMidiEditor().isVisible(), tab == 1);
        EXPECT_EQ (lanes.getClipProperties().isVisible(), tab == 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (lanes.getTabButton (i).getToggleState(), i == tab) << tab;
    }
    // The clip starts at tick 1920, which is 2 beats of 960 ticks.
    EXPECT_EQ (lanes.getClipProperties().getStartField().getText(), "2.000000");
}

TEST_F (LowerLanes, EmptyCallbacksAllowAndAnswerNothing)
{
    // The children's callbacks are called directly here; they are bound although the panel's own
    // are still empty, and must then allow editing.
    EXPECT_TRUE (lanes.getMidiEditor().canEdit());
    EXPECT_TRUE (lanes.getClipProperties().canEdit());
    EXPECT_FALSE (lanes.getClipProperties().selectedClip().isValid());
    lanes.getMidiEditor().openEditor(); // no piano roll bound: nothing happens

    bool allowed = false;
    int opened = 0;
    // Set after the children were bound, so this passes only if they look up the panel's callbacks
    // at each call and hold no copy.
    lanes.canEdit = [&] { return allowed; };
    lanes.openPianoRoll = [&] { ++opened; };
    EXPECT_FALSE (lanes.getMidiEditor().canEdit());
    EXPECT_FALSE (lanes.getClipProperties().canEdit());
    allowed = true;
    EXPECT_TRUE (lanes.getMidiEditor().canEdit());
    lanes.getMidiEditor().openEditor();
    EXPECT_EQ (opened, 1);
}

TEST_F (LowerLanes, PositionsMapOntoTicksAndTheLaneRange)
{
    auto gain = addLane ("mixer/mix-master/gain", "Gain", 0.0);
    auto pan = addLane ("mixer/mix-master/pan", "Pan", 0.0);
    auto param = addLane ("channel/ch-a/param/3", "Cutoff", 0.5);
    EXPECT_EQ (AppLowerLanes::laneValueRange (gain), std::make_pair (-60.0, 6.0));
    EXPECT_EQ (AppLowerLanes::laneValueRange (pan), std::make_pair (-1.0, 1.0));
    EXPECT_EQ (AppLowerLanes::laneValueRange (param), std::make_pair (0.0, 1.0));

    struct Case
    {
        int width;
        juce::ValueTree lane;
        int index;
        juce::Point<float> at;
        juce::int64 tick;
        double value;
    };
    // The graph starts at x 239 and is 658 px wide at 900, so x 568 is 329 px in, half of 168960
    // ticks. The lane index is passed apart from the tree, so one lane can be measured in either
    // place.
    const Case cases[] = {
        { 900, gain, 0, { 239.0f, 62.0f }, 0, -60.0 },     // graph start, bottom
        { 900, gain, 0, { 897.0f, 3.0f }, 168960, 6.0 },   // right edge minus 3: 176 beats, top
        { 900, pan, 0, { 568.0f, 32.5f }, 84480, 0.0 },    // halfway across, middle
        { 900, pan, 1, { 100.0f, 200.0f }, 0, -1.0 },      // clamped left and below lane 1
        { 900, param, 1, { 2000.0f, 0.0f }, 168960, 1.0 }, // clamped right and above
        { 200, param, 0, { 239.0f, 32.5f }, 0, 0.5 },      // a 1 px graph: its start is tick 0
        { 200, param, 0, { 240.0f, 32.5f }, 168960, 0.5 }, // and one pixel on is the end
    };
    for (const auto& c : cases)
    {
        lanes.setSize (c.width, 140);
        const auto p = lanes.pointFromPosition (c.lane, c.index, c.at);
        EXPECT_EQ (p.tick, c.tick) << c.at.toString();
        EXPECT_DOUBLE_EQ (p.value, c.value) << c.at.toString();
    }
}

TEST_F (LowerLanes, PressesAddOrGrabByDistanceAndOnlyADragMovesAPoint)
{
    auto lane = addLane ("mixer/mix-master/pan", "Pan", 0.0);

    // 8 px from the point adds one; the point on the tick the press names.
    click (lanes, panPointAtZero + juce::Point<float> (8.0f, 0.0f));
    EXPECT_EQ (undoNames(), juce::StringArray ("Add automation points"));
    ASSERT_EQ (lane.getNumChildren(), 2);
    // 8 of 658 px over 168960 ticks is 2054.2.
    EXPECT_EQ ((juce::int64) point (lane, 1)[ids::tick], 2054);
    EXPECT_DOUBLE_EQ ((double) point (lane, 1)[ids::value], 0.0);
    // Back to one point and an empty history, so the next check sees only its own click.
    doc().getUndoManager().undo();
    doc().getUndoManager().clearUndoHistory();

    // 7.9 px grabs it: a plain click leaves it where it was and records nothing.
    click (lanes, panPointAtZero + juce::Point<float> (7.9f, 0.0f));
    EXPECT_TRUE (undoNames().isEmpty());
    ASSERT_EQ (lane.getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) point (lane, 0)[ids::tick], 0);

    // A drag writes where it ended, as one step.
    const auto from = panPointAtZero + juce::Point<float> (1.0f, 0.0f);
    mouseDown (lanes, from);
    mouseDrag (lanes, from, { 400.0f, 20.0f });
    mouseDrag (lanes, from, { 568.0f, 3.0f });
    mouseUp (lanes, from, { 568.0f, 3.0f });
    // Two drag events still leave a single entry.
    EXPECT_EQ (undoNames(), juce::StringArray ("Edit automation points"));
    ASSERT_EQ (lane.getNumChildren(), 1);
    // The point lands under the pointer, not at its old place plus the distance moved: the press
    // was 1 px to the right of it, and a distance of 328 px would give 84223.
    EXPECT_EQ ((juce::int64) point (lane, 0)[ids::tick], 84480);
    EXPECT_DOUBLE_EQ ((double) point (lane, 0)[ids::value], 1.0);
}

TEST_F (LowerLanes, PressesThatMustNotEdit)
{
    struct Case
    {
        const char* label;
        bool allowed;
        int tab;
        juce::Point<float> at;
    };
    // The hit areas reach 5 px beyond the lanes. x 233 is 6 px left of the graph, and y 129 is the
    // first row below the area of lane 1, which itself ends at 124. The fourth press falls in the
    // second slot while just one lane exists.
    const Case cases[] = {
        { "recording", false, 0, { 400.0f, 30.0f } },
        { "MIDI page", true, 1, { 400.0f, 30.0f } },
        { "left of the grown graph", true, 0, { 233.0f, 30.0f } },
        { "second lane without a lane", true, 0, { 400.0f, 100.0f } },
        { "below both lanes", true, 0, { 400.0f, 129.0f } },
    };
    auto lane = addLane ("mixer/mix-master/pan", "Pan", 0.0);
    for (const auto& c : cases)
    {
        // This holds a reference to the current case, so canEdit is reset after the loop before
        // anything calls it again.
        lanes.canEdit = [&c] { return c.allowed; };
        lanes.selectTab (c.tab);
        click (lanes, c.at);
        EXPECT_TRUE (undoNames().isEmpty()) << c.label;
        EXPECT_EQ (lane.getNumChildren(), 1) << c.label;
    }

    // The lane 0 hit area, grown by 5 px, wins where it overlaps lane 1's.
    lanes.canEdit = nullptr;
    lanes.selectTab (0);
    auto second = addLane ("mixer/mix-master/gain", "Gain", 0.0);
    // y 64 is inside both grown areas: lane 0 reaches down to 67 and lane 1 begins at 60.
    click (lanes, { 400.0f, 64.0f });
    EXPECT_EQ (lane.getNumChildren(), 2);
    EXPECT_EQ (second.getNumChildren(), 1);
}

TEST_F (LowerLanes, ADragDiesWithItsDocument)
{
    addLane ("mixer/mix-master/pan", "Pan", 0.0);
    const auto from = panPointAtZero;
    mouseDown (lanes, from);
    openNewProject();
    // The new project gets a lane with the same target and point, so only the change of document
    // can stop the drag.
    addLane ("mixer/mix-master/pan", "Pan", 0.0);
    mouseDrag (lanes, from, { 568.0f, 3.0f });
    mouseUp (lanes, from, { 568.0f, 3.0f });
    EXPECT_TRUE (undoNames().isEmpty());

    // Moved, then the document changed before the release: still nothing.
    mouseDown (lanes, from);
    // Here the drag has already moved, so the release itself must notice the new document.
    mouseDrag (lanes, from, { 568.0f, 3.0f });
    openNewProject();
    auto lane = addLane ("mixer/mix-master/pan", "Pan", 0.0);
    mouseUp (lanes, from, { 568.0f, 3.0f });
    EXPECT_TRUE (undoNames().isEmpty());
    EXPECT_EQ ((juce::int64) point (lane, 0)[ids::tick], 0);
}

TEST_F (LowerLanes, AnUndoUnderTheDragLeavesTheOtherPointsAlone)
{
    auto lane = addLane ("mixer/mix-master/pan", "Pan", 0.0);
    const auto from = panPointAtZero + juce::Point<float> (329.0f, 0.0f); // tick 84480
    click (lanes, from);
    ASSERT_EQ (lane.getNumChildren(), 2);

    // The drag holds index 1; the undo takes that point away and index 1 names nothing.
    mouseDown (lanes, from);
    mouseDrag (lanes, from, { 700.0f, 10.0f });
    doc().getUndoManager().undo();
    mouseUp (lanes, from, { 700.0f, 10.0f });
    ASSERT_EQ (lane.getNumChildren(), 1);
    EXPECT_EQ ((juce::int64) point (lane, 0)[ids::tick], 0);
    // A new edit would clear the redo list, so a redo still being possible shows that the release
    // wrote nothing.
    EXPECT_TRUE (doc().getUndoManager().canRedo()) << "nothing recorded after the undo";

    // Two points: the undo puts a moved point back, so its index holds other values.
    doc().replaceLanePoints (lane, { { 84480, 0.0 } }, "Add automation points");
    // Index 1 stays valid after the undo, which only puts its value back from 0.5 to 0. The
    // release must therefore compare the stored values with those at the press.
    doc().editAutomationPoints (lane, { { 1, 84480, 0.5 } }, "Edit automation points");
    // The lane's 59 px cover values from -1 to 1, so 0.5 is a quarter of that, 14.75 px, above the
    // middle.
    const auto moved = panPointAtZero + juce::Point<float> (329.0f, -14.75f); // value 0.5
    mouseDown (lanes, moved);
    mouseDrag (lanes, moved, { 800.0f, 40.0f });
    doc().getUndoManager().undo();
    mouseUp (lanes, moved, { 800.0f, 40.0f });
    EXPECT_EQ ((juce::int64) point (lane, 1)[ids::tick], 84480);
    EXPECT_DOUBLE_EQ ((double) point (lane, 1)[ids::value], 0.0);
    EXPECT_TRUE (doc().getUndoManager().canRedo());
}

TEST_F (LowerLanes, RangeLabelsReplaceTheirPair)
{
    lanes.setRangeLabels ("mixer/a/insert/0/param/7", "20 Hz", "20.0 kHz");
    lanes.setRangeLabels ("mixer/a/insert/0/param/7", "30 Hz", "10.0 kHz");
    lanes.setRangeLabels ("mixer/a/gain", "-60 dB", "6.0 dB");
    // Three calls with two targets leave two entries; the later captions win.
    ASSERT_EQ (lanes.getRangeLabels().size(), 2u);
    EXPECT_EQ (lanes.getRangeLabels().at ("mixer/a/insert/0/param/7"),
               std::make_pair (juce::String ("30 Hz"), juce::String ("10.0 kHz")));
    lanes.clearRangeLabels();
    EXPECT_TRUE (lanes.getRangeLabels().empty());
}

TEST_F (LowerLanes, LanesPaintPointsPlayheadAndLabelsInEveryTheme)
{
    auto gain = addLane ("mixer/mix-master/gain", "Master Gain", -12.0);
    doc().replaceLanePoints (gain, { { 40320, 0.0 }, { 80640, -30.0 }, { 120960, 6.0 } }, "points");
    auto pan = addLane ("mixer/mix-master/pan", "Master Pan", 0.0);
    doc().replaceLanePoints (pan, { { 60000, -1.0 }, { 110000, 0.8 } }, "points");
    lanes.setRangeLabels ("mixer/mix-master/gain", "-60 dB", "6.0 dB");
    lanes.setPlayheadBeats (88.0); // x = 239 + 329 = 568

    const juce::File folder = juce::File (CORVANE_VIEWS_ARTIFACTS).getChildFile ("lanes");
    folder.createDirectory();
    for (const auto theme : allThemes)
    {
        const auto image = paintInTheme (lanes, theme);
        // The theme is set for the checks too, so that tokenColour gives the colours the image was
        // painted with.
        corvane::testing::ScopedTheme scoped (theme);
        const auto teal = tokenColour ("--teal-light"), violet = tokenColour ("--violet-light");
        // A column one pixel wide over the lane's full height asks only that the curve crosses x
        // 400, at whatever value.
        EXPECT_TRUE (regionHas (image, { 400, 3, 1, 59 }, teal)) << "gain curve, theme " << theme;
        EXPECT_TRUE (regionHas (image, { 600, 65, 1, 59 }, violet)) << "pan curve, theme " << theme;
        EXPECT_TRUE (regionHas (image, { 833, 6, 62, 17 }, teal)) << "top label, theme " << theme;
        EXPECT_TRUE (regionHas (image, { 833, 41, 62, 17 }, teal)) << "bottom label, theme " << theme;
        // This is the top label's place moved down by 62 px to lane 1. Labels belong to a target,
        // so setting them for gain must not put any beside pan.
        EXPECT_FALSE (regionHas (image, { 833, 68, 62, 17 }, violet)) << "pan has no labels, theme " << theme;
        // One height in each lane, both 47 px below its top, shows that the line crosses the two.
        for (const int y : { 50, 112 })
            EXPECT_TRUE (pixelMatches (image, 568, y, tokenColour ("--text"), 8))
                << "playhead, theme " << theme;
        EXPECT_TRUE (corvane::testing::writePng (
            image,
            folder.getChildFile ("automation-" + juce::String (corvane::tokens::themeId (theme)) + ".png")));
    }
}
} // namespace
} // namespace mirelo::testing
