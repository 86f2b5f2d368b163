/*
 * Checks the automation lane edits of a project document through the resulting tree and undo
 * history. The fixture builds a lane and clears the history, so a test sees just the undo steps it
 * causes. The first tests cover what successful edits do: merging, range replacement, editing and
 * deleting by point index, switching lanes and removing the lanes of a strip or channel. A
 * parameterized test then runs a table of edits that must be refused and checks that each leaves
 * the tree, the history and the running transaction as they were.
 */
#include "app/project/automation/AutomationLanePoints.h"
#include "app/project/document/ProjectDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace mirelo
{
namespace
{
using automation_curve::Point;
using Points = std::vector<Point>;

const juce::String gainPath = "mixer/mix-master/gain";

// Each test gets a fresh document, so lanes and undo steps do not carry over.
class AutomationLaneEditsTest : public ::testing::Test
{
protected:
    juce::ValueTree automation() { return doc.getTree().getChildWithName (ids::AUTOMATION); }

    /** A gain lane with the given points, made outside the undo history. */
    juce::ValueTree makeLane (const Points& points, const juce::String& path = gainPath)
    {
        // The new lane starts with one point at tick 0 holding the first given value. The merge
        // below keeps that point unless the list has its own at tick 0, so lists should start
        // there.
        auto lane = doc.addAutomationLane (path, {}, points.front().value, "Add automation lane");
        EXPECT_TRUE (lane.isValid());
        EXPECT_TRUE (doc.replaceLanePoints (lane, points, "Add automation points"));
        // Drops the two setup steps, so that undoNames() starts out empty.
        doc.getUndoManager().clearUndoHistory();
        return lane;
    }

    // Newest step first, which is the order the expected lists below are written in.
    juce::StringArray undoNames() { return doc.getUndoManager().getUndoDescriptions(); }

    ProjectDocument doc { juce::String ("Untitled") };
};

TEST_F (AutomationLaneEditsTest, AddsALaneWithOnePointAtTickZero)
{
    // The name is stored without its surrounding spaces and tab, and 12.0 is the highest gain a
    // lane accepts.
    auto lane = doc.addAutomationLane (gainPath, "  Master level \t", 12.0, "Add automation lane");
    ASSERT_TRUE (lane.isValid());
    EXPECT_EQ (lane.getParent(), automation());
    EXPECT_EQ (lane[ids::target].toString(), gainPath);
    EXPECT_EQ (lane[ids::name].toString(), "Master level");
    EXPECT_TRUE (static_cast<bool> (lane[ids::enabled]));
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, 12.0 } }));
    EXPECT_EQ (undoNames(), juce::StringArray ("Add automation lane"));

    // The lane and its first point come from one step, so a single undo removes both.
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_EQ (automation().getNumChildren(), 0);
}

TEST_F (AutomationLaneEditsTest, BlankNameStoresNoNameAndEmptyTransactionNameJoinsTheRunningOne)
{
    doc.getUndoManager().beginNewTransaction ("Touch automation");
    auto pan = doc.addAutomationLane ("mixer/mix-master/pan", "   ", -1.0, "Touch automation");
    // The empty transaction name puts this lane into the same step as the pan lane, so the single
    // undo below removes both.
    auto param = doc.addAutomationLane ("mixer/mix-master/insert/0/param/3", {}, 0.0, {});
    ASSERT_TRUE (pan.isValid() && param.isValid());
    // A name that is blank after trimming leaves the property unset instead of storing an empty
    // string.
    EXPECT_FALSE (pan.hasProperty (ids::name));
    EXPECT_EQ (undoNames(), juce::StringArray ("Touch automation"));

    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_EQ (automation().getNumChildren(), 0);
}

