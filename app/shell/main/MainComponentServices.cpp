// What the top bar, the project controller and the engine report to the main component.

#include "app/shell/main/MainComponent.h"

#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/FlowHost.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/shell/panels/SettingsWindow.h"
#include "app/views/arrange/ArrangeView.h"

namespace mirelo
{
// Connects events to the methods that handle them; the lambdas hold no state of their own.
// onRecord and onMidiSettings are also assigned in wireRecording() and wireSettingsAndLibrary()
// with the same action, so a change to one of them has to be made in both places.
void MainComponent::installServiceCallbacks()
{
    topBar.onMenu = [this] { showAppMenu(); };
    topBar.onRewind = [this] { rewind(); };
    topBar.onPlay = [this] { togglePlayback(); };
    topBar.onStop = [this] { stopPlayback(); };
    topBar.onRecord = [this] { toggleAudioRecord(); };
    topBar.onLoop = [this] { toggleLoop(); };
    topBar.onMetronome = [this] { toggleMetronome(); };
    topBar.onFollow = [this] { toggleFollowPlayhead(); };
    topBar.onSnap = [this] (SnapDivision division) { setSnapDivision (division); };
    topBar.onPlaybackMode = [this] (PlaybackMode mode) { setPlaybackMode (mode); };
    topBar.onRecordMode = [this] (RecordMode mode) { setRecordMode (mode); };
    topBar.onMidiSettings = [this] { showSettings (1); };
    topBar.onView = [this] (View view) { showWorkspaceView (view); };
    topBar.onRenameProject = [this] (const juce::String& name)
    { controller.getDocument().renameProject (name); };
    // Edits that follow are grouped under this new transaction, so one undo does not also take
    // back the edit before it.
    topBar.onBeginEdit = [this] (const juce::String& transaction)
    { controller.getDocument().getUndoManager().beginNewTransaction (transaction); };
    // Tempo and time signature are set at the playhead's position when the event arrives, not for
    // the project as a whole.
    topBar.onTempo = [this] (double bpm) { controller.getDocument().setBpmAt (playheadTicks(), bpm); };
    topBar.onTimeSignature = [this] (int numerator, int denominator)
    { controller.getDocument().setTimeSignatureAt (playheadTicks(), numerator, denominator); };
    topBar.onKey = [this] (const juce::String& key) { controller.getDocument().setKey (key); };

    controller.onChanged = [this] { projectChanged(); };
    controller.onStatus = [this] (const juce::String& text) { postStatus (text, 2400); };
    controller.captureRuntimeState = [this] { return captureRuntimeState(); };
    // A plug-in can change its state without telling the host, so every question about unsaved
    // changes first reads the states back.
    controller.beforePrompt = [this] { checkRuntimeStateDirty(); };

    // The engine's state reports reach the settings window through wireSettingsAndLibrary.
    engine.midiInput.onDevicesChanged = [this]
    {
        midiInputNames.clear();
        for (const auto& device : engine.midiInput.deviceList())
            if (device.open)
                midiInputNames.add (device.name);
        hasMidiInputs = !midiInputNames.isEmpty();
        topBar.setMidiInputState (hasMidiInputs, false, midiInputNames);
        if (auto* window = settingsWindows.getWindow())
            window->midiDevicesChanged();
    };
}

// Synchronises the device pool with the project before reading the plug-in states, so that the
// capture works on the devices the project has now. ok and changed are independent: two applied
// states and one failure give ok false and changed true, with the message in error.
RuntimeStateCaptureResult MainComponent::captureRuntimeState()
{
    syncDevicesWithProject (devicePool, controller);
    const auto capture = devicePool.captureStates();
    RuntimeStateCaptureResult result;
    result.ok = capture.failures == 0;
    result.changed = capture.applied > 0;
    result.error = capture.message;
    return result;
}

void MainComponent::checkRuntimeStateDirty()
{
    // Asked before captureRuntimeState(), which reads the states itself and writes them to the
    // project.
    if (devicePool.anyStateChanged())
        controller.markChanged();
    const auto result = captureRuntimeState();
    // A failed capture counts as a change. Nobody can tell then whether the states still match,
    // and an unnecessary question about saving costs less than a lost setting.
    if (!result.ok || result.changed)
        controller.markChanged();
    if (!result.ok)
        juce::Logger::writeToLog ("plugin state dirty-check failed: " + result.error);
}

//==============================================================================
bool MainComponent::startMidiImport (const juce::File& file)
{
    // True says that the request was handed on, not that the import succeeded; the flow's outcome
    // is not reported here.
    midiFlows->startMidiImport (file);
    return true;
}
} // namespace mirelo
