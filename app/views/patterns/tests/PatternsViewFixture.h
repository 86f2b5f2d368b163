#pragma once

#include "app/interchange/controller/ProjectController.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/patterns/PatternsView.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
/** A pattern creator on a real, fresh document, classic layout, 1000 x 600. */
struct PatternsViewFixture : public ::testing::Test
{
    QueuedDialogs* dialogs = new QueuedDialogs();
    ProjectController controller { "test", std::unique_ptr<ProjectDialogs> (dialogs) };
    // Row heights persist in the settings file; each test starts without remembered ones.
    bool settingsCleared = (writeKeyValueMap ("patternRowHeights", {}, {}), true);
    PatternsView view { controller };

    PatternsViewFixture() { view.setSize (1000, 600); }

    ProjectDocument& doc() { return controller.getDocument(); }

    juce::ValueTree addPattern (const juce::String& id, juce::int64 length = 3840)
    {
        auto made = doc().addPattern (id, id.toUpperCase(), length, {});
        view.refreshFromProject();
        return made;
    }

    /** A sampler channel with a PART in the pattern. */
    juce::ValueTree addInstrument (juce::ValueTree pattern, const juce::String& channelId)
    {
        auto channel = doc().addChannel (channelId, channelId.toUpperCase(), {}, 60, {});
        doc().findOrAddPart (pattern, channelId);
        view.refreshFromProject();
        return channel;
    }

    void openNewProject()
    {
        controller.newProject (nullptr);
        if (!dialogs->boxes.empty())
            dialogs->answer (1);
    }
};
} // namespace mirelo::testing