TEST_F (AutomationLaneEditsTest, MergingPointsReplacesOnlyTheirTicks)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 960, 0.0 } });

    EXPECT_TRUE (doc.replaceLanePoints (lane, { { 480, -3.0 } }, "Add automation point"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } }));

    // Of two given points on one tick the later wins, and both win over the lane.
    EXPECT_TRUE (doc.replaceLanePoints (lane, { { 960, 3.0 }, { 960, 6.0 } }, "Add automation points"));
    // The list gives tick 960 twice, 3.0 then 6.0, and the lane held 0.0 there; 6.0 remains.
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 480, -3.0 }, { 960, 6.0 } }));

    EXPECT_EQ (undoNames(), juce::StringArray ({ "Add automation points", "Add automation point" }));
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } }));

    // Points the lane already holds merge without an undo step that would change nothing.
    const auto undoBefore = undoNames();
    // Success here means the lane holds the points, not that something changed.
    // replaceAutomationRange differs: it returns false when nothing would change.
    EXPECT_TRUE (doc.replaceLanePoints (lane, { { 480, -3.0 }, { 0, -6.0 } }, "Add automation points"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } }));
    EXPECT_EQ (undoNames(), undoBefore);
    // The undo above closed the running transaction, so zero shows that the merge performed no
    // action.
    EXPECT_EQ (doc.getUndoManager().getNumActionsInCurrentTransaction(), 0);
}

TEST_F (AutomationLaneEditsTest, ReplacingARangeKeepsPointsOutsideIt)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 150, -12.0 }, { 300, 0.0 } });

    // The point at 150 lies in 100 to 200 and is dropped even though no new point has its tick;
    // those at 0 and 300 stay.
    EXPECT_TRUE (doc.replaceAutomationRange (lane, 100, 200, { { 120, -3.0 } }, "Touch automation"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 120, -3.0 }, { 300, 0.0 } }));

    // The range is closed at both ends, and an empty name joins the running transaction.
    EXPECT_TRUE (doc.replaceAutomationRange (lane, 120, 300, { { 200, 1.0 }, { 300, 2.0 } }, {}));
    // The old points at 120 and 300 sit exactly on the bounds and are both replaced.
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 200, 1.0 }, { 300, 2.0 } }));
    EXPECT_EQ (undoNames(), juce::StringArray ("Touch automation"));
}

TEST_F (AutomationLaneEditsTest, EditingByIndexMovesPointsOntoOthers)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } });

    // An edit holds a point index, its new tick and its new value. Point 0 moves from tick 0 to
    // 480 and displaces the point already there.
    EXPECT_TRUE (doc.editAutomationPoints (lane, { { 0, 480, -9.0 } }, "Move automation point"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 480, -9.0 }, { 960, 0.0 } }));

    // Later edits win over earlier ones on one tick; untouched points keep theirs.
    EXPECT_TRUE (
        doc.editAutomationPoints (lane, { { 0, 100, 1.0 }, { 1, 100, 2.0 } }, "Edit automation points"));
    // The lane had two points, at 480 and 960. Both move to tick 100, and the second edit's 2.0
    // remains as the only point.
    EXPECT_EQ (readLanePoints (lane), (Points { { 100, 2.0 } }));

    // Two edits made two steps, and undoing both also brings back the points that were displaced.
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_TRUE (doc.getUndoManager().undo());
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } }));
}

TEST_F (AutomationLaneEditsTest, DeletingPointsAlwaysLeavesOne)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 480, -3.0 }, { 960, 0.0 } });

    // The indices may come in any order; removing the third and first points leaves the one at
    // 480.
    EXPECT_TRUE (doc.deleteAutomationPoints (lane, { 2, 0 }, "Delete automation point"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 480, -3.0 } }));
    // This would empty the lane, so it is refused, and the list of undo names below shows no
    // second step.
    EXPECT_FALSE (doc.deleteAutomationPoints (lane, { 0 }, "Delete automation point"));
    EXPECT_EQ (undoNames(), juce::StringArray ("Delete automation point"));
}

TEST_F (AutomationLaneEditsTest, DeleteCountsOnlyPointChildren)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 960, 0.0 } });
    // Placed in front of the points, so that child positions and point indices differ by one.
    lane.addChild (juce::ValueTree (ids::NOTE), 0, nullptr);

    // Two points and a stranger: deleting both points still refuses, and index 1 is the
    // second point, not the second child.
    EXPECT_FALSE (doc.deleteAutomationPoints (lane, { 0, 1 }, "Delete automation point"));
    EXPECT_TRUE (doc.deleteAutomationPoints (lane, { 1 }, "Delete automation point"));
    EXPECT_EQ (readLanePoints (lane), (Points { { 0, -6.0 } }));
    // The remaining point and the NOTE, which the delete did not touch.
    EXPECT_EQ (lane.getNumChildren(), 2);
}

