#pragma once

#include "app/engine/pool/DevicePool.h"
#include "app/interchange/controller/tests/ControllerTestSupport.h"
#include "app/shell/flows/FlowHost.h"

namespace mirelo::testing
{
/** A controller with queued dialogs, a device pool and a flow host that records status lines. */
struct FlowFixture
{
    ControllerHarness harness;
    DevicePool devices;
    FlowHost host { *harness.controller, devices };
    juce::StringArray statuses;

    FlowFixture()
    {
        host.postStatus = [this] (const juce::String& text, int) { statuses.add (text); };
    }

    ProjectDocument& document() { return harness.controller->getDocument(); }
    QueuedDialogs& dialogs() { return *harness.dialogs; }

    /** Saves the project through the save-as chooser to a fresh file; returns whether it exists. */
    bool saveProjectAs (const juce::File& file)
    {
        file.deleteFile();
        harness.controller->saveAs (nullptr);
        dialogs().choose (file);
        return file.existsAsFile();
    }

    /** Runs the message loop until the file flow has ended. */
    void settle()
    {
        ASSERT_TRUE (runMessagesUntil ([this] { return !host.fileJobRunning; }))
            << statuses.joinIntoString ("|");
    }
};
} // namespace mirelo::testing
