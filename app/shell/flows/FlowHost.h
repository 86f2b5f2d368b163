#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/interchange/audio/AudioExportJob.h"
#include "app/interchange/audio/LameEncoder.h"
#include "app/project/controller/ProjectController.h"

#include <functional>
#include <optional>

namespace mirelo
{
/** Brings the device pool in line with the controller's open document. */
void syncDevicesWithProject (DevicePool& devices, ProjectController& controller);

/** What the file flows need of the main window: its project, devices and dialogs, the modes
    that make it busy, and where results are shown. The owner fills the callbacks; an unset one
    answers a neutral default. Message thread. */
struct FlowHost
{
    FlowHost (ProjectController& controllerToUse, DevicePool& devicesToUse)
        : controller (controllerToUse)
        , devices (devicesToUse)
    {
    }

    ProjectController& controller;
    DevicePool& devices;
    HostedPluginFactory* pluginHost = nullptr;
    juce::Component::SafePointer<juce::Component> parent;

    /** Set while a MIDI or DAWproject flow is open or running; no other file flow starts then. */
    bool fileJobRunning = false;

    std::function<double()> deviceSampleRate;
    std::function<bool()> recordArmed;
    std::function<bool()> engineRecording;
    std::function<void (const juce::String&, int)> postStatus;
    std::function<juce::String()> selectedPatternId;
    std::function<PlaybackMode()> playbackMode;
    /** The loop region when it may be exported: SONG mode, loop on and set, start before end. */
    std::function<std::optional<LoopRangeTicks>()> exportableLoop;
    std::function<juce::StringArray()> soloedStripIds;
    /** Empties the session solos and refreshes what shows them. */
    std::function<void()> clearSessionSolos;
    std::function<void()> commandStatesChanged;
    /** Brings the device pool in line with the project; the default synchronises it directly. */
    std::function<void()> syncDevices;
    std::function<LameLocation()> findLame = [] { return locateLame(); };

    ProjectDialogs& dialogs() { return controller.getDialogs(); }
    double sampleRate() const;
    bool isRecording() const;
    void status (const juce::String& text) const;
    void syncDevicePool();
    void changeCommandStates() const;
    void warn (const juce::String& title, const juce::String& text);
};
} // namespace mirelo
