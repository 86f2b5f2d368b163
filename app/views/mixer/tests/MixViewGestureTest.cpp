/*
 * Plays synthetic mouse and key input into the mixer view and checks what reaches the document,
 * the undo history, the automation hooks and the status line. Pointer positions come from the
 * strip records that the view lays out, so a test sizes the view and adds its strips before it
 * reads them. Volume, pan and send results are read back from the strip's own tree. Menus are
 * answered by calling the result handler of the last menu the view opened. Meter levels and
 * automated values are fed in through the engine, a lane or a hook, and then asked of the view.
 */
#include "app/views/mixer/tests/MixViewFixture.h"

namespace mirelo::testing
{
namespace
{
using corvane::testing::click;
using corvane::testing::undoTransactionNames;

struct MixViewGestures : public MixViewFixture
{
    // The y is a plain view coordinate and is not clamped, so a case can aim beyond either end of
    // the fader.
    juce::Point<float> faderAt (const juce::String& id, int y)
    {
        return { (float) record (id).fader.getCentreX(), (float) y };
    }
    // The whole distance arrives in a single move between press and release; a test that needs
    // several moves has to send them itself.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        corvane::testing::mouseDown (view, from);
        corvane::testing::mouseDrag (view, from, to);
        corvane::testing::mouseUp (view, from, to);
    }
};

TEST_F (MixViewGestures, TheFaderRunsFromPlusSixAtTheTopToMinusSixtyAtTheBottom)
{
    view.setSize (900, 802); // a travel of 193 px, one per step of the scale
    const auto fader = record ("mix-master").fader;
    // The thumb's centre stops 13 px short of both fader ends, which takes 26 px off the height: a
    // 219 px fader leaves 193 px.
    const int travel = fader.getHeight() - 26;
    ASSERT_EQ (travel, 193);
    struct Case
    {
        int y;
        double db;
    };
    // The y values are thumb centres. 25 px below the top stop is 0 dB and 79 px below it is -12
    // dB, so the scale is not linear in decibels: the first 25 px cover 6 dB, the next 54 px cover
    // 12 dB. The last case ends above the fader and has to hold at +6.
    const Case cases[] = {
        { fader.getY() + 13, 6.0 },        { fader.getBottom() - 13, -60.0 }, { fader.getY() + 13 + 25, 0.0 },
        { fader.getY() + 13 + 79, -12.0 }, { fader.getY() - 40, 6.0 }, // past the travel
    };
    // The gain left by one case carries into the next, yet the press is at the fader's centre each
    // time. The expected value therefore depends on where the pointer ends, not on how far it
    // moved from the old gain.
    for (const auto& c : cases)
    {
        // Starts on the fader, ends where the case says.
        drag (faderAt ("mix-master", fader.getCentreY()), faderAt ("mix-master", c.y));
        EXPECT_NEAR ((double) strip ("mix-master")[ids::gain], c.db, 0.051) << c.y;
    }
}

TEST_F (MixViewGestures, ADragIsOneVolumeTransaction)
{
    // Building the fixture may already have left transactions, so the history is emptied to leave
    // just the drag's own.
    doc().getUndoManager().clearUndoHistory();
    const auto fader = record ("mix-master").fader;
    const auto from = faderAt ("mix-master", fader.getCentreY());
    corvane::testing::mouseDown (view, from);
    // Ten separate moves, from 1 to 28 px up, all have to end up in the one transaction that the
    // press opened.
    for (int dy = 1; dy < 30; dy += 3)
        corvane::testing::mouseDrag (view, from, from.translated (0, (float) -dy));
    corvane::testing::mouseUp (view, from, from.translated (0, -30));
    EXPECT_EQ (undoTransactionNames (doc().getUndoManager()), juce::StringArray ("Set track volume"));
}

TEST_F (MixViewGestures, TouchWritingSendsValuesOnlyThroughTheHooks)
{
    juce::StringArray calls;
    // The return value decides the gesture: with 1 the values go to the hooks, with 2, further
    // down, the drag is refused.
    view.beginAutomationGesture = [&calls] (juce::String target, juce::String label, double)
    {
        calls.add ("begin " + target + " " + label);
        return 1;
    };
    view.automationGestureValue = [&calls] (juce::String, double value)
    { calls.add ("value " + juce::String (value, 1)); };
    view.endAutomationGesture = [&calls] (juce::String, double) { calls.add ("end"); };
    const auto fader = record ("mix-master").fader;
    drag (faderAt ("mix-master", fader.getCentreY()), faderAt ("mix-master", fader.getY() + 13));
    // While the hooks take the gesture the strip's stored gain must stay unwritten; otherwise the
    // drag would change both the lane and the static volume.
    EXPECT_FALSE (strip ("mix-master").hasProperty (ids::gain));
    // A begin, at least one value and an end. The number of values in between is left open, so the
    // checks below count from the back of the list.
    ASSERT_GE (calls.size(), 3);
    EXPECT_EQ (calls[0], "begin mixer/mix-master/gain Volume");
    EXPECT_EQ (calls[calls.size() - 2], "value 6.0");
    EXPECT_EQ (calls[calls.size() - 1], "end");

    // A refused gesture changes nothing at all.
    calls.clear();
    // The value and end hooks from above are still installed and would still record, so an empty
    // list shows that a refused gesture reaches neither of them.
    view.beginAutomationGesture = [] (juce::String, juce::String, double) { return 2; };
    drag (faderAt ("mix-master", fader.getCentreY()), faderAt ("mix-master", fader.getY()));
    EXPECT_FALSE (strip ("mix-master").hasProperty (ids::gain));
    EXPECT_TRUE (calls.isEmpty());
}

TEST_F (MixViewGestures, SendKnobsAddSendsAndDragAcrossTheirRange)
{
    addStrip ("t1", "track");
    addStrip ("b1", "bus");
    select ("t1");
    const auto knob = record ("t1").sendKnobA.getCentre().toFloat();

    // A click alone creates the send at -60 dB.
    click (view, knob);
    auto send = MixView::findSend (strip ("t1"), "b1");
    ASSERT_TRUE (send.isValid());
    EXPECT_DOUBLE_EQ ((double) send[ids::gainDb], -60.0);

    // Each drag starts from where the last one left the send: 120 px span the whole 66 dB.
    struct Case
    {
        float dy;
        double db;
    };
    // At 0.55 dB per pixel, 120 px up takes -60 to +6, and 200 px more is held at +6. Then 60 px
    // down is 33 dB, giving -27, and 120 px down would give -93 but is held at -60. The order of
    // the cases matters.
    const Case cases[] = { { -120.0f, 6.0 }, { -200.0f, 6.0 }, { 60.0f, -27.0 }, { 120.0f, -60.0 } };
    for (const auto& c : cases)
    {
        drag (knob, knob.translated (0, c.dy));
        EXPECT_DOUBLE_EQ ((double) MixView::findSend (strip ("t1"), "b1")[ids::gainDb], c.db) << c.dy;
    }

    // The sends menu adds at -6 dB.
    addStrip ("b2", "bus");
    select ("t1");
    view.showSendsMenu (strip ("t1"));
    ASSERT_TRUE (view.lastMenu.has_value());
    // Result 300 yields the send to b2, the bus that t1 does not send to yet; the b1 send made
    // above stays out of it.
    view.lastMenu->onResult (300);
    send = MixView::findSend (strip ("t1"), "b2");
    ASSERT_TRUE (send.isValid());
    EXPECT_DOUBLE_EQ ((double) send[ids::gainDb], -6.0);
}

TEST_F (MixViewGestures, APanDragOfFortyPixelsUpGivesHalfRight)
{
    const auto pan = record ("mix-master").panArea.getCentre().toFloat();
    drag (pan, pan.translated (0, -40));
    EXPECT_DOUBLE_EQ ((double) strip ("mix-master")[ids::pan], 0.5);
}

TEST_F (MixViewGestures, AddBusAndRoutingReportTheirResults)
{
    click (view, view.getAddBusButton().getCentre().toFloat());
    EXPECT_EQ (statusLines.joinIntoString ("|"), "Added Bus 1.");
    // The new bus becomes the selected strip and is the child right after the master in MIXER.
    ASSERT_EQ (view.getSelectedStripId(), strip ("mix-master").getSibling (1)[ids::id].toString());
    // Kept now because the second click moves the selection on to Bus 2.
    const auto busId = view.getSelectedStripId();

    click (view, view.getAddBusButton().getCentre().toFloat());
    const auto otherId = view.getSelectedStripId();
    // Bus 1 -> Bus 2, then Bus 2 -> Bus 1 would close a cycle.
    juce::String error;
    ASSERT_TRUE (doc().routeStrip (strip (busId), otherId, error)) << error;
    statusLines.clear();
    view.showOutputMenu (strip (otherId));
    ASSERT_TRUE (view.lastMenu.has_value());
    juce::StringArray ids;
    // Rebuilds the order of the output menu: document order, without the strip itself, buses and
    // master alone. For Bus 2 that is master, Bus 1. Item ids count from 1, so Bus 1 is found at
    // index 1 and chosen with result 2.
    for (const auto& child : mixer())
        if (child != strip (otherId) &&
            (child[ids::role].toString() == "bus" || child[ids::role].toString() == "master"))
            ids.add (child[ids::id].toString());
    view.lastMenu->onResult (ids.indexOf (busId) + 1);
    ASSERT_EQ (statusLines.size(), 1);
    EXPECT_TRUE (statusLines[0].startsWith ("Output unchanged: ")) << statusLines[0];
}

TEST_F (MixViewGestures, MetersShowTheFallingLevelOrTheNewPeak)
{
    addStrip ("t1", "track");
    const int slot = record ("t1").meterSlot;
    const size_t index = 0; // tracks come first
    engine.meters.raise (slot, 0.5f);
    view.updateMeters();
    EXPECT_FLOAT_EQ (view.getMeterLevels()[index], 0.5f);
    engine.meters.raise (slot, 0.2f);
    view.updateMeters();
    // The shown level falls to 0.85 of the previous 0.5, which is 0.425 and still above the new
    // 0.2. The 0.9 that follows is higher than the fallen level and is shown at once.
    EXPECT_FLOAT_EQ (view.getMeterLevels()[index], 0.425f);
    engine.meters.raise (slot, 0.9f);
    view.updateMeters();
    EXPECT_FLOAT_EQ (view.getMeterLevels()[index], 0.9f);
}

TEST_F (MixViewGestures, AStripBeyondTheSixtyFourMeterSlotsStaysEmpty)
{
    // Strips are made directly rather than through addStrip, which would refresh the view 64
    // times; one refresh after the loop is enough.
    for (int i = 0; i < 64; ++i)
        doc().makeMixerStrip ("t" + juce::String (i), "T" + juce::String (i), "track", "mix-master");
    view.refresh();
    // The master came first in MIXER; the 64th track sits in slot 64.
    const auto& last = record ("t63");
    ASSERT_EQ (last.meterSlot, 64);
    for (int cell = 0; cell < 64; ++cell)
        engine.meters.raise (cell, 1.0f);
    view.updateMeters();
    const auto& strips = view.getStrips();
    // Slots 0 to 63 were raised to full, so the master and the first 63 tracks read 1.0. The strip
    // in slot 64 has no cell and must read 0.0 rather than another strip's level.
    for (size_t i = 0; i < strips.size(); ++i)
        EXPECT_FLOAT_EQ (view.getMeterLevels()[i], strips[i].meterSlot < 64 ? 1.0f : 0.0f) << strips[i].id;
}

TEST_F (MixViewGestures, F2RenamesTheSelectedStripThroughTheSharedEditor)
{
    juce::Rectangle<int> placed;
    juce::String shown;
    std::function<void (const juce::String&)> commit;
    // Stands in for the shared editor: it keeps the apply callback so the test can commit later,
    // as an editor does once the user has finished typing.
    view.beginNameEditing = [&] (juce::Rectangle<int> bounds, const juce::String& text, auto apply)
    {
        placed = bounds;
        shown = text;
        commit = std::move (apply);
    };
    // No strip was clicked, so the key acts on the master, which a fresh view selects by itself.
    EXPECT_TRUE (corvane::testing::pressKey (view, juce::KeyPress (juce::KeyPress::F2Key)));
    EXPECT_EQ (shown, "Master");
    EXPECT_EQ (placed.getY(), record ("mix-master").nameBox.getY() + 3);
    commit ("Main Out");
    EXPECT_EQ (strip ("mix-master")[ids::name].toString(), "Main Out");
    // A key the view does not use has to come back unhandled so that others can take it.
    EXPECT_FALSE (corvane::testing::pressKey (view, juce::KeyPress ('a')));
}
} // namespace
} // namespace mirelo::testing

