/*
 * Drives an AutomationTouchController against a real ProjectDocument and checks what a held
 * control leaves behind. A gesture opens with beginTouch, takes samples through recordTouchValue,
 * may write a pass with flushTouchPass when a loop wraps, and closes with finishTouch,
 * finishActiveTouch or cancel. The effects are read from the lane points in the document, the live
 * value and overlay, and the undo history. Positions are in ticks and sample times in
 * milliseconds; the last argument of the finish calls is ticks per millisecond and links the two.
 */
#include "app/project/automation/AutomationTouch.h"
#include "app/project/automation/AutomationLanePoints.h"
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using Points = std::vector<automation_curve::Point>;

const juce::String gainPath = "mixer/mix-master/gain";
const juce::String panPath = "mixer/mix-master/pan";

// GoogleTest builds a new fixture for each test, so no lane, touch or undo step carries over. The
// document must stay declared before the controller, which is constructed from it.
struct TouchFixture : ::testing::Test
{
    ProjectDocument doc { "Untitled" };
    AutomationTouchController touch { doc };

    // Searches the document tree itself, so the result does not depend on the controller. Gives an
    // invalid ValueTree when no lane has this target; check isValid before use.
    juce::ValueTree lane (const juce::String& path)
    {
        for (auto l : doc.getTree().getChildWithName (ids::AUTOMATION))
            if (l[ids::target].toString() == path)
                return l;
        return {};
    }

    // The points must not be empty, since the first one supplies the initial value. The returned
    // ValueTree is a handle to shared data, so tests can read later writes through it.
    juce::ValueTree makeLane (const juce::String& path, const Points& points)
    {
        auto l = doc.addAutomationLane (path, "Lane", points.front().value, "Add lane");
        EXPECT_TRUE (l.isValid());
        EXPECT_TRUE (doc.replaceLanePoints (l, points, "Set points"));
        // Drops the setup steps from the history, so that an undo in a test reverts the touch and
        // not the creation of the lane.
        doc.getUndoManager().clearUndoHistory();
        return l;
    }
};

TEST_F (TouchFixture, GrabbingWithoutALaneCreatesItAndOneUndoRemovesEverything)
{
    const auto start = touch.beginTouch (panPath, "Pan", 0.25, 0, 1000.0);
    EXPECT_EQ (start.status, TouchStartResult::started);
    EXPECT_TRUE (start.laneCreated);
    auto created = lane (panPath);
    ASSERT_TRUE (created.isValid());
    EXPECT_EQ (readLanePoints (created), (Points { { 0, 0.25 } }));
    EXPECT_EQ (touch.activeTarget(), panPath);

    touch.recordTouchValue (panPath, 0.5, 960, 1100.0);
    const auto result = touch.finishTouch (panPath, 0.75, 1920, 1.92);
    EXPECT_TRUE (result.written);
    EXPECT_TRUE (result.pending);
    EXPECT_FALSE (touch.activeTarget().has_value());

    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Touch automation");
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_FALSE (lane (panPath).isValid());
    // With nothing left to undo, creating the lane and writing its points must have been a single
    // transaction.
    EXPECT_FALSE (doc.getUndoManager().canUndo());
}

TEST_F (TouchFixture, StartRefusals)
{
    ASSERT_EQ (touch.beginTouch (gainPath, "Gain", 0.0, 0, 0.0).status, TouchStartResult::started);
    const auto historyBefore = doc.getUndoManager().getNumActionsInCurrentTransaction();

    EXPECT_EQ (touch.beginTouch (panPath, "Pan", 0.0, 0, 0.0).status, TouchStartResult::otherTarget);
    const auto again = touch.beginTouch (gainPath, "Gain", -3.0, 500, 10.0);
    EXPECT_EQ (again.status, TouchStartResult::started);
    EXPECT_FALSE (again.laneCreated);
    EXPECT_EQ (touch.liveValueFor (gainPath), 0.0); // the second grab changed nothing
    EXPECT_EQ (doc.getUndoManager().getNumActionsInCurrentTransaction(), historyBefore);
    // Frees the held gain target. Otherwise the starts below would be refused with otherTarget
    // before showing their own reason.
    touch.cancel (false);

    auto disabled = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_TRUE (doc.setLaneEnabled (disabled, false));
    EXPECT_EQ (touch.beginTouch (panPath, "Pan", 0.0, 0, 0.0).status, TouchStartResult::laneDisabled);

    // Each row has one fault: an unknown keyword, a negative tick, a NaN value or an infinite
    // time. The other arguments are valid, so the refusal can be put down to that one.
    const std::tuple<juce::String, double, juce::int64, double> cannot[] = {
        { "mixer/mix-master/volume", 0.0, 0, 0.0 },
        { "mixer/mix-master/insert/0/param/1", 0.5, -1, 0.0 },
        { "mixer/mix-master/insert/0/param/1", std::nan (""), 0, 0.0 },
        { "mixer/mix-master/insert/0/param/1", 0.5, 0, std::numeric_limits<double>::infinity() },
    };
    for (auto& [path, value, tick, now] : cannot)
        EXPECT_EQ (touch.beginTouch (path, "P", value, tick, now).status, TouchStartResult::cannotStart)
            << path;
    EXPECT_FALSE (touch.activeTarget().has_value());
}