TEST_F (AutomationLaneEditsTest, EnablingAndDeletingLanes)
{
    auto lane = makeLane ({ { 0, -6.0 } });

    // Setting the state a lane already has returns false and adds no undo step, as the three names
    // below confirm.
    EXPECT_FALSE (doc.setLaneEnabled (lane, true));
    EXPECT_TRUE (doc.setLaneEnabled (lane, false));
    EXPECT_FALSE (static_cast<bool> (lane[ids::enabled]));
    EXPECT_TRUE (doc.setLaneEnabled (lane, true));
    EXPECT_TRUE (doc.deleteAutomationLane (lane));
    EXPECT_EQ (automation().getNumChildren(), 0);
    EXPECT_EQ (undoNames(), juce::StringArray ({ "Delete automation lane", "Enable automation lane",
                                                 "Disable automation lane" }));

    EXPECT_TRUE (doc.getUndoManager().undo());
    // Comparing two ValueTrees tests for the same underlying node, so the undo puts back the lane
    // itself and not a copy.
    EXPECT_EQ (automation().getChild (0), lane);
}

TEST_F (AutomationLaneEditsTest, ALaneWithABrokenTargetCanOnlyBeSwitchedAndDeleted)
{
    auto lane = makeLane ({ { 0, -6.0 }, { 960, 0.0 } });
    // Written directly into the tree because addAutomationLane refuses a path that does not parse.
    // Without a parsed target there is no value range to check points against.
    lane.setProperty (ids::target, "mixer/Mix Master/gain", nullptr);

    EXPECT_FALSE (doc.replaceLanePoints (lane, { { 480, 0.0 } }, "Add automation point"));
    EXPECT_FALSE (doc.replaceAutomationRange (lane, 0, 100, { { 50, 0.0 } }, "Touch automation"));
    EXPECT_FALSE (doc.editAutomationPoints (lane, { { 0, 10, 0.0 } }, "Move automation point"));
    EXPECT_FALSE (doc.deleteAutomationPoints (lane, { 1 }, "Delete automation point"));
    // Both original points are still there after the four refusals.
    EXPECT_EQ (lane.getNumChildren(), 2);
    EXPECT_TRUE (doc.setLaneEnabled (lane, false));
    EXPECT_TRUE (doc.deleteAutomationLane (lane));
}

TEST_F (AutomationLaneEditsTest, RemovesTheLanesOfOneStripOrChannelInsideTheCallersTransaction)
{
    // The list holds near misses: mix-track-10 begins with the id being removed, and one channel
    // path carries the very same id as the strip.
    const char* paths[] = { "mixer/mix-track-1/gain",  "channel/mix-track-1/param/0",
                            "mixer/mix-track-10/gain", "mixer/mix-track-1/insert/0/param/3",
                            "mixer/mix-track-1/pan",   "channel/ch-1/param/2" };
    for (const auto* path : paths)
        ASSERT_TRUE (doc.addAutomationLane (path, {}, 0.0, "Add automation lane").isValid());

    auto remainingTargets = [this]
    {
        juce::StringArray targets;
        // Walks the lanes in tree order, so the comparisons below also check their order.
        for (const auto& lane : automation())
            targets.add (lane[ids::target].toString());
        return targets;
    };

    doc.getUndoManager().beginNewTransaction ("Delete track");
    // True selects mixer paths and false channel paths. The gain, insert parameter and pan lanes
    // of the strip go together.
    doc.removeAutomationLanesFor (true, "mix-track-1");
    EXPECT_EQ (remainingTargets(), juce::StringArray ({ "channel/mix-track-1/param/0",
                                                        "mixer/mix-track-10/gain", "channel/ch-1/param/2" }));

    doc.removeAutomationLanesFor (false, "ch-1");
    EXPECT_EQ (remainingTargets(),
               juce::StringArray ({ "channel/mix-track-1/param/0", "mixer/mix-track-10/gain" }));
    // Neither removal opened a step of its own, so one undo restores the lanes of both.
    EXPECT_EQ (doc.getUndoManager().getUndoDescription(), "Delete track");

    EXPECT_TRUE (doc.getUndoManager().undo());
    // All six lanes are back at their old positions; the count must match the paths array.
    EXPECT_EQ (remainingTargets(), juce::StringArray (paths, 6));
}

