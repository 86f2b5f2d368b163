// The main component's file flows, plug-in actions and automation targets, and the view requests
// bound to them.

#include "app/shell/main/MainComponent.h"

#include "app/library/catalogue/FactoryLibraryLocation.h"
#include "app/library/settings/LibrarySettings.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/flows/AutomationTargets.h"
#include "app/shell/flows/DawProjectFlows.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/shell/flows/PatternBounceFlow.h"
#include "app/shell/flows/PluginActions.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/browser/AppBrowser.h"
#include "app/views/common/SnapDivision.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollPanel.h"
#include "app/views/pianoroll/PianoRollView.h"

namespace mirelo
{
// Builds the flow objects and connects them to the views. The order carries dependencies: the
// flows take the FlowHost by reference, and the bounce flow also takes the audio export. View
// callbacks are attached just to views that exist at this point, so the views have to be created
// first. The callbacks capture this and read members when they run, so they see current state
// rather than the state at wiring time.
void MainComponent::wireFlows()
{
    flowHost = std::make_unique<FlowHost> (controller, devicePool);
    auto& host = *flowHost;
    host.pluginHost = &pluginHost;
    host.parent = this;
    // Gives 0.0 when no audio device is open, so a caller has to treat that as no rate rather than
    // divide by it.
    host.deviceSampleRate = [this]
    {
        auto* device = engine.deviceManager.getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    };
    host.recordArmed = [this] { return recordArmed; };
    // Tests for a live writer in the recorder, whereas pluginActions->isRecording below reads
    // recordingActive. They are separate atomics, so one can't be swapped for the other without
    // checking both uses.
    host.engineRecording = [this] { return engine.recorder.activeWriter.load() != nullptr; };
    host.postStatus = [this] (const juce::String& text, int milliseconds)
    { postStatus (text, milliseconds); };
    host.selectedPatternId = [this]
    { return patternsView != nullptr ? patternsView->selectedPatternId : juce::String(); };
    host.selectedChannelId = [this]
    { return patternsView != nullptr ? patternsView->selectedChannelId : juce::String(); };
    host.playbackMode = [this] { return playbackMode; };
    // A loop is offered in song mode alone, and then just when it is enabled, has been set, starts
    // at zero or later and is not empty. Ticks 0 to 3840 pass; 960 to 960 gives none.
    host.exportableLoop = [this]() -> std::optional<LoopRangeTicks>
    {
        if (playbackMode != PlaybackMode::SONG || !loopEnabled || !loopRangeSet || loopStart < 0 ||
            loopStart >= loopEnd)
            return std::nullopt;
        return LoopRangeTicks { loopStart, loopEnd };
    };
    host.soloedStripIds = [this] { return soloedStripIds; };
    host.clearSessionSolos = [this]
    {
        // The set is emptied before the notification, so whatever stripSolosChanged recomputes
        // already sees no solos.
        soloedStripIds.clear();
        stripSolosChanged();
    };
    host.commandStatesChanged = [this] { commandManager.commandStatusChanged(); };
    host.hasPatternView = [this] { return patternsView != nullptr; };
    host.patternViewActive = [this] { return activeView == View::Patterns; };
    host.pianoRollSelection = [this]
    {
        FlowHost::PianoRollSelection selection;
        // Without a piano roll the selection goes back default-constructed, with no notes, so the
        // flow needs no separate check for the view.
        if (pianoRollView == nullptr)
            return selection;
        selection.patternId = pianoRollView->getTargetPatternId();
        selection.channelId = pianoRollView->getTargetChannelId();
        for (const auto index : pianoRollView->getSelection())
            selection.notes.push_back (index);
        return selection;
    };
    host.showImportedPattern = [this] (const juce::String& patternId, const juce::String& channelId)
    {
        // The pattern and instrument are selected before the switch, and the switch happens even
        // if there is no patterns view to select in.
        if (patternsView != nullptr)
            patternsView->selectPatternInstrument (patternId, channelId);
        showWorkspaceView (View::Patterns);
    };

    pluginActions = std::make_unique<PluginActions> (controller, devicePool);
    pluginActions->knownPlugins = [this] { return pluginHost.getKnownPlugins().getTypes(); };
    pluginActions->isRecording = [this] { return engine.recordingActive.load(); };
    pluginActions->onMixerChanged = [this]
    {
        if (mixView != nullptr)
            mixView->refresh();
    };
    // A borrowed pointer: librarySettings keeps ownership, so it has to be set before this runs,
    // and replacing it later would leave pluginActions with the old address.
    pluginActions->library = librarySettings.get();
    pluginActions->onRecentChanged = [this]
    {
        if (shellBrowser != nullptr && librarySettings != nullptr)
            shellBrowser->setFavouritesAndRecent (librarySettings->favourites, librarySettings->recent);
    };
    pluginActions->factoryLibrary = defaultFactoryLibraryPath();
    // This callback on the host leads back into pluginActions and dereferences it unchecked, so it
    // is connected once that object has been built.
    host.assignImportedInstruments = [this] (const std::vector<PreparedMidiStream>& streams,
                                             const juce::StringArray& destinations,
                                             const juce::StringArray& previous)
    { return pluginActions->assignImportedInstruments (streams, destinations, previous); };

    audioExport = std::make_unique<AudioExportFlow> (host);
    // One predicate serves both the MIDI and the DAW project flows, letting them ask whether an
    // audio export is running without holding the export flow. It dereferences audioExport, which
    // is therefore created first.
    const auto exporting = [this] { return audioExport->isExporting(); };
    midiFlows = std::make_unique<MidiFileFlows> (host, exporting);
    dawFlows = std::make_unique<DawProjectFlows> (host, exporting);
    dawFlows->onImported = [this] { showWorkspaceView (View::Arrange); };
    bounceFlow = std::make_unique<PatternBounceFlow> (host, *audioExport);
    bounceFlow->onClipPlaced = [this] (const juce::ValueTree& clip)
    {
        if (arrangeView != nullptr)
            arrangeView->selectItem (clip);
    };

    if (arrangeView != nullptr)
    {
        // The two flags differ by entry point: (false, true) here, (true, false) from the patterns
        // view and the piano roll panel, and (false, false) from the menu command.
        arrangeView->onExportSongMidi = [this] { midiFlows->showMidiExportOptions (false, true); };
        arrangeView->onBounceToPlaylist = [this] (const juce::String& patternId, juce::int64 tick)
        { bounceFlow->showPatternPlaylistBounceOptions (patternId, tick); };
        arrangeView->onAddEffect = [this] (const juce::String& effectId, const juce::String& stripId)
        { return addInsertEffect (effectId, stripId); };
        arrangeView->extraAutomationChoices = [this] (juce::ValueTree track)
        {
            std::vector<ArrangeView::AutomationChoice> out;
            // A tree of another type, including an invalid one, gets an empty list, and the device
            // pool is left alone.
            if (!track.hasType (ids::ARRTRACK))
                return out;
            // The choices are read from the pool's devices, so the pool is first brought into line
            // with the project; otherwise a device just added or removed could be missing or stale
            // in the list.
            syncDevicesWithProject (devicePool, controller);
            for (const auto& choice :
                 automationChoicesFor (controller.getDocument().getTree(), track, devicePool))
                out.push_back ({ choice.targetPath, choice.label, choice.defaultValue, choice.ownerId });
            return out;
        };
    }
    if (patternsView != nullptr)
    {
        patternsView->onImportMidi = [this] { midiFlows->showMidiImportChooser (true); };
        patternsView->onExportMidi = [this] { midiFlows->showMidiExportOptions (true, false); };
        patternsView->onBounceToFile = [this] (juce::String patternId)
        { showPatternExportOptions (patternId); };
        // The patterns view has no timeline position to offer, so the clip's tick comes from the
        // snapped playhead; the arrange view passes its own tick.
        patternsView->onBounceToPlaylist = [this] (juce::String patternId)
        { bounceFlow->showPatternPlaylistBounceOptions (patternId, snappedPlayheadTicks()); };
        patternsView->onApplyPack = [this] (juce::ValueTree channel, juce::File pack)
        { return assignDroppedPack (channel, pack); };
    }
    // views holds a base type, so the cast finds the panel; an empty entry casts to null and the
    // wiring is skipped.
    if (auto* panel = dynamic_cast<PianoRollPanel*> (views[(size_t) View::PianoRoll].get()))
    {
        panel->onImportMidi = [this] { midiFlows->showMidiImportChooser (true); };
        panel->onExportMidi = [this] { midiFlows->showMidiExportOptions (true, false); };
    }
}

// True means that the request was handed on, not that a file was chosen or imported. The same
// holds for the three similar methods below. They all dereference their flow unchecked, so
// wireFlows must have run before any of them is called.
bool MainComponent::showDawProjectImportChooser()
{
    dawFlows->showDawProjectImportChooser();
    return true;
}

bool MainComponent::showMidiImportChooser()
{
    // Passes false where the patterns view and the piano roll panel pass true, so the flow can
    // tell the menu command from a request made inside a pattern editor.
    midiFlows->showMidiImportChooser (false);
    return true;
}

bool MainComponent::showMidiExportOptions()
{
    midiFlows->showMidiExportOptions (false, false);
    return true;
}

bool MainComponent::showExportOptions()
{
    // Shares one dialog with showPatternExportOptions, which names a pattern where this passes a
    // default argument.
    audioExport->showExportOptions ({});
    return true;
}

bool MainComponent::showDawProjectExportChooser()
{
    dawFlows->showDawProjectExportChooser();
    return true;
}

void MainComponent::showPatternExportOptions (const juce::String& patternId)
{
    audioExport->showExportOptions (patternId);
}

juce::String MainComponent::addInsertEffect (const juce::String& effectId, const juce::String& stripId)
{
    return pluginActions->addInsertEffect (effectId, stripId);
}

juce::String MainComponent::assignDroppedPack (const juce::ValueTree& channel, const juce::File& packFolder)
{
    return pluginActions->assignDroppedPack (channel, packFolder, false);
}

void MainComponent::capturePluginStates (const juce::String& reason)
{
    pluginActions->capturePluginStates (reason);
}

} // namespace mirelo