// Covers the three ways a value enters a gesture: the start turns 9.0 into 6.0, a sample turns
// -90.0 into -60.0, and the release value of 9.0 must not put a point above 6.0 in the lane.
TEST_F (TouchFixture, GainIsClampedToTheTouchRange)
{
    const auto start = touch.beginTouch (gainPath, "Gain", 9.0, 0, 0.0);
    EXPECT_TRUE (start.laneCreated);
    EXPECT_EQ (readLanePoints (lane (gainPath)).front().value, 6.0);
    EXPECT_EQ (touch.overlayFor (gainPath.toStdString())->getValue(), 6.0);

    touch.recordTouchValue (gainPath, -90.0, 100, 50.0);
    EXPECT_EQ (touch.liveValueFor (gainPath), -60.0);
    touch.finishTouch (gainPath, 9.0, 960, 1.92);
    for (auto& p : readLanePoints (lane (gainPath)))
        EXPECT_LE (p.value, 6.0);
}

TEST_F (TouchFixture, TheLaneGetsOneSamplePerTwentyMilliseconds)
{
    auto l = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.0, 0, 0.0).status, TouchStartResult::started);
    auto overlay = touch.overlayFor (panPath.toStdString());

    // A zig-zag every 5 ms: the overlay follows each value, the lane only every fourth.
    const double values[] = { 1.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0, -1.0 };
    for (int i = 0; i < 8; ++i)
    {
        // True means that the value was accepted for the overlay, not that the lane will get a
        // point for it: the calls at 5, 10 and 15 ms return true as well.
        EXPECT_TRUE (touch.recordTouchValue (panPath, values[i], 10 * (i + 1), 5.0 * (i + 1)));
        EXPECT_EQ (overlay->getValue(), values[i]);
    }
    EXPECT_FALSE (touch.recordTouchValue (panPath, 0.0, -1, 100.0)); // before the pass start
    EXPECT_FALSE (touch.recordTouchValue (gainPath, 0.0, 100, 100.0));

    touch.finishTouch (panPath, -1.0, 80, 1.92);
    // Recorded: (0,0) start, (40,-1) at 20 ms, (80,-1) at 40 ms, then the end value at 80.
    const auto written = readLanePoints (l);
    for (auto& p : written)
        EXPECT_TRUE (p.tick == 0 || p.tick == 40 || p.tick >= 80) << p.tick;
}