TEST_F (AutomationLaneEditsTest, RemovalMatchesTheDecodedId)
{
    ASSERT_TRUE (doc.addAutomationLane ("mixer/Bus%201%2F2/gain", {}, 0.0, "Add automation lane").isValid());
    // The path decodes to the id "Bus 1/2", so the encoded spelling given as an id matches no
    // lane.
    doc.removeAutomationLanesFor (true, "Bus%201%2F2");
    EXPECT_EQ (automation().getNumChildren(), 1);
    doc.removeAutomationLanesFor (true, "Bus 1/2");
    EXPECT_EQ (automation().getNumChildren(), 0);
}

//==============================================================================
struct Refusal
{
    // Also the source of the generated test name, so it must remain unique once its punctuation is
    // removed.
    const char* what;
    // Runs one edit on the document and the fixture's gain lane and returns its success, which the
    // test expects to be false.
    std::function<bool (ProjectDocument&, juce::ValueTree lane)> edit;
};

// Adds the table entry to the fixture, so a refusal case can use makeLane() and undoNames().
class AutomationLaneRefusalTest : public AutomationLaneEditsTest,
                                  public ::testing::WithParamInterface<Refusal>
{
};

TEST_P (AutomationLaneRefusalTest, LeavesTreeAndUndoHistoryUntouched)
{
    // The table relies on these points: indices 0 to 2 exist, 3 is past the end, and only tick 150
    // lies between 100 and 200.
    auto lane = makeLane ({ { 0, -6.0 }, { 150, -12.0 }, { 300, 0.0 } });
    ASSERT_TRUE (doc.addAutomationLane ("mixer/mix-master/pan", {}, 0.0, "Add automation lane").isValid());
    doc.getUndoManager().beginNewTransaction ("Running");
    // Puts one action into the running transaction, so there is an open step that a refused edit
    // could wrongly close.
    lane.setProperty (ids::name, "before", &doc.getUndoManager());

    // The XML text captures every property and child, so even a partly applied edit shows up as a
    // difference.
    const auto treeBefore = doc.getTree().toXmlString();
    const auto undoBefore = undoNames();
    const int actionsBefore = doc.getUndoManager().getNumActionsInCurrentTransaction();

    EXPECT_FALSE (GetParam().edit (doc, lane));
    EXPECT_EQ (doc.getTree().toXmlString(), treeBefore);
    EXPECT_EQ (undoNames(), undoBefore);
    EXPECT_EQ (doc.getUndoManager().getNumActionsInCurrentTransaction(), actionsBefore);

    // A refusal that opened a transaction would split the running gesture: the next change must
    // still join it.
    doc.getTree().setProperty ("probe", 1, &doc.getUndoManager());
    // A new transaction would add a name here and restart the action count, giving 1 where the
    // joined step has 2.
    EXPECT_EQ (undoNames(), undoBefore);
    EXPECT_EQ (doc.getUndoManager().getNumActionsInCurrentTransaction(), actionsBefore + 1);
}

bool addLane (ProjectDocument& doc, const juce::String& path, double value)
{
    // An invalid tree is how addAutomationLane reports a refusal.
    return doc.addAutomationLane (path, "name", value, "Add automation lane").isValid();
}

juce::ValueTree detachedLane (juce::ValueTree lane)
{
    // The copy has the same target and points but no parent, so only its place in the document
    // tells it from the real lane.
    return lane.createCopy();
}

