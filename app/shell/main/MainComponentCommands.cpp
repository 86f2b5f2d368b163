#include "app/shell/main/CommandIds.h"
#include "app/shell/main/MainComponent.h"

#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"

namespace mirelo
{
namespace
{
bool holds (const juce::Component* outer, const juce::Component* inner)
{
    return outer != nullptr && inner != nullptr && (outer == inner || outer->isParentOf (inner));
}
} // namespace

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (int id = commands::first; id <= commands::last; ++id)
        ids.add (id);
}

void MainComponent::getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&)
{
    // Names, keys and states come with the application's command list.
}

View MainComponent::viewOfInvocation (juce::Component* originating) const
{
    if (originating != nullptr)
        for (size_t i = 0; i < floatingViews.size(); ++i)
            if (floatingViews[i].window != nullptr &&
                floatingViews[i].window.get() == originating->getTopLevelComponent())
                return (View) i;

    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    for (size_t i = 0; i < floatingViews.size(); ++i)
        if (holds (floatingViews[i].window.get(), focused))
            return (View) i;
    for (size_t i = 0; i < views.size(); ++i)
        if (holds (views[i].get(), focused))
            return (View) i;
    return dockedView.value_or (activeView);
}

PianoRollView* MainComponent::noteEditorOf (View view) const
{
    if (view == View::PianoRoll)
        return pianoRollView;
    if (view != View::Patterns || patternsView == nullptr)
        return nullptr;
    // The pattern creator's own piano roll counts only while it has the keyboard focus.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* editor = dynamic_cast<PianoRollView*> (focused);
    if (editor == nullptr && focused != nullptr)
        editor = focused->findParentComponentOfClass<PianoRollView>();
    return editor != nullptr && patternsView->isParentOf (editor) ? editor : nullptr;
}

void MainComponent::settleRename()
{
    nameEditor.commitOrCancel();
}

void MainComponent::cancelRename()
{
    nameEditor.cancel();
}

void MainComponent::endWorkOnProject()
{
    cancelRename();
    if (recordArmed)
        toggleAudioRecord();
}

bool MainComponent::undoOrRedo (bool undo)
{
    if (nameEditor.isEditing())
    {
        if (undo)
            nameEditor.undo();
        else
            nameEditor.redo();
        return true;
    }
    const auto* editor = noteEditorOf (viewOfInvocation (nullptr));
    if (recordArmed || engine.recordingActive.load() || (editor != nullptr && editor->isDragging()))
    {
        // Refused quietly: whatever the status line shows stays a little longer.
        statusExpiry = juce::Time::getMillisecondCounterHiRes() + 1800;
        return true;
    }
    auto& history = controller.getDocument().getUndoManager();
    if (undo)
        history.undo();
    else
        history.redo();
    return true;
}

bool MainComponent::deleteInView (View view)
{
    cancelRename();
    switch (view)
    {
        case View::Arrange:
            return arrangeView != nullptr && arrangeView->deleteSelection();
        case View::Patterns:
            if (patternsView == nullptr)
                return false;
            if (auto* editor = noteEditorOf (View::Patterns))
                return editor->deleteSelection();
            return patternsView->deleteFocusedItem();
        case View::Mix:
            return mixView != nullptr && mixView->deleteSelectedBus();
        case View::PianoRoll:
            return pianoRollView != nullptr && pianoRollView->deleteSelection();
    }
    return false;
}

bool MainComponent::duplicateInView (View view)
{
    cancelRename();
    if (view == View::Arrange)
        return arrangeView != nullptr && arrangeView->duplicateSelectionAsPattern();
    auto* editor = noteEditorOf (view);
    return editor != nullptr && editor->duplicateSelection();
}

bool MainComponent::noteCommand (juce::Component* originating, int steps, int semitones)
{
    auto* editor = noteEditorOf (viewOfInvocation (originating));
    return editor != nullptr && editor->nudgeOrTranspose (steps, semitones);
}

bool MainComponent::quantizeInView (juce::Component* originating)
{
    auto* editor = noteEditorOf (viewOfInvocation (originating));
    return editor != nullptr && editor->quantizeNotes();
}

bool MainComponent::perform (const InvocationInfo& info)
{
    auto* origin = info.originatingComponent;
    switch (info.commandID)
    {
        case commands::playPause:
            togglePlayback();
            return true;
        case commands::stop:
            stopPlayback();
            return true;
        case commands::rewind:
            rewind();
            return true;
        case commands::record:
            return toggleAudioRecord();
        case commands::loop:
            toggleLoop();
            return true;
        case commands::metronome:
            toggleMetronome();
            return true;
        case commands::showArrange:
            return showWorkspaceView (View::Arrange);
        case commands::showPatterns:
            return showWorkspaceView (View::Patterns);
        case commands::showMix:
            return showWorkspaceView (View::Mix);
        case commands::showPianoRoll:
            return showWorkspaceView (View::PianoRoll);
        case commands::floatActiveView:
            settleRename();
            return toggleFloatView (viewOfInvocation (origin));
        case commands::floatPatterns:
            settleRename();
            return toggleFloatView (View::Patterns);
        case commands::floatMix:
            settleRename();
            return toggleFloatView (View::Mix);
        case commands::floatPianoRoll:
            settleRename();
            return toggleFloatView (View::PianoRoll);
        case commands::newProject:
            endWorkOnProject();
            controller.newProject (this);
            return true;
        case commands::openProject:
            endWorkOnProject();
            controller.openProject (this);
            return true;
        case commands::saveProject:
            settleRename();
            controller.save (this);
            return true;
        case commands::saveProjectAs:
            settleRename();
            controller.saveAs (this);
            return true;
        case commands::importDawProject:
            settleRename();
            return showDawProjectImportChooser();
        case commands::importMidi:
            settleRename();
            return showMidiImportChooser();
        case commands::exportMidi:
            settleRename();
            return showMidiExportOptions();
        case commands::openInNotation:
            settleRename();
            return openInNotationView();
        case commands::exportAudio:
            settleRename();
            return showExportOptions();
        case commands::exportDawProject:
            settleRename();
            return showDawProjectExportChooser();
        case commands::settings:
            return showSettings (0);
        case commands::undo:
            return undoOrRedo (true);
        case commands::redo:
            return undoOrRedo (false);
        case commands::deleteSelection:
            return deleteInView (viewOfInvocation (origin));
        case commands::duplicate:
            return duplicateInView (viewOfInvocation (origin));
        case commands::togglePlaybackMode:
            // A refusal is answered with its message, so the key counts as handled.
            setPlaybackMode (playbackMode == PlaybackMode::SONG ? PlaybackMode::PAT : PlaybackMode::SONG);
            return true;
        case commands::nudgeLeft:
            return noteCommand (origin, -1, 0);
        case commands::nudgeRight:
            return noteCommand (origin, 1, 0);
        case commands::transposeUp:
            return noteCommand (origin, 0, 1);
        case commands::transposeDown:
            return noteCommand (origin, 0, -1);
        case commands::octaveUp:
            return noteCommand (origin, 0, 12);
        case commands::octaveDown:
            return noteCommand (origin, 0, -12);
        case commands::quantize:
            return quantizeInView (origin);
        default:
            return false;
    }
}
} // namespace mirelo