TEST_F (TouchFixture, LeadInAndReturnPointsKeepTheOldCurve)
{
    // Old curve: 0 at tick 0 rising to 1 at tick 20000.
    auto l = makeLane (panPath, { { 0, 0.0 }, { 20000, 1.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", -1.0, 1920, 0.0).status, TouchStartResult::started);
    touch.finishTouch (panPath, -1.0, 10000, 1.92);

    const auto points = readLanePoints (l);
    ASSERT_GE (points.size(), 4u);
    EXPECT_EQ (points[0].tick, 0);
    // The lead-in sits one tick before the touch and holds the old curve's value there, 1919 /
    // 20000 = 0.09595. Without it the line would slope from tick 0 straight to the touched value
    // and change the part before the grab.
    EXPECT_EQ (points[1].tick, 1919);
    EXPECT_DOUBLE_EQ (points[1].value, 1919.0 / 20000.0);
    // 200 ms at 1.92 ticks per ms: 384 ticks after the release.
    auto returnPoint = std::find_if (points.begin(), points.end(), [] (auto& p) { return p.tick == 10384; });
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE (returnPoint, points.end());
    EXPECT_DOUBLE_EQ (returnPoint->value, 10384.0 / 20000.0);
    EXPECT_EQ (points.back().tick, 20000);
}

TEST_F (TouchFixture, ReturnPointSnapsToAnOldPointInsideTheGlide)
{
    auto l = makeLane (panPath, { { 0, 0.0 }, { 10100, 0.5 }, { 10200, 0.9 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", -1.0, 0, 0.0).status, TouchStartResult::started);
    // The glide would normally end at 10000 + 384 = 10384, but the old point at 10100 comes first,
    // so the return ends there and the old curve carries on unchanged.
    touch.finishTouch (panPath, -1.0, 10000, 1.92);

    const auto points = readLanePoints (l);
    // No lead-in at tick 0; the return lands on the first old point between 10001 and 10383.
    EXPECT_EQ (points.front(), (automation_curve::Point { 0, -1.0 }));
    EXPECT_NE (std::find (points.begin(), points.end(), automation_curve::Point { 10100, 0.5 }),
               points.end());
    EXPECT_NE (std::find (points.begin(), points.end(), automation_curve::Point { 10200, 0.9 }),
               points.end());
    for (auto& p : points)
        EXPECT_FALSE (p.tick > 10100 && p.tick < 10200);
}

TEST_F (TouchFixture, LoopWrapWritesThePassAndRecordsOnFromTheLoopStart)
{
    auto l = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.5, 3840, 0.0).status, TouchStartResult::started);
    touch.recordTouchValue (panPath, 0.5, 5000, 100.0);

    // The pass began at tick 3840, so an end at 3000 is refused, and so is a negative start for
    // the next pass. Neither refusal ends the gesture, as the valid flush below shows.
    EXPECT_FALSE (touch.flushTouchPass (panPath, 0.5, 3000, 0, 200.0).written); // end before start
    EXPECT_FALSE (touch.flushTouchPass (panPath, 0.5, 7680, -1, 200.0).written);
    const auto wrap = touch.flushTouchPass (panPath, 0.5, 7680, 0, 200.0);
    EXPECT_TRUE (wrap.written);
    EXPECT_TRUE (wrap.pending);
    auto points = readLanePoints (l);
    EXPECT_NE (std::find (points.begin(), points.end(), automation_curve::Point { 3839, 0.0 }), points.end());
    // The pass ends exactly at the wrap tick: unlike a release, a flush adds no return point after
    // it.
    EXPECT_EQ (points.back(), (automation_curve::Point { 7680, 0.5 }));

    // The next pass starts at 0: no lead-in point, and it writes from tick 0.
    touch.recordTouchValue (panPath, -0.5, 960, 300.0);
    const auto done = touch.finishTouch (panPath, -0.5, 1920, 1.92);
    EXPECT_TRUE (done.written);
    points = readLanePoints (l);
    // The value given to the flush also opens the next pass, so tick 0 holds 0.5 although the
    // first sample after the wrap is -0.5 at tick 960.
    EXPECT_EQ (points.front(), (automation_curve::Point { 0, 0.5 }));
    EXPECT_EQ (points.back(), (automation_curve::Point { 7680, 0.5 }));

    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Touch automation");
    // One undo takes back both passes, so the flush must not have started a transaction of its
    // own.
    doc.getUndoManager().undo();
    EXPECT_EQ (readLanePoints (l), (Points { { 0, 0.0 } }));
}

TEST_F (TouchFixture, SamplesAfterTheReleaseTickDoNotLoseTheGesture)
{
    // The playhead was moved back while the control was held: the release comes at an earlier
    // tick than the last sample.
    auto l = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.5, 0, 0.0).status, TouchStartResult::started);
    touch.recordTouchValue (panPath, 0.6, 5000, 100.0);
    touch.recordTouchValue (panPath, 0.7, 500, 200.0);
    const auto result = touch.finishTouch (panPath, 0.8, 1000, 1.92);
    EXPECT_TRUE (result.written);

    const auto points = readLanePoints (l);
    EXPECT_NE (std::find (points.begin(), points.end(), automation_curve::Point { 1000, 0.8 }), points.end());
    // The last point is the return at 1000 + 384 = 1384 with the old value 0.0, so the sample
    // taken at tick 5000 left no point behind.
    EXPECT_EQ (points.back(), (automation_curve::Point { 1384, 0.0 }));
}

// A finished overlay stays active until it has been stamped with a version and dropPending is
// called with that version or a later one. Here the stamp is 7, so 6 keeps the overlay and 7
// releases it.
TEST_F (TouchFixture, PendingOverlaysWaitForTheAcknowledgedSnapshot)
{
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.3, 0, 0.0).status, TouchStartResult::started);
    auto overlay = touch.overlayFor (panPath.toStdString());
    EXPECT_TRUE (overlay->isActive());
    ASSERT_TRUE (touch.finishTouch (panPath, 0.3, 960, 1.92).pending);

    touch.dropPending (100); // not stamped yet: nothing goes
    EXPECT_TRUE (overlay->isActive());
    touch.stampPending (0); // version 0 stamps nothing
    touch.dropPending (100);
    EXPECT_TRUE (overlay->isActive());

    touch.stampPending (7);
    // If 9 replaced the earlier stamp, dropPending (7) below would leave the overlay active.
    touch.stampPending (9); // already stamped: keeps 7
    touch.dropPending (6);
    EXPECT_TRUE (overlay->isActive());
    touch.dropPending (7);
    EXPECT_FALSE (overlay->isActive());

    // Overlays outlive their touch until the project is replaced.
    EXPECT_EQ (touch.overlayFor (panPath.toStdString()), overlay);
    touch.cancel (true);
    EXPECT_NE (touch.overlayFor (panPath.toStdString()), overlay);
}

