/*
 * Gives arrange view tests a real controller, document and engine, with dialogs answered by the
 * test. The view is sized and refreshed once in the constructor; tests then edit through doc(),
 * project() and the two add helpers. Those fetch the document from the controller on each call, so
 * they follow openNewProject, whereas a tree kept from before it still belongs to the old
 * document.
 */
#pragma once

#include "app/engine/callback/Engine.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/common/InlineNameEditor.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** An arrange view on a real, fresh document, 1172 x 536: a lane area 1000 wide and 400 high. */
struct ArrangeViewFixture : public ::testing::Test
{
    // Owned by the controller through the unique_ptr below; this pointer only gives tests access
    // and must not be deleted. It has to be declared before controller, whose initializer reads
    // it.
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    Engine engine;
    InlineNameEditor nameEditor;
    // Declared last because it is built from the three members above, and so it is also destroyed
    // before them.
    ArrangeView view { controller, engine, nameEditor };

    ArrangeViewFixture()
    {
        view.setSize (1172, 96 + 400 + 40);
        view.refreshFromProject();
    }

    ProjectDocument& doc() { return controller.getDocument(); }
    juce::ValueTree project() { return doc().getTree(); }

    /** Replaces the document with a new project, discarding unsaved changes. */
    void openNewProject()
    {
        controller.newProject (nullptr);
        // A question appears only when there are unsaved changes, and answering without an open
        // box would have nothing to answer.
        if (!dialogs->boxes.empty())
            dialogs->answer (1);
    }

    juce::ValueTree addTrack (const juce::String& name)
    {
        return doc().appendArrangeTrack (name, doc().findMasterStripId (project()));
    }

    juce::ValueTree addPatternClip (juce::ValueTree track, const juce::String& patternId, juce::int64 start,
                                    juce::int64 length, bool loop = true)
    {
        return doc().addPatternClip (track, patternId, start, length, loop);
    }
};
} // namespace mirelo::testing