const double nan = std::nan ("");
const double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P (
    EveryRefusal, AutomationLaneRefusalTest,
    ::testing::Values (
        Refusal { "add: path does not parse",
                  [] (auto& d, auto) { return addLane (d, "mixer/x/Gain", 0.0); } },
        Refusal { "add: gain above 12 dB", [] (auto& d, auto) { return addLane (d, "mixer/x/gain", 12.5); } },
        Refusal { "add: gain below -60 dB",
                  [] (auto& d, auto) { return addLane (d, "mixer/x/gain", -60.5); } },
        Refusal { "add: pan beyond 1", [] (auto& d, auto) { return addLane (d, "mixer/x/pan", 1.01); } },
        Refusal { "add: parameter below 0",
                  [] (auto& d, auto) { return addLane (d, "channel/c/param/0", -0.1); } },
        Refusal { "add: value not finite", [] (auto& d, auto) { return addLane (d, "mixer/x/pan", nan); } },
        Refusal { "add: target taken", [] (auto& d, auto) { return addLane (d, gainPath, 0.0); } },

        Refusal { "merge: no points", [] (auto& d, auto l) { return d.replaceLanePoints (l, {}, "x"); } },
        Refusal { "merge: negative tick",
                  [] (auto& d, auto l) {
                      // The first point is valid, so an edit that wrote points while checking them
                      // would leave tick 10 behind.
                      return d.replaceLanePoints (l, { { 10, 0.0 }, { -1, 0.0 } }, "x");
                  } },
        Refusal { "merge: value out of range",
                  [] (auto& d, auto l) {
                      // 13.0 is above the gain lane's limit of 12, and again a valid point comes
                      // first.
                      return d.replaceLanePoints (l, { { 10, 0.0 }, { 20, 13.0 } }, "x");
                  } },
        Refusal { "merge: value not finite",
                  [] (auto& d, auto l) {
                      return d.replaceLanePoints (l, { { 10, inf } }, "x");
                  } },
        Refusal { "merge: lane not placed",
                  [] (auto& d, auto l) {
                      return d.replaceLanePoints (detachedLane (l), { { 10, 0.0 } }, "x");
                  } },
        Refusal { "merge: lane of another document",
                  [] (auto& d, auto)
                  {
                      // Stays alive until the lambda returns, so the foreign lane is still placed
                      // in a document during the edit.
                      ProjectDocument other { juce::String ("Other") };
                      auto foreign = other.addAutomationLane (gainPath, {}, 0.0, "x");
                      // This lane has a parent and the same target path as ours, so neither check
                      // alone would be enough to refuse it.
                      return d.replaceLanePoints (foreign, { { 10, 0.0 } }, "x");
                  } },
        Refusal {
            "merge: not a lane",
            [] (auto& d, auto) {
                // The mixer node belongs to this document but is not a lane.
                return d.replaceLanePoints (d.getTree().getChildWithName (ids::MIXER), { { 10, 0.0 } }, "x");
            } },

        Refusal { "range: negative first tick",
                  [] (auto& d, auto l) {
                      return d.replaceAutomationRange (l, -1, 200, { { 120, 0.0 } }, "x");
                  } },
        Refusal { "range: last before first",
                  [] (auto& d, auto l) {
                      // The point lies between the two bounds, so only their order is wrong.
                      return d.replaceAutomationRange (l, 200, 100, { { 150, 0.0 } }, "x");
                  } },
        Refusal { "range: no points",
                  [] (auto& d, auto l) { return d.replaceAutomationRange (l, 100, 200, {}, "x"); } },
        Refusal { "range: point outside the range",
                  [] (auto& d, auto l) {
                      // 120 fits the range and 250 does not; one bad point refuses the whole list.
                      return d.replaceAutomationRange (l, 100, 200, { { 120, 0.0 }, { 250, 0.0 } }, "x");
                  } },
        Refusal { "range: value out of range",
                  [] (auto& d, auto l) {
                      return d.replaceAutomationRange (l, 100, 200, { { 120, -61.0 } }, "x");
                  } },
        Refusal { "range: nothing would change",
                  [] (auto& d, auto l) {
                      // The lane's only point in this range is already 150 with -12.0, so the
                      // replacement equals what is there.
                      return d.replaceAutomationRange (l, 100, 200, { { 150, -12.0 } }, "x");
                  } },
        Refusal { "range: lane not placed",
                  [] (auto& d, auto l) {
                      return d.replaceAutomationRange (detachedLane (l), 100, 200, { { 120, 0.0 } }, "x");
                  } },

        Refusal { "edit: no edits", [] (auto& d, auto l) { return d.editAutomationPoints (l, {}, "x"); } },
        Refusal { "edit: negative index",
                  [] (auto& d, auto l) {
                      return d.editAutomationPoints (l, { { -1, 10, 0.0 } }, "x");
                  } },
        Refusal { "edit: index past the end",
                  [] (auto& d, auto l) {
                      // With three points the last index is 2, so 3 is the first one past the end.
                      return d.editAutomationPoints (l, { { 3, 10, 0.0 } }, "x");
                  } },
        Refusal { "edit: one point twice",
                  [] (auto& d, auto l) {
                      // Each edit would be valid alone; together they give point 1 two
                      // destinations.
                      return d.editAutomationPoints (l, { { 1, 10, 0.0 }, { 1, 20, 0.0 } }, "x");
                  } },
        Refusal { "edit: negative tick",
                  [] (auto& d, auto l) {
                      return d.editAutomationPoints (l, { { 1, -5, 0.0 } }, "x");
                  } },
        Refusal { "edit: value out of range",
                  [] (auto& d, auto l) {
                      // The first edit is valid and would change point 0, so applying edits one by
                      // one would be noticed.
                      return d.editAutomationPoints (l, { { 0, 0, 0.0 }, { 1, 10, 12.01 } }, "x");
                  } },
        Refusal { "edit: value not finite",
                  [] (auto& d, auto l) {
                      return d.editAutomationPoints (l, { { 1, 10, nan } }, "x");
                  } },
        Refusal { "edit: nothing changes",
                  [] (auto& d, auto l) {
                      // Restates points 2 and 0 exactly as they are, in reverse order.
                      return d.editAutomationPoints (l, { { 2, 300, 0.0 }, { 0, 0, -6.0 } }, "x");
                  } },

        Refusal { "delete: no indices",
                  [] (auto& d, auto l) { return d.deleteAutomationPoints (l, {}, "x"); } },
        Refusal { "delete: negative index",
                  [] (auto& d, auto l) {
                      // Index 0 is valid by itself, so the check must cover the list before the
                      // first removal.
                      return d.deleteAutomationPoints (l, { 0, -1 }, "x");
                  } },
        Refusal { "delete: repeated index",
                  [] (auto& d, auto l) {
                      // Counted as two deletions this would still leave a point, so it is the
                      // repetition that is refused.
                      return d.deleteAutomationPoints (l, { 1, 1 }, "x");
                  } },
        Refusal { "delete: index past the end",
                  [] (auto& d, auto l) { return d.deleteAutomationPoints (l, { 3 }, "x"); } },
        Refusal { "delete: every point",
                  [] (auto& d, auto l) {
                      // Names all three points, which would leave the lane empty.
                      return d.deleteAutomationPoints (l, { 2, 1, 0 }, "x");
                  } },
        Refusal { "delete points: lane not placed",
                  [] (auto& d, auto l) { return d.deleteAutomationPoints (detachedLane (l), { 0 }, "x"); } },

        Refusal { "enable: already enabled", [] (auto& d, auto l) { return d.setLaneEnabled (l, true); } },
        Refusal { "enable: lane not placed",
                  [] (auto& d, auto l) { return d.setLaneEnabled (detachedLane (l), false); } },
        Refusal { "remove lane: not placed",
                  [] (auto& d, auto l) { return d.deleteAutomationLane (detachedLane (l)); } },
        Refusal { "remove lane: invalid tree", [] (auto& d, auto) { return d.deleteAutomationLane ({}); } }),
    [] (const ::testing::TestParamInfo<Refusal>& param)
    {
        // Test names may hold only letters, digits and underscores. Punctuation is dropped and
        // spaces are kept for the next step, so "add: gain below -60 dB" ends up as
        // add_gain_below_60_dB.
        auto name = juce::String (param.param.what)
                        .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        return name.replaceCharacter (' ', '_').toStdString();
    });
} // namespace
} // namespace mirelo