namespace mirelo::testing
{
namespace
{
using MixViewShownValues = MixViewFixture;

TEST_F (MixViewShownValues, AnEnabledLaneDecidesTheShownValueAtThePlayhead)
{
    auto track = addStrip ("t1", "track");
    track.setProperty (ids::gain, -3.0, nullptr);
    auto automation = doc().getTree().getOrCreateChildWithName (ids::AUTOMATION, nullptr);
    juce::ValueTree lane (ids::LANE);
    lane.setProperty (ids::target, "mixer/t1/gain", nullptr);
    // At tick 960, halfway between -12 dB at tick 0 and 0 dB at tick 1920, the lane gives -6. The
    // later point is added first, so the lookup cannot rely on child order.
    for (const auto& [tick, value] : { std::pair<int, double> { 1920, 0.0 }, { 0, -12.0 } }) // out of order
    {
        juce::ValueTree point (ids::POINT);
        point.setProperty (ids::tick, tick, nullptr);
        point.setProperty (ids::value, value, nullptr);
        lane.appendChild (point, nullptr);
    }
    automation.appendChild (lane, nullptr);
    engine.playheadSample = 24000; // half a second at 120 bpm: tick 960

    struct Case
    {
        const char* what;
        std::function<void()> set;
        double shown;
    };
    // The cases build on one another: the lane stays disabled when the live value is added, so 2.5
    // wins over the stored gain of -3.
    const Case cases[] = {
        { "lane", [] {}, -6.0 },
        { "disabled lane", [&lane] { lane.setProperty (ids::enabled, false, nullptr); }, -3.0 },
        { "live value",
          [this] { view.liveAutomationValue = [] (juce::String) { return std::optional<double> (2.5); }; },
          2.5 },
    };
    for (const auto& c : cases)
    {
        c.set();
        EXPECT_DOUBLE_EQ (view.displayedMixValue (track, "gain", -3.0), c.shown) << c.what;
    }
    EXPECT_EQ (MixView::automationTargetFor (strip ("mix-master"), "pan"), "mixer/mix-master/pan");
    // A lane is not a mixer strip, so it has no target name.
    EXPECT_EQ (MixView::automationTargetFor (lane, "pan"), "");
}
} // namespace
} // namespace mirelo::testing
