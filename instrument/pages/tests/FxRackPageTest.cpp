/*
 * Tests the effects rack page from its description to its accessibility handlers. Each test adapts
 * the seven-stage fixture rack, builds a page on a shared kind of processor, drives it by mouse,
 * key or handler, and then checks parameter values, layout boxes and spot titles. Layout figures
 * are in design units, which equal pixels at a width of 709 and double at 1418. Changes made on
 * the processor's side reach the stored titles and the page's layout only with a poll, so several
 * tests call pollAttachments or run the message loop before they look.
 */
#include "instrument/pages/FxRackPage.h"

#include "instrument/pages/tests/RackFixture.h"
#include "testing/GuiTestSupport.h"
#include "testing/ParameterGestures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane::plugin::testing
{
namespace
{
namespace gui = corvane::testing;
using Page = FxRackPage;
using Box = juce::Rectangle<float>;

/** The message of the invalid-argument fault the description raises, or "" when it builds. */
std::string faultOf (RackProcessor& processor, Page::Description description)
{
    try
    {
        Page page (processor.tree, std::move (description));
    }
    catch (const std::invalid_argument& fault)
    {
        return fault.what();
    }
    return {};
}

// Holds the processor as a member while pages are locals of the tests, so each page is destroyed
// before the parameter tree it is bound to.
class FxRack : public ::testing::Test
{
protected:
    std::unique_ptr<Page> makePage (Page::Description d, int width = 709)
    {
        auto page = std::make_unique<Page> (processor.tree, std::move (d));
        // Keeps the proportions of the 709 by 357 design, so the width alone sets the scale: 1418
        // gives a height of 714 and a scale of 2.
        page->setSize (width, juce::roundToInt ((float) width * 357.0f / 709.0f));
        return page;
    }

    RackProcessor processor;
};

// Several cases carry two faults at once, and the message shows which check runs first. Stages are
// handled one after another, each checked and bound before the next is looked at.
TEST_F (FxRack, FaultyDescriptionsAreRefusedInOrder)
{
    // Every case starts from a fresh rack, so one case's change can't leak into another.
    const auto withStages = [] (std::function<void (Page::Description&)> change)
    {
        auto d = sevenStageRack();
        change (d);
        return d;
    };
    const struct
    {
        const char* what;
        Page::Description description;
        std::string fault;
    } cases[] = {
        { "no width, no rows: the body first",
          withStages (
              [] (auto& d)
              {
                  d.nativeBody.setWidth (0);
                  d.rows.clear();
              }),
          "FxRack: nativeBody is empty" },
        { "no height", withStages ([] (auto& d) { d.nativeBody.setHeight (0); }),
          "FxRack: nativeBody is empty" },
        { "no rows", withStages ([] (auto& d) { d.rows.clear(); }), "FxRack: no rows" },
        { "a knob without an id in stage 3, a missing id in stage 4",
          withStages (
              [] (auto& d)
              {
                  d.rows[2].knobs.push_back ({ "Blank", "", {} });
                  d.rows[3].powerId = "missing";
              }),
          "FxRack: a knob without an id" },
        { "stage 2 is bound before stage 3 is checked",
          withStages (
              [] (auto& d)
              {
                  d.rows[1].powerId = "x";
                  d.rows[2].knobs.push_back ({ "Blank", "", {} });
              }),
          "FxRack: no parameter x" },
        { "a global knob without an id",
          withStages (
              [] (auto& d) {
                  d.globalKnobs.push_back ({ "Blank", "", {} });
              }),
          "FxRack: a knob without an id" },
        { "a type on a float", withStages ([] (auto& d) { d.rows[0].typeId = "mix"; }),
          "FxRack: mix is not a choice" },
        { "a stage parameter on a float bound later",
          withStages ([] (auto& d) { d.stageParamId = "compLevel"; }), "FxRack: compLevel is not a choice" },
        { "a selector on an int", withStages ([] (auto& d) { d.rows[0].selectorId = "drive"; }),
          "FxRack: drive is not a choice" },
        { "a missing global selector", withStages ([] (auto& d) { d.globalSelectorId = "nothing"; }),
          "FxRack: no parameter nothing" },
        { "a missing rack switch", withStages ([] (auto& d) { d.rackPowerId = "x"; }),
          "FxRack: no parameter x" },
        { "an id bound twice, as a switch first",
          withStages ([] (auto& d) { d.rows[2].powerId = "ampModel"; }), "" },
    };
    // The last case expects no fault: stage 3 binds ampModel as its switch before the amp stage
    // binds it as its type, and the two uses are allowed to share it.
    for (const auto& c : cases)
        EXPECT_EQ (faultOf (processor, c.description), c.fault) << c.what;
    // The hub must be gone after pages that failed halfway through binding as well as after the
    // one that was built.
    EXPECT_EQ (kit::PolledAttachmentHub::instance(), nullptr) << "a refused page leaves no binding behind";
}

TEST_F (FxRack, KnobsOnOneIdShareOneAttachmentAndTheFirstStageIsClamped)
{
    auto d = sevenStageRack();
    // The added knob names an id that the first stage already uses, so the map of attachments
    // gains no entry from it.
    d.rows[1].knobs.push_back (percentKnob ("Again", "compSustain"));
    d.initialStage = 9;
    auto page = makePage (d);
    EXPECT_EQ (page->attachments.count ("compSustain"), 1u);
    EXPECT_EQ (page->attachments.size(), 15u);
    // With seven stages the highest index is 6, so 9 ends there; -4 ends at 0 further down.
    EXPECT_EQ (page->selectedStageIndex(), 6);

    page->selectStage (1);
    processor.set ("compSustain", 70.0f);
    pollAttachments();
    // Knob spot 1 is the selected stage's second knob, here the added one. The same parameter then
    // appears as spot 0 once Comp is selected, with the same 70%.
    EXPECT_EQ (page->spotTitle (*findSpot (*page, Page::knob, 1)), "Drive again, 70%");
    page->selectStage (0);
    EXPECT_EQ (page->spotTitle (*findSpot (*page, Page::knob, 0)), "Comp sustain, 70%");

    d.initialStage = -4;
    EXPECT_EQ (makePage (d)->selectedStageIndex(), 0);
}

// The list is 218 units wide from a design width of 741 and 185 at 740 and below. Dropping the
// global strip leaves more height, which goes to the rows: 34 units instead of 22.
TEST_F (FxRack, ListWidthRowPitchAndScaleFollowTheDesign)
{
    const struct
    {
        int designWidth;
        bool globalStrip;
        float listWidth, rowHeight;
        bool narrow;
    } cases[] = {
        { 741, true, 218.0f, 22.0f, true },
        { 740, true, 185.0f, 22.0f, true },
        { 709, false, 185.0f, 34.0f, true }, // floor (277 / 7) - 5
        { 709, true, 185.0f, 22.0f, true },
    };
    for (const auto& c : cases)
    {
        auto d = sevenStageRack();
        d.nativeBody.setWidth (c.designWidth);
        if (!c.globalStrip)
            d.globalKnobs.clear();
        // Never sized on purpose: computeLayout works in design units and needs no pixel bounds.
        Page page (processor.tree, d);
        const auto layout = page.computeLayout();
        EXPECT_EQ (layout.stageBoxes[0], Box (16.0f, 58.0f, c.listWidth, c.rowHeight)) << c.designWidth;
        // Rows are 5 units apart, so rows 22 high start at 58, 85, 112 and so on.
        EXPECT_EQ (layout.stageBoxes[1].getY(), 58.0f + c.rowHeight + 5.0f);
        // The switch ends 5 units inside the row's right edge: for a list of 185 it spans 169 to
        // 196, and the row ends at 201.
        EXPECT_EQ (layout.powerBoxes[0], Box (c.listWidth - 16.0f, 63.0f, 27.0f, 14.0f));
        // Set even for the 218-unit list, and clear in the two-stage rack below, whose rows are 54
        // high.
        EXPECT_EQ (layout.narrowList, c.narrow);
    }

    // A design with room for more than 54 units a row keeps 54.
    auto tall = sevenStageRack();
    // Two stages share the height that seven had, far more than the row limit needs.
    tall.rows.resize (2);
    EXPECT_EQ (Page (processor.tree, tall).computeLayout().stageBoxes[0].getHeight(), 54.0f);
    EXPECT_FALSE (Page (processor.tree, tall).computeLayout().narrowList);

    Page page (processor.tree, sevenStageRack());
    EXPECT_EQ (page.scale(), 1.0f) << "0 pixels wide";
    page.setSize (1418, 714);
    EXPECT_EQ (page.scale(), 2.0f);
}

// The third width gives a scale that is not a whole number, where rounding shows.
TEST_F (FxRack, SpotsSitOnTheirElementsAtEveryScale)
{
    const struct
    {
        int width;
        float factor;
    } scales[] = { { 709, 1.0f }, { 1418, 2.0f }, { 886, 886.0f / 709.0f } };
    for (const auto& s : scales)
    {
        auto page = makePage (sevenStageRack(), s.width);
        const auto layout = page->computeLayout();
        // Rounds outwards, so a spot never cuts into its element. At 886 pixels the row at 16, 58,
        // 145, 22 scales to about 19.99 to 201.19 across and becomes x 19 with a width of 183.
        const auto expected = [&] (Box design) { return (design * s.factor).getSmallestIntegerContainer(); };
        SCOPED_TRACE (s.width);
        EXPECT_EQ (findSpot (*page, Page::power, -1)->getBounds(), expected ({ 280, 10, 55, 27 }));
        EXPECT_EQ (findSpot (*page, Page::power, 0)->getBounds(),
                   expected (layout.powerBoxes[0].expanded (3.0f)));
        // The row's spot ends at 161, clear of the switch's spot, which starts at 166 after being
        // widened by 3.
        EXPECT_EQ (findSpot (*page, Page::stageRow, 0)->getBounds(), expected ({ 16, 58, 145, 22 }))
            << "40 narrower beside its switch";
        EXPECT_EQ (findSpot (*page, Page::stageRow, 2)->getBounds(), expected ({ 16, 112, 185, 22 }));
        // The last stage (Room) is selected first: three chips, then its knob below them.
        EXPECT_EQ (findSpot (*page, Page::typeChip, 2)->getBounds(), expected ({ 231, 190, 448, 29 }));
        EXPECT_FALSE (findSpot (*page, Page::typeChip, 3)->isVisible()) << "four chips at most, three here";
        EXPECT_EQ (findSpot (*page, Page::knob, 0)->getBounds(),
                   expected (Box (52, 52).withCentre ({ 455, 267 })));
        EXPECT_FALSE (findSpot (*page, Page::knob, 1)->isVisible());
        // The largest stage, Comp, has two knobs, so knob spots 0 and 1 are kept for the selected
        // stage and the global knobs start at 2. Their indices therefore stay the same whichever
        // stage is selected.
        EXPECT_EQ (findSpot (*page, Page::knob, 2)->getBounds(),
                   expected (Box (48, 48).withCentre ({ 256, 304 })))
            << "global knobs follow the largest stage";
        EXPECT_EQ (layout.detailPanel, Box (217, 58, 476, 189)) << "kept above the global strip";
    }
}

TEST_F (FxRack, TheSelectedStageDecidesChipsAndKnobs)
{
    auto d = sevenStageRack();
    // Six names are cut to four, the number of chips a stage can show.
    d.rows[4].typeNames = [] { return juce::StringArray { "A", "B", "C", "D", "E", "F" }; };
    d.rows[6].typeNames = [] { return juce::StringArray { "Small", "Big" }; };
    d.initialStage = 4;
    auto page = makePage (d);
    const auto visibleChips = [&]
    {
        int n = 0;
        for (int j = 0; j < 4; ++j)
            n += findSpot (*page, Page::typeChip, j)->isVisible() ? 1 : 0;
        return n;
    };
    EXPECT_EQ (page->typeNames (4), (juce::StringArray { "A", "B", "C", "D" }));
    EXPECT_EQ (visibleChips(), 4);
    EXPECT_FALSE (findSpot (*page, Page::knob, 0)->isVisible()) << "Amp has no knobs";
    EXPECT_FALSE (findSpot (*page, Page::knob, 1)->isVisible());
    // Remembered to show later that selecting a stage with knobs doesn't move the global ones.
    const auto globalBounds = findSpot (*page, Page::knob, 2)->getBounds();
    EXPECT_TRUE (findSpot (*page, Page::knob, 3)->isVisible());

    page->selectStage (6);
    EXPECT_EQ (visibleChips(), 2);
    // The value is 2, beyond the two names given, so the name is taken from the parameter's own
    // choices.
    EXPECT_EQ (page->typeDisplayName (6), "Hall") << "a name the list lacks comes from the choice";
    EXPECT_TRUE (findSpot (*page, Page::knob, 0)->isVisible());
    EXPECT_EQ (findSpot (*page, Page::knob, 2)->getBounds(), globalBounds);

    // The stage parameter holds the selection when given, rounded and clamped to the stages.
    auto byParameter = sevenStageRack();
    byParameter.rows.resize (5);
    byParameter.stageParamId = "stage";
    auto held = makePage (byParameter);
    processor.set ("stage", 7.6f);
    // Five stages end at index 4, so 7.6 comes back as 4. The index is read from the parameter at
    // once, while lastStage waits for the poll.
    EXPECT_EQ (held->selectedStageIndex(), 4);
    pollAttachments();
    EXPECT_EQ (held->lastStage, 4) << "the poll relays the page out";
    held->selectStage (2);
    EXPECT_EQ (processor.value ("stage"), 2.0f);
    // With a stage parameter the summary tells which stage is held and not its values; in the
    // plain rack this same stage reads " 0".
    EXPECT_EQ (held->stageSummary (2), "Selected");
    EXPECT_EQ (held->stageSummary (1), "Select");
}

// Covers what a row says in each case: its own summary function, a type with the switch before it,
// a single knob's value with an optional prefix, or the switch alone.
TEST_F (FxRack, SummariesAndValueTexts)
{
    auto d = sevenStageRack();
    d.rows[3].summaryPrefix = "Gain";
    d.rows[5].summary = [] { return juce::String ("Custom"); };
    auto page = makePage (d);
    EXPECT_EQ (page->stageSummary (0), "On") << "a switch and two knobs";
    EXPECT_EQ (page->stageSummary (1), "Off");
    // The space that separates prefix and value stays when the prefix is empty, hence the two
    // spaces in the Chorus title below.
    EXPECT_EQ (page->stageSummary (2), " 0") << "one knob, no prefix: the value rounded";
    EXPECT_EQ (page->stageSummary (3), "Gain 0 dB");
    EXPECT_EQ (page->stageSummary (4), "On | Crunch");
    EXPECT_EQ (page->stageSummary (5), "Custom");
    EXPECT_EQ (page->stageSummary (6), "On | Hall");

    // Leaves the switch out only where a type remains to be shown, so no summary becomes empty.
    d.showPowerInSummary = false;
    auto quiet = makePage (d);
    EXPECT_EQ (quiet->stageSummary (4), "Crunch");
    EXPECT_EQ (quiet->stageSummary (0), "On") << "no type: the switch stays";
    // The title still says "on", because spotTitle reads the switch itself and doesn't depend on
    // the summary setting.
    EXPECT_EQ (quiet->spotTitle (*findSpot (*quiet, Page::stageRow, 6)), "Room stage, on, Hall, selected");
    EXPECT_EQ (quiet->spotTitle (*findSpot (*quiet, Page::stageRow, 2)), "Chorus stage,  0");
    EXPECT_EQ (quiet->spotTitle (*findSpot (*quiet, Page::stageRow, 0)), "Comp stage, on");
    EXPECT_EQ (quiet->spotTitle (*findSpot (*quiet, Page::stageRow, 4)), "Amp stage, on, Crunch");
}

TEST_F (FxRack, ClicksActOnTheRightElement)
{
    auto page = makePage (sevenStageRack(), 1418); // scale 2
    const auto clickAt = [&] (juce::Point<float> design) { gui::click (*page, design * 2.0f); };

    // The box spans 280 to 335 and its right edge is outside, so this click leaves the rack on and
    // the next, half a unit further left, turns it off.
    clickAt ({ 335.0f, 20.0f }); // the power box's right edge
    EXPECT_EQ (processor.value ("rack"), 1.0f);
    clickAt ({ 334.5f, 20.0f });
    EXPECT_EQ (processor.value ("rack"), 0.0f);

    const auto pill = page->computeLayout().powerBoxes[0];
    // The switch starts at 169 and takes clicks from 166, the same margin of 3 that its spot has.
    // At 164 the click belongs to the row and selects the stage.
    clickAt ({ pill.getX() - 3.0f, pill.getCentreY() });
    EXPECT_EQ (processor.value ("compOn"), 0.0f) << "3 units left still toggles";
    EXPECT_EQ (page->selectedStageIndex(), 6);
    clickAt ({ pill.getX() - 5.0f, pill.getCentreY() });
    EXPECT_EQ (processor.value ("compOn"), 0.0f);
    EXPECT_EQ (page->selectedStageIndex(), 0) << "5 units left selects";

    page->selectStage (4);
    // Read after the selection, because chip boxes exist only for the selected stage; Amp has
    // four, and the index of the chip becomes the value.
    const auto chip = page->computeLayout().chipBoxes[3];
    clickAt (chip.getCentre());
    EXPECT_EQ (processor.value ("ampModel"), 3.0f);
}

TEST_F (FxRack, KnobsAreHitBeforeWhatLiesUnderThem)
{
    auto d = sevenStageRack();
    int pressed = 0;
    juce::Rectangle<int> pressedArea;
    // The button overlaps the tone knob, centred at 256, 304, so a press at 256, 300 lies in both.
    d.headerButtons.push_back ({ "Over",
                                 { 230.5f, 290.2f, 59.2f, 27.0f },
                                 {},
                                 [&] (juce::Component&, juce::Rectangle<int> area)
                                 {
                                     ++pressed;
                                     pressedArea = area;
                                 } });
    auto page = makePage (d);
    gui::mouseDown (*page, { 256.0f, 300.0f });
    // The id of the parameter being dragged marks a drag in progress; it is empty at any other
    // time.
    EXPECT_EQ (page->dragId, "tone");
    EXPECT_EQ (pressed, 0);
    gui::mouseUp (*page, { 256.0f, 300.0f }, { 256.0f, 300.0f });
    // About 35 units from the knob's centre, outside its reach of 24 but still inside the button.
    gui::click (*page, { 289.0f, 316.0f });
    EXPECT_EQ (pressed, 1) << "beyond the knob the button takes it";
    // The box runs from 230.5 to 289.7 and from 290.2 to 317.2, which widens to 230 to 290 and 290
    // to 318.
    EXPECT_EQ (pressedArea, juce::Rectangle<int> (230, 290, 60, 28)) << "widened to whole pixels";
    EXPECT_TRUE (page->dragId.isEmpty());
}

TEST_F (FxRack, ADragIsOneGestureAndOneUndoStepAndClamps)
{
    auto d = sevenStageRack();
    d.initialStage = 2; // Chorus: one "mix" knob
    auto page = makePage (d, 1418);
    gui::ParameterGestures gestures (processor);
    // Layout boxes are in design units, so the centre is doubled to give the pixel to press.
    const auto centre = page->computeLayout().knobCentres[0] * 2.0f;

    gui::mouseDown (*page, centre);
    gui::mouseDrag (*page, centre, centre - juce::Point<float> (0.0f, 100.0f));
    gui::mouseDrag (*page, centre, centre - juce::Point<float> (0.0f, 200.0f));
    // The knob starts at its default of 0.3, and 100 units upwards add 0.5, so a full turn takes
    // 200 units.
    EXPECT_NEAR (processor.value ("mix"), 0.8f, 1.0e-5f) << "100 design units at scale 2";
    // 250 units would lead to 1.55; the value stops at the top of the range.
    gui::mouseDrag (*page, centre, centre - juce::Point<float> (0.0f, 500.0f));
    EXPECT_EQ (processor.value ("mix"), 1.0f);
    gui::mouseUp (*page, centre, centre - juce::Point<float> (0.0f, 500.0f));
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
    // The parameter tree takes over new values with a delay, and the undo step belongs to the
    // tree, so counting before the flush could find none.
    ASSERT_TRUE (treeFlushed (processor, "mix"));
    EXPECT_EQ (processor.undo.getUndoDescriptions().size(), 1);

    // A drag after a click elsewhere does nothing.
    gui::click (*page, { 5.0f, 5.0f });
    gui::mouseDrag (*page, centre, centre + juce::Point<float> (0.0f, 300.0f));
    EXPECT_EQ (processor.value ("mix"), 1.0f);

    // A page closed during a drag ends the host's gesture.
    gui::mouseDown (*page, centre);
    // Without the closing call the host would be left with a gesture that never ends.
    page.reset();
    EXPECT_EQ (gestures.begun.size(), 2u);
    EXPECT_EQ (gestures.ended.size(), 2u);
}

TEST_F (FxRack, AFocusedSpotShowsItsRingAndFocusFollowsTheSpots)
{
    auto page = makePage (sevenStageRack());
    EXPECT_EQ (page->getTitle(), "FX rack");
    EXPECT_FALSE (page->isOpaque());
    EXPECT_FALSE (page->getWantsKeyboardFocus());
    EXPECT_TRUE (page->isKeyboardFocusContainer());
    bool spotClicks = true, childClicks = true;
    findSpot (*page, Page::knob, 0)->getInterceptsMouseClicks (spotClicks, childClicks);
    EXPECT_FALSE (spotClicks) << "the page takes the mouse";
    // A component can take the keyboard focus only when it is showing in a window.
    page->addToDesktop (0);
    page->setVisible (true);
    auto& row = *findSpot (*page, Page::stageRow, 2);
    ASSERT_TRUE (gui::giveKeyboardFocus (row));
    const auto image = gui::paintInTheme (*page, 1);
    // The colour is looked up again below, so the theme used for painting has to be active here
    // too.
    const gui::ScopedTheme theme (1);
    // One pixel in lies on the 2-pixel ring, five pixels in lies inside it, which shows that an
    // outline was drawn and not a filled box.
    EXPECT_TRUE (
        gui::pixelMatches (image, row.getX() + 1, row.getBounds().getCentreY(), rackColours()[5], 40));
    EXPECT_FALSE (
        gui::pixelMatches (image, row.getX() + 5, row.getBounds().getCentreY(), rackColours()[5], 40));

    // Focus goes from a row to its own switch, then to the next row, and passes over spots that
    // are hidden.
    const auto traverser = page->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getNextComponent (&row), findSpot (*page, Page::stageRow, 3))
        << "Chorus has no switch";
    EXPECT_EQ (traverser->getNextComponent (findSpot (*page, Page::stageRow, 0)),
               findSpot (*page, Page::power, 0));
    EXPECT_EQ (traverser->getNextComponent (findSpot (*page, Page::typeChip, 2)),
               findSpot (*page, Page::knob, 0))
        << "the hidden fourth chip is passed over";
    page->removeFromDesktop();
}

TEST_F (FxRack, DoubleClickResetsOnlyAKnobAwayFromItsDefault)
{
    auto d = sevenStageRack();
    d.initialStage = 2;
    auto page = makePage (d);
    gui::ParameterGestures gestures (processor);
    const auto centre = page->computeLayout().knobCentres[0];
    // The knob already holds its default, so the host must not see even an empty gesture.
    gui::doubleClick (*page, centre);
    EXPECT_TRUE (gestures.begun.empty());

    processor.set ("mix", 0.9f);
    // The right edge of the knob's reach: a radius of 20 plus 6. The value returns to 0.3 in a
    // single gesture.
    gui::doubleClick (*page, centre + juce::Point<float> (26.0f, 0.0f)); // within radius + 6
    EXPECT_NEAR (processor.value ("mix"), 0.3f, 1.0e-6f);
    EXPECT_EQ (gestures.begun.size(), 1u);
    EXPECT_EQ (gestures.ended.size(), 1u);
}

TEST_F (FxRack, KeysOnSpots)
{
    auto page = makePage (sevenStageRack());
    // Spot 2 is the first global knob, present whichever stage is selected. Its parameter runs
    // from 0 to 100, so a step of 0.1 is 10.
    auto& tone = *findSpot (*page, Page::knob, 2);
    const struct
    {
        float from;
        int key;
        float to;
    } steps[] = {
        { 5.0f, juce::KeyPress::pageDownKey, 0.0f },  { 50.0f, juce::KeyPress::pageUpKey, 60.0f },
        { 50.0f, juce::KeyPress::upKey, 51.0f },      { 50.0f, juce::KeyPress::rightKey, 51.0f },
        { 50.0f, juce::KeyPress::leftKey, 49.0f },    { 50.0f, juce::KeyPress::downKey, 49.0f },
        { 99.5f, juce::KeyPress::pageUpKey, 100.0f }, { 80.0f, juce::KeyPress::homeKey, 50.0f },
    };
    for (const auto& s : steps)
    {
        processor.set ("tone", s.from);
        EXPECT_TRUE (tone.keyPressed (juce::KeyPress (s.key)));
        EXPECT_NEAR (processor.value ("tone"), s.to, 1.0e-3f) << s.key << " from " << s.from;
    }
    EXPECT_FALSE (tone.keyPressed (juce::KeyPress ('a')));

    auto& row = *findSpot (*page, Page::stageRow, 1);
    // Value keys belong to knobs; a row lets them go on to other handlers.
    EXPECT_FALSE (row.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_TRUE (gui::pressKey (row, juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (page->selectedStageIndex(), 1);
    EXPECT_TRUE (
        gui::pressKey (*findSpot (*page, Page::power, 1), juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (processor.value ("driveOn"), 1.0f);

    // Drive has one knob: the second stage-knob spot maps to nothing.
    auto& unused = *findSpot (*page, Page::knob, 1);
    EXPECT_FALSE (unused.isVisible());
    // Spot 1 would be compLevel if Comp were selected, so this value shows that the keys don't
    // reach another stage's knob. They are still consumed.
    processor.set ("compLevel", 20.0f);
    EXPECT_TRUE (unused.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_TRUE (unused.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_EQ (processor.value ("compLevel"), 20.0f);
}

TEST_F (FxRack, SelectorMenusTickTheValueAndIgnoreALateAnswer)
{
    auto d = sevenStageRack();
    d.globalSelectorId = "mode";
    d.globalSelectorLabel = "Output";
    auto page = makePage (d);
    processor.set ("mode", 2.0f);
    pollAttachments();
    EXPECT_EQ (page->spotTitle (*findSpot (*page, Page::selector, -1)), "Output, Wide");

    auto menu = page->selectorMenu ("mode");
    juce::StringArray items;
    // Item ids are the choice index plus one, because a popup menu answers 0 when it is dismissed.
    // Wide, at index 2, is item 3.
    for (juce::PopupMenu::MenuItemIterator it (menu.menu); it.next();)
        items.add (juce::String (it.getItem().itemID) + " " + it.getItem().text +
                   (it.getItem().isTicked ? " x" : ""));
    EXPECT_EQ (items, (juce::StringArray { "1 Mono", "2 Stereo", "3 Wide x" }));
    menu.answer (0);
    EXPECT_EQ (processor.value ("mode"), 2.0f) << "dismissed";
    menu.answer (1);
    EXPECT_EQ (processor.value ("mode"), 0.0f);

    // A menu can outlive its page, so its answer must check that the page still exists. Acting on
    // 3 would have changed the value from 0 to 2.
    auto late = page->selectorMenu ("mode");
    page.reset();
    late.answer (3);
    EXPECT_EQ (processor.value ("mode"), 0.0f);
}

TEST_F (FxRack, StackedRowsPlaceSwitchesSelectorsAndKnobs)
{
    auto d = sevenStageRack();
    // Stacked pages show every stage at once, so there is no selected-stage panel and knob indices
    // count through all rows.
    d.stacked = true;
    d.rowHeight = 60.0f;
    d.rows.resize (3);
    d.rows[1].selectorId = "mode";
    d.rows[1].selectorLabel = "Voice";
    d.globalKnobs.clear();
    auto page = makePage (d);
    const auto layout = page->computeLayout();
    EXPECT_EQ (layout.rackPowerBox, Box (280, 8, 55, 26));
    // The full 709 less 16 on either side, and 7 units less than the row height of 60.
    EXPECT_EQ (layout.stageBoxes[1], Box (16, 107, 677, 53));
    EXPECT_EQ (layout.powerBoxes[1], Box (30, 146, 54, 25));
    EXPECT_EQ (layout.selectorBoxes[1], Box (112, 144, 190, 26));
    EXPECT_TRUE (layout.selectorBoxes[0].isEmpty());
    // Two knobs on Comp and one each on Drive and Chorus, which makes Chorus mix spot 3.
    ASSERT_EQ (layout.knobCentres.size(), 4u);
    EXPECT_EQ (layout.knobCentres[1], juce::Point<float> (145 + 419, 93)) << "spread over the row";
    EXPECT_EQ (layout.knobCentres[2], juce::Point<float> (425, 156)) << "beside the selector";
    EXPECT_EQ (layout.knobRadii[2], 19.0f);
    EXPECT_EQ (page->spotTitle (*findSpot (*page, Page::selector, 1)), "Drive voice, Mono");
    EXPECT_EQ (page->spotTitle (*findSpot (*page, Page::knob, 3)), "Chorus mix, 0");

    EXPECT_EQ (page->selectedStageIndex(), 2);
    page->selectStage (0);
    EXPECT_EQ (page->selectedStageIndex(), 2) << "nothing to select when stacked";
    // Inside Drive's switch, which spans 30 to 84 across and 146 to 171 down; it starts off.
    gui::click (*page, { 40.0f, 150.0f });
    EXPECT_EQ (processor.value ("driveOn"), 1.0f);
}

TEST_F (FxRack, AccessibleRolesStatesAndValues)
{
    auto d = sevenStageRack();
    d.headerButtons.push_back ({ "Preset", { 400, 10, 120, 27 }, [] { return juce::String ("Warm"); }, {} });
    auto page = makePage (d);
    // One or more spots of most kinds, with negative indices for the rack's own elements and the
    // titles the fixture's defaults lead to.
    const struct
    {
        int kind, index;
        juce::AccessibilityRole role;
        const char* title;
    } spots[] = {
        { Page::power, -1, juce::AccessibilityRole::toggleButton, "Effects power, on" },
        { Page::headerButton, 0, juce::AccessibilityRole::button, "Preset, Warm" },
        { Page::stageRow, 6, juce::AccessibilityRole::button, "Room stage, on, Hall, selected" },
        { Page::power, 1, juce::AccessibilityRole::toggleButton, "Drive switch, off" },
        { Page::typeChip, 2, juce::AccessibilityRole::button, "Room type Hall, selected" },
        { Page::typeChip, 0, juce::AccessibilityRole::button, "Room type Booth" },
        { Page::knob, 0, juce::AccessibilityRole::slider, "Room mix, 25%" },
        { Page::knob, 3, juce::AccessibilityRole::slider, "Presence, 0%" },
    };
    for (const auto& s : spots)
    {
        auto* spot = findSpot (*page, s.kind, s.index);
        ASSERT_NE (spot, nullptr);
        // No accessibility bridge here: the handlers are made and driven directly.
        const auto handler = spot->createAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        EXPECT_EQ (handler->getRole(), s.role) << s.title;
        EXPECT_EQ (handler->getTitle(), s.title);
    }

    const auto handlerOf = [&] (int kind, int index)
    { return findSpot (*page, kind, index)->createAccessibilityHandler(); };
    const auto rack = handlerOf (Page::power, -1);
    EXPECT_TRUE (rack->getCurrentState().isCheckable());
    EXPECT_TRUE (rack->getCurrentState().isChecked());
    // An edit made through the page renews the titles at once, without the poll that a change from
    // the host has to wait for.
    rack->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (processor.value ("rack"), 0.0f);
    EXPECT_FALSE (rack->getCurrentState().isChecked());
    EXPECT_EQ (findSpot (*page, Page::power, -1)->getTitle(), "Effects power, off");

    const auto row = handlerOf (Page::stageRow, 0);
    EXPECT_TRUE (row->getCurrentState().isSelectable());
    EXPECT_FALSE (row->getCurrentState().isSelected());
    // Selecting Comp also changes what the knob spots stand for, so spot 0 now names its sustain
    // and no longer the Room mix.
    row->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (row->getCurrentState().isSelected());
    EXPECT_EQ (findSpot (*page, Page::knob, 0)->getTitle(), "Comp sustain, 40%");

    const auto level = handlerOf (Page::knob, 1);
    // Owned by the handler, which therefore has to stay alive for the rest of the test.
    auto* value = level->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_DOUBLE_EQ (value->getCurrentValue(), 0.5);
    EXPECT_EQ (value->getCurrentValueAsString(), "50%");
    // Values are normalised, so 0.25 is 25 on this parameter from 0 to 100, and 3.0 is held at the
    // top of the range.
    value->setValue (0.25);
    EXPECT_NEAR (processor.value ("compLevel"), 25.0f, 1.0e-4f);
    value->setValueAsString ("0.75");
    EXPECT_NEAR (processor.value ("compLevel"), 75.0f, 1.0e-4f);
    value->setValue (3.0);
    EXPECT_EQ (processor.value ("compLevel"), 100.0f);
    EXPECT_EQ (value->getRange().getMinimumValue(), 0.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 1.0);
    EXPECT_EQ (value->getRange().getInterval(), 0.01);
    // Only knobs offer a value; a stage row reports its selection through its state.
    EXPECT_EQ (row->getValueInterface(), nullptr);

    page->selectStage (5); // Cab: no knobs
    // The interface obtained for Comp's level stays in use, but its spot has no knob on Cab and
    // must report nothing, not the old value.
    EXPECT_EQ (value->getCurrentValue(), 0.0);
    EXPECT_EQ (value->getCurrentValueAsString(), "");
    EXPECT_EQ (findSpot (*page, Page::knob, 1)->getTitle(), "");
}

TEST_F (FxRack, TitlesFollowTheHost)
{
    auto page = makePage (sevenStageRack());
    // Both values are set as a host would, past the page, so nothing tells the spots yet.
    processor.set ("roomMix", 60.0f);
    processor.set ("room", 0.0f);
    EXPECT_EQ (findSpot (*page, Page::knob, 0)->getTitle(), "Room mix, 25%") << "until the poll";
    // Running the message loop lets the page's own poll fire, so this also shows that it runs
    // without being called by hand.
    ASSERT_TRUE (gui::runMessagesUntil (
        [&] { return findSpot (*page, Page::knob, 0)->getTitle() == "Room mix, 60%"; }));
    EXPECT_EQ (findSpot (*page, Page::stageRow, 6)->getTitle(), "Room stage, on, Booth, selected");
}
} // namespace
} // namespace corvane::plugin::testing
