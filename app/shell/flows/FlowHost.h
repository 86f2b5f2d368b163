#pragma once

#include "app/engine/playback/PlaybackMode.h"
#include "app/interchange/audio/AudioExportJob.h"
#include "app/interchange/audio/LameEncoder.h"
#include "app/interchange/controller/ProjectController.h"
#include "app/project/imports/MidiImportTypes.h"

#include <functional>
#include <optional>
#include <vector>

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

    // The pattern view and the piano roll, as the MIDI flows read them.
    std::function<bool()> hasPatternView;
    std::function<bool()> patternViewActive;
    std::function<juce::String()> selectedChannelId;
    /** The pattern the piano roll edits, its channel and its selected note indices. */
    struct PianoRollSelection
    {
        juce::String patternId, channelId;
        std::vector<juce::int32> notes;
    };
    std::function<PianoRollSelection()> pianoRollSelection;
    /** Selects the pattern and channel in the pattern view and shows that view. */
    std::function<void (const juce::String&, const juce::String&)> showImportedPattern;
    /** Instruments for the channels an import made: streams, destinations, previous channel ids. */
    std::function<juce::String (const std::vector<PreparedMidiStream>&, const juce::StringArray&,
                                const juce::StringArray&)>
        assignImportedInstruments;

    /** No file flow, export or recording in progress; exporting tells whether an export runs. */
    bool isIdleForFiles (bool exporting) const { return !fileJobRunning && !exporting && !isRecording(); }
    void setFileJob (bool running);
    juce::File startFolder() const;

    ProjectDialogs& dialogs() { return controller.getDialogs(); }
    double sampleRate() const;
    bool isRecording() const;
    void status (const juce::String& text) const;
    void syncDevicePool();
    void changeCommandStates() const;
    void warn (const juce::String& title, const juce::String& text);

    /** A chooser of a file flow: an empty answer ends the flow and clears the file-job flag. */
    void chooseForFileJob (const FileChooserRequest& request, std::function<void (juce::File)> onFile);

    /** Runs proceed at once for a new destination; for an existing one only after OK in the
        replace question, declined after Cancel. The old file stays until the new one is done. */
    void confirmReplace (const juce::File& destination, const juce::String& title, const juce::String& text,
                         std::function<void()> proceed, std::function<void()> declined);

    JUCE_DECLARE_WEAK_REFERENCEABLE (FlowHost)
};
} // namespace mirelo