// The refused calls have an end before the start tick, a tempo factor of zero and a NaN value.
// Each leaves the touch held, so the caller can still finish it.
TEST_F (TouchFixture, FinishRefusalsKeepTheTouchAndFinishActiveTouchRaisesTheTick)
{
    auto l = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.4, 1920, 0.0).status, TouchStartResult::started);

    EXPECT_FALSE (touch.finishTouch (panPath, 0.4, 1000, 1.92).written);
    EXPECT_FALSE (touch.finishTouch (panPath, 0.4, 3000, 0.0).pending);
    EXPECT_FALSE (touch.finishTouch (panPath, std::nan (""), 3000, 1.92).pending);
    EXPECT_TRUE (touch.isTouchingTarget (panPath));

    // Tick 1000 lies before the start at 1920, so the end is raised to 1920 instead of being
    // refused. No value is passed in; the point written there has the held value, 0.4.
    const auto result = touch.finishActiveTouch (1000, 1.92);
    EXPECT_TRUE (result.written);
    EXPECT_FALSE (touch.isTouchingTarget (panPath));
    const auto points = readLanePoints (l);
    EXPECT_NE (std::find (points.begin(), points.end(), automation_curve::Point { 1920, 0.4 }), points.end());
    // With no touch held, the call simply reports that nothing was written.
    EXPECT_FALSE (touch.finishActiveTouch (0, 1.92).written);
}

TEST_F (TouchFixture, CancelWritesNothingAndReleasesOverlays)
{
    auto l = makeLane (panPath, { { 0, 0.0 } });
    ASSERT_EQ (touch.beginTouch (panPath, "Pan", 0.9, 0, 0.0).status, TouchStartResult::started);
    auto overlay = touch.overlayFor (panPath.toStdString());
    touch.recordTouchValue (panPath, 0.8, 500, 50.0);
    touch.cancel (false);

    EXPECT_FALSE (overlay->isActive());
    EXPECT_FALSE (touch.liveValueFor (panPath).has_value());
    EXPECT_EQ (readLanePoints (l), (Points { { 0, 0.0 } }));
    // After cancel (false) the same overlay object is still handed out, only inactive. In the
    // pending overlay test, cancel (true) leads to a different one.
    EXPECT_EQ (touch.overlayFor (panPath.toStdString()), overlay);
}
} // namespace
} // namespace mirelo
