#pragma once

#include "app/project/controller/tests/ControllerTestSupport.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/library/LibrarySettings.h"
#include "app/shell/main/MainComponent.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace testing
{
void ignoreXErrors();
}

/** What the shell would have set up before these operations run. */
struct MainComponentTestAccess
{
    static void setLibrarySettings (MainComponent& main, std::unique_ptr<LibrarySettings> settings)
    {
        main.librarySettings = std::move (settings);
    }
    static void setRecordArmed (MainComponent& main, bool armed, RecordMode mode)
    {
        main.recordArmed = armed;
        main.recordMode = mode;
    }
};

namespace testing
{
/** A main component on a real, fresh document, with its boxes kept for the test to read. */
struct MainComponentFixture : public ::testing::Test
{
    QueuedDialogs* dialogs = new QueuedDialogs();
    std::unique_ptr<MainComponent> main =
        std::make_unique<MainComponent> (std::unique_ptr<ProjectDialogs> (dialogs));

    ProjectController& controller() { return main->getController(); }
    ProjectDocument& doc() { return controller().getDocument(); }
    juce::ValueTree tree() { return doc().getTree(); }

    /** Runs a command as a key press in the main window would. */
    bool perform (int commandId, juce::Component* origin = nullptr)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (commandId);
        info.originatingComponent = origin;
        return main->perform (info);
    }
};
} // namespace testing
} // namespace mirelo
