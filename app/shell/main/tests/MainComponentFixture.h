#pragma once

#include "app/engine/scan/tests/PluginFolderUnderTest.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/library/settings/AppearanceSettings.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/main/MainComponent.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "design/app/AppHeader.h"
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
    static void setBrowser (MainComponent& main, std::unique_ptr<AppBrowser> browser)
    {
        main.shellBrowser = std::move (browser);
    }
    /** Puts a view in a window of its own, as floating it would, and back with nullptr. */
    static void setFloatingWindow (MainComponent& main, View view,
                                   std::unique_ptr<juce::DocumentWindow> window)
    {
        auto& slot = main.floatingViews[(size_t) view].window;
        auto* component = main.views[(size_t) view].get();
        if (window != nullptr)
            window->setContentNonOwned (component, false);
        else if (slot != nullptr)
        {
            slot->clearContentComponent();
            main.addChildComponent (component);
        }
        slot = std::move (window);
        main.resized();
    }
    /** The strips the drawing shell would add. */
    static void setShellStrips (MainComponent& main, std::unique_ptr<AppHeader> header,
                                std::unique_ptr<juce::Component> status)
    {
        main.shellHeader = std::move (header);
        main.shellStatus = std::move (status);
    }
    static void setMidiInputs (MainComponent& main, const juce::StringArray& names)
    {
        main.hasMidiInputs = !names.isEmpty();
        main.midiInputNames = names;
    }
    static void setMixerOfflineMessage (MainComponent& main, const juce::String& text)
    {
        main.mixerOfflineMessage = text;
    }
    static void setTakeState (MainComponent& main, int state) { main.takeState = state; }
    /** A live-MIDI switch to id that the audio side has not flushed yet. */
    static void holdTypingSwitch (MainComponent& main, const juce::String& id)
    {
        main.typingTarget.pending = id;
        main.typingTarget.dueTime = main.engine.flushAcknowledged.load() + 1000;
    }
    /** The audio side flushes: the waiting switch may commit from now on. */
    static void endTypingSwitch (MainComponent& main)
    {
        main.typingTarget.dueTime = main.engine.flushAcknowledged.load();
    }
    static RecordMode recordMode (const MainComponent& main) { return main.recordMode; }
    static DevicePool& devicePool (MainComponent& main) { return main.devicePool; }
    static void setPlaybackModeDirectly (MainComponent& main, PlaybackMode mode) { main.playbackMode = mode; }

    /** Takes the drawing shell down, as a start without the embedded scenes would have it; the
        rail and lanes stay, as they do in the plain frame. */
    static void usePlainFrame (MainComponent& main)
    {
        if (main.shellBrowser != nullptr &&
            main.sampleLibrary.getParentComponent() == main.shellBrowser.get())
        {
            main.shellBrowser->setHostedPanel (nullptr);
            main.addChildComponent (main.sampleLibrary);
        }
        main.shellHeader.reset();
        main.shellStatus.reset();
        main.shellBrowser.reset();
        main.patternsView->drawingShell = false;
        main.patternsView->refreshFromProject();
        main.resized();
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
    // The first view is read from the settings an earlier test's docking wrote.
    bool firstViewReset = (writeIntSetting ("workspaceView", 1), true);
    QueuedDialogs* dialogs = new QueuedDialogs();
    std::unique_ptr<MainComponent> main =
        std::make_unique<MainComponent> (noPluginFolders(), std::unique_ptr<ProjectDialogs> (dialogs));

    ProjectController& controller() { return main->getController(); }
    ProjectDocument& doc() { return controller().getDocument(); }
    juce::ValueTree tree() { return doc().getTree(); }

    ~MainComponentFixture() override
    {
        if (main->isOnDesktop())
            main->removeFromDesktop();
    }

    void putOnDesktop()
    {
        ignoreXErrors();
        main->addToDesktop (0);
        main->setVisible (true);
    }

    /** A press and release delivered by the window's peer, so mouse listeners hear it as they
        would a real one. at is in the component's own coordinates. */
    void pressThroughPeer (juce::Component& component, juce::Point<float> at)
    {
        auto* peer = main->getPeer();
        ASSERT_NE (peer, nullptr);
        const auto inWindow = main->getLocalPoint (&component, at);
        const auto now = juce::Time::getMillisecondCounter();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (source, inWindow, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, now);
        peer->handleMouseEvent (source, inWindow, {}, 0.0f, 0.0f, now + 5);
    }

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
