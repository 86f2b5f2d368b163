/*
 * Builds a controller with queued dialogs and places AppLowerLanes on top of it, so a test can
 * drive the lanes and answer message boxes from code. The constructor fills the document, binds
 * the lanes, then clears the undo history, so undoNames() starts out empty. Declaration order
 * matters: controller takes dialogs, and lanes takes controller.
 */
#pragma once

#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** The lower lanes on a real, fresh document, 900 x 140, with a one-bar pattern holding one
    instrument part that the mini editor shows. */
struct LowerLanesFixture : public ::testing::Test
{
    // Owned by controller through the unique_ptr below; this plain pointer only lets tests reach
    // the queued boxes, so it must not be deleted here.
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    AppLowerLanes lanes { controller };
    juce::ValueTree part;
    SnapDivision snap = SnapDivision::Sixteenth;

    LowerLanesFixture()
    {
        auto pattern = doc().addPattern ("p1", "Drums", 3840, {});
        doc().addChannel ("ch-a", "Kick", {}, 60, {});
        part = doc().findOrAddPart (pattern, "ch-a");
        // Both lambdas read the members when called, so a test may assign another part or snap
        // after binding.
        lanes.bindMidi ([this] { return part; }, [this] { return snap; });
        lanes.bindProperties();
        lanes.setSize (900, 140);
        doc().getUndoManager().clearUndoHistory();
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    juce::StringArray undoNames() { return corvane::testing::undoTransactionNames (doc().getUndoManager()); }

    /** A lane with one point at tick 0, outside the undo history. */
    juce::ValueTree addLane (const juce::String& target, const juce::String& name, double value)
    {
        auto lane = doc().addAutomationLane (target, name, value, "add");
        // This also drops any undo steps the test made before adding the lane.
        doc().getUndoManager().clearUndoHistory();
        return lane;
    }

    juce::ValueTree point (const juce::ValueTree& lane, int index)
    {
        int seen = 0;
        for (const auto& p : lane)
            if (p.hasType (ids::POINT) && seen++ == index)
                return p;
        return {};
    }

    void openNewProject()
    {
        controller.newProject (nullptr);
        if (!dialogs->boxes.empty())
            dialogs->answer (1);
    }
};
} // namespace mirelo::testing
