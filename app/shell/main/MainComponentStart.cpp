// The main component's start-up project, its quit and window-activity handling, the plug-in scan
// it starts and the queries the recording and playback flows ask of it.

#include "app/shell/main/MainComponent.h"

#include "app/engine/scan/PluginDenylist.h"
#include "app/engine/scan/PluginScanCoordinator.h"
#include "app/project/document/ProjectIds.h"
#include "app/shell/app/DemoProject.h"
#include "app/shell/app/StartChoices.h"
#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/common/ViewColours.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"

namespace mirelo
{
// A given file takes precedence over the demo flag, and a failed load falls back to the default
// project, so each path asks the controller or the demo builder to fill the document. The title is
// pushed to the top bar here just for a loaded file.
void MainComponent::openStartingDocument (const juce::File& projectFile)
{
    if (projectFile != juce::File())
    {
        juce::String error;
        if (controller.loadFromFile (projectFile, &error))
        {
            topBar.setProjectTitle (controller.getProjectTitle(), controller.isDirty());
            return;
        }
        controller.populateDefaultProject();
        // Shown once the window is up, never from inside the constructor.
        juce::Component::SafePointer<MainComponent> self (this);
        // The message may run after the component is gone. The SafePointer then reads null and the
        // warning is dropped. The file and error text are captured by value because the locals end
        // with this call.
        juce::MessageManager::callAsync (
            [self, projectFile, error]
            {
                if (self != nullptr)
                    self->controller.getDialogs().showWarning ("Open failed",
                                                               openFailedText (projectFile, error));
            });
        return;
    }
    if (environmentFlagSet ("CORVANE_DEMO"))
        buildDemoProject();
    else
        controller.populateDefaultProject();
}

// Writes the beat straight into the document, so the views that exist have to be told to reread
// it. Either view may still be null when this runs.
void MainComponent::buildDemoProject()
{
    buildDemoBeat (controller.getDocument(), tokenColour ("--red").toString());
    if (patternsView != nullptr)
        patternsView->refreshFromProject();
    if (arrangeView != nullptr)
        arrangeView->refreshFromProject();
}

// Ends open work before asking about the document: the rename is settled and the preview ended
// first, so that the question about discarding concerns the final state. The application quits
// from the callback handed to the controller, not from this method itself.
void MainComponent::tryQuit()
{
    if (deferQuitForAudioTake())
        return;
    settleRename();
    if (pianoRollView != nullptr)
        pianoRollView->endPreview();
    controller.maybeDiscardThen (
        this,
        []
        {
            if (juce::JUCEApplicationBase::getInstance() != nullptr)
                juce::JUCEApplicationBase::quit();
        },
        nullptr);
}

// Losing activity must silence notes held by computer keys, because the key releases go to another
// window and would leave the notes sounding.
void MainComponent::windowActivityChanged (bool active)
{
    if (!active)
    {
        typing.releaseAllNotes();
        if (pianoRollView != nullptr)
            pianoRollView->endPreview();
        return;
    }
    // While recording the file on disk is not offered for reloading.
    if (recordArmed || engine.recordingActive.load())
        return;
    juce::Component::SafePointer<MainComponent> self (this);
    // The check is posted so that it runs after the activation event has been handled, by which
    // time the component may have been deleted.
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                self->controller.checkChangedOnDisk (self.getComponent());
        });
}

// Runs one scan at a time. The flag is raised before the scan begins and lowered in the result
// callback, so a second request in between returns at once.
void MainComponent::startPluginScan()
{
    if (scanRunning)
        return;
    scanRunning = true;
    if (scanCoordinator == nullptr)
        scanCoordinator =
            std::make_unique<PluginScanCoordinator> (pluginHost.getFormats(), healthStore, pluginFolders);

    const auto known = pluginHost.createKnownPluginsXml();
    juce::Component::SafePointer<MainComponent> self (this);
    scanCoordinator->startScan (known != nullptr ? known->toString() : juce::String(),
                                [self] (const juce::String& result)
                                {
                                    if (self == nullptr)
                                        return;
                                    auto& main = *self;
                                    // An empty result or one that does not parse leaves the list
                                    // in memory as it was. That list is still saved and the scan
                                    // still counts as finished.
                                    if (result.isNotEmpty())
                                        if (const auto xml = juce::parseXML (result))
                                            main.pluginHost.restoreKnownPlugins (*xml);
                                    main.pluginHost.saveKnownPlugins (knownPluginsFile());
                                    main.scanRunning = false;
                                    // The pool is emptied and the snapshot marked dirty together,
                                    // so that a coming timer tick publishes again instead of
                                    // playback staying with the state from before the scan.
                                    main.devicePool.clear();
                                    main.snapshotDirty = true;
                                    if (main.patternsView != nullptr)
                                        main.patternsView->refreshFromProject();
                                    if (main.mixView != nullptr)
                                        main.mixView->refresh();
                                });
}

bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return flowHost->isIdleForFiles (audioExport->isExporting()) &&
           MidiFileFlows::firstMidiFile (files) != juce::File();
}

void MainComponent::filesDropped (const juce::StringArray& files, int, int)
{
    midiFlows->importDroppedFiles (files);
}

void MainComponent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    dragImageSweep.dragEnded();
}

// A selection wins over the loop range. In SONG mode, a selected clip at tick 1920 with a loop
// from 0 to 3840 gives 1920; with no clip selected the answer is 0, the loop start. The readout
// code calls this each tick to decide whether playing from the selection is offered.
std::optional<juce::int64> MainComponent::selectionStartTick() const
{
    if (playbackMode == PlaybackMode::PAT)
    {
        if (pianoRollView != nullptr)
            if (const auto start = pianoRollView->selectionStartTick())
                return start;
    }
    else if (arrangeView != nullptr && arrangeView->selectedClip.isValid())
    {
        return (juce::int64) arrangeView->selectedClip[ids::start];
    }
    if (loopEnabled && loopRangeSet && 0 <= loopStart && loopStart < loopEnd)
        return loopStart;
    return std::nullopt;
}

juce::ValueTree MainComponent::findTrackByMixerId (const juce::String& mixerId) const
{
    // A track without a mixer property reads as an empty string, so an empty id would match the
    // first such track.
    if (mixerId.isEmpty())
        return {};
    // A ValueTree is a handle to shared data: the track returned is the one in the document, and
    // editing it edits the project.
    auto project = const_cast<ProjectController&> (controller).getDocument().getTree();
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        if (track.hasType (ids::ARRTRACK) && track[ids::mixer].toString() == mixerId)
            return track;
    return {};
}
} // namespace mirelo
