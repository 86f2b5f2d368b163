/*
 * Describes, enables and carries out the application's commands for JUCE's command manager.
 * getCommandInfo turns a table entry and the current recording, rename and export state into a
 * name, a tick and an active flag, and perform runs the chosen command. Commands that act on a
 * selection first work out which view the call came from and then which note editor, so one key
 * can delete a clip, a bus or notes. An open rename is committed before saving, exporting or
 * floating a view, but dropped before deleting, duplicating or leaving the project.
 */
#include "app/shell/commands/CommandTable.h"
#include "app/shell/library/NotationLauncher.h"
#include "app/shell/main/CommandIds.h"
#include "app/shell/main/MainComponent.h"

#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/FlowHost.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"

namespace mirelo
{
namespace
{
// Equality is tested separately because isParentOf does not count a component as its own parent.
// Null on either side gives false, so callers can pass an absent window or focus.
bool holds (const juce::Component* outer, const juce::Component* inner)
{
    return outer != nullptr && inner != nullptr && (outer == inner || outer->isParentOf (inner));
}
} // namespace

void MainComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    // The table decides which commands exist. A new entry also needs a case in perform, whose
    // default branch returns false.
    for (const auto& entry : commandTable())
        ids.add (entry.id);
}

void MainComponent::installCommands()
{
    // Registration comes first: resetting the key mappings reads the default keys from the
    // commands registered so far, so the other order would leave the map empty.
    commandManager.registerAllCommandsForTarget (this);
    commandManager.setFirstCommandTarget (this);
    // Every start uses the default keys; nothing is saved or loaded.
    commandManager.getKeyMappings()->resetToDefaultMappings();
    addKeyListener (commandManager.getKeyMappings());
    addKeyListener (&shiftedCommandKeys);
}

bool MainComponent::hasDeletableSelection (View view) const
{
    // Follows the same choice of view and editor as deleteInView, so the command is offered for
    // the thing that would be deleted. Keep the two in step.
    switch (view)
    {
        case View::Arrange:
            return arrangeView != nullptr && arrangeView->canDeleteSelection();
        case View::Patterns:
            // A focused piano roll inside the pattern view takes precedence: its notes are what
            // delete acts on, even if a pattern item could be deleted too.
            if (auto* editor = noteEditorOf (View::Patterns))
                return editor->hasEditableSelection();
            return patternsView != nullptr && patternsView->canDeleteFocusedItem();
        case View::Mix:
            return mixView != nullptr && mixView->canDeleteSelectedBus();
        case View::PianoRoll:
            return pianoRollView != nullptr && pianoRollView->hasEditableSelection();
    }
    return false;
}

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // An id outside the table leaves info as it came in.
    const auto* entry = findCommand (id);
    if (entry == nullptr)
        return;

    auto name = juce::String::fromUTF8 (entry->shortName);
    auto description = juce::String::fromUTF8 (entry->description);
    bool ticked = false, active = true;

    const bool armed = recordArmed;
    const bool recording = engine.recordingActive.load();
    const bool renameOpen = nameEditor.isEditing();
    // The import and export commands share one condition: no file job or audio export may be
    // running, and nothing may be armed or recording. That keeps two file flows from overlapping.
    const bool fileFlowsFree =
        !flowHost->fileJobRunning && !audioExport->isExporting() && !armed && !recording;
    // Editing commands are also off during a rename, so that keys such as delete belong to the
    // text field.
    const bool editsFree = !renameOpen && !armed && !recording;
    const auto view = focusedView();
    const auto* editor = pianoRollFor (view);
    const bool pianoRollTargeted = pianoRollView != nullptr && pianoRollView->hasValidTarget();
    const auto floats = [this] (View v) { return floatingViews[(size_t) v].window != nullptr; };

    switch (id)
    {
        case commands::record:
        {
            static const char* const names[] = { "Record Score", "Record Audio", "Record Automation" };
            static const char* const texts[] = { "Arm score recording", "Choose a track and arm audio input",
                                                 "Arm automation Read+Touch" };
            // recordMode is used as the index, so the order of both arrays must match the enum:
            // the first value picks "Record Score", the second "Record Audio". A new mode needs an
            // entry in each array.
            name = names[(int) recordMode];
            description = texts[(int) recordMode];
            ticked = armed;
            // No take flow or typing-target switch runs yet, so the take is idle and nothing waits.
            active = armed || playbackMode == PlaybackMode::SONG;
            break;
        }
        case commands::loop:
            // In PAT mode the pattern loops regardless, so the command shows a tick but can't be
            // switched.
            ticked = playbackMode == PlaybackMode::PAT || loopEnabled;
            active = playbackMode == PlaybackMode::SONG;
            break;
        case commands::metronome:
            ticked = engine.metronomeEnabled.load();
            break;
        case commands::showArrange:
        case commands::showPatterns:
        case commands::showMix:
            // The subtraction maps a command to its view: showArrange gives (View) 0, the id after
            // it (View) 1. The three ids must therefore be consecutive and in the order of the
            // View enum.
            ticked = dockedView == (View) (id - commands::showArrange);
            break;
        case commands::floatPatterns:
            ticked = floats (View::Patterns);
            break;
        case commands::floatMix:
            ticked = floats (View::Mix);
            break;
        case commands::importDawProject:
        case commands::exportDawProject:
        case commands::importMidi:
        case commands::exportMidi:
        case commands::openInNotation:
        case commands::exportAudio:
            active = fileFlowsFree;
            break;
        case commands::undo:
        case commands::redo:
        {
            auto& history = controller.getDocument().getUndoManager();
            // During a rename both commands stay active, because undoOrRedo sends them to the text
            // field and not to the project history. Otherwise the history must have a step to
            // take, and neither arming nor a note drag may be in progress.
            active = renameOpen || (!armed && !(editor != nullptr && editor->isDragging()) &&
                                    (id == commands::undo ? history.canUndo() : history.canRedo()));
            break;
        }
        case commands::deleteSelection:
            active = editsFree && hasDeletableSelection (view);
            break;
        case commands::duplicate:
            if (editor != nullptr)
            {
                name = "Duplicate Notes";
                description = "Duplicate the selected notes after their current span";
            }
            // In the arrange view just a pattern clip can be duplicated. In the other views the
            // answer rests on a note editor with selected notes, so a view without one leaves the
            // command inactive.
            active = editsFree &&
                     (view == View::Arrange ? arrangeView != nullptr && arrangeView->selectedClipIsPattern()
                                            : editor != nullptr && editor->hasEditableSelection());
            break;
        case commands::togglePlaybackMode:
            ticked = playbackMode == PlaybackMode::PAT;
            // Leaving PAT mode is possible without a pattern, but entering it needs a selected
            // one.
            active = !armed && !recording && (playbackMode == PlaybackMode::PAT || hasSelectedPattern());
            break;
        case commands::showPianoRoll:
            ticked = dockedView == View::PianoRoll;
            active = pianoRollTargeted;
            break;
        case commands::floatPianoRoll:
            ticked = floats (View::PianoRoll);
            active = pianoRollTargeted;
            break;
        case commands::nudgeLeft:
        case commands::nudgeRight:
        case commands::transposeUp:
        case commands::transposeDown:
        case commands::octaveUp:
        case commands::octaveDown:
            active = editsFree && editor != nullptr && editor->canNudgeSelection();
            break;
        case commands::quantize:
            // The label follows the selection: with no notes selected the command covers the whole
            // pattern, so it reads "Quantize All".
            if (editor != nullptr)
                name = editor->getSelection().empty() ? "Quantize All" : "Quantize Selection";
            active = editsFree && editor != nullptr && editor->canQuantizeAll();
            break;
        default:
            break;
    }

    info.setInfo (name, description, entry->category, 0);
    for (const auto& key : entry->keys)
        info.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    // These must follow setInfo, which overwrites the flags that hold the tick and the active
    // state.
    info.setTicked (ticked);
    info.setActive (active);
}

View MainComponent::viewOfInvocation (juce::Component* originating) const
{
    // The component that triggered the command is the best evidence: if its top-level window is a
    // floating one, that window's view is meant, wherever the keyboard focus is.
    if (originating != nullptr)
        for (size_t i = 0; i < floatingViews.size(); ++i)
            if (floatingViews[i].window != nullptr &&
                floatingViews[i].window.get() == originating->getTopLevelComponent())
                return (View) i;

    // Next comes the keyboard focus, looked up in the floating windows and then in the views
    // themselves. Without a match the docked view counts, and activeView if none is docked.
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
    // The full piano roll needs no focus here, since its view is already known. The pointer may be
    // null, so callers test it.
    if (view == View::PianoRoll)
        return pianoRollView;
    if (view != View::Patterns || patternsView == nullptr)
        return nullptr;
    // The pattern creator's own piano roll counts only while it has the keyboard focus.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* editor = dynamic_cast<PianoRollView*> (focused);
    // The focus may sit on a child of the roll, so the search goes up through the parents. The
    // isParentOf test below then rejects a roll that lies outside the pattern view.
    if (editor == nullptr && focused != nullptr)
        editor = focused->findParentComponentOfClass<PianoRollView>();
    return editor != nullptr && patternsView->isParentOf (editor) ? editor : nullptr;
}

void MainComponent::settleRename()
{
    // Keeps a typed name where it can be kept, so that a save or export that follows includes it.
    // cancelRename is the counterpart for steps that discard it.
    nameEditor.commitOrCancel();
}

void MainComponent::cancelRename()
{
    nameEditor.cancel();
}

void MainComponent::endWorkOnProject()
{
    cancelRename();
    // The arm test matters because toggleAudioRecord works both ways: called while disarmed, it
    // would start arming just as the project is about to be replaced.
    if (recordArmed)
        toggleAudioRecord();
    typing.releaseAllNotes();
}

bool MainComponent::undoOrRedo (bool undo)
{
    // The open name field has its own undo history and comes first, so undo while typing can't
    // change the project behind it.
    if (nameEditor.isEditing())
    {
        if (undo)
            nameEditor.undo();
        else
            nameEditor.redo();
        return true;
    }
    const auto* editor = noteEditorOf (viewOfInvocation (nullptr));
    // Stepping through the history during a take or a note drag would change the project under the
    // work in progress. The command still counts as handled and returns true.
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
    // The rename is dropped rather than committed, so no name is written to an item that is about
    // to go.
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
    // The arrange view duplicates the selected clip as a pattern. Elsewhere notes are duplicated,
    // and in the mix view noteEditorOf gives null, so the result is false.
    if (view == View::Arrange)
        return arrangeView != nullptr && arrangeView->duplicateSelectionAsPattern();
    auto* editor = noteEditorOf (view);
    return editor != nullptr && editor->duplicateSelection();
}

// steps moves notes in time and semitones in pitch; perform passes zero for the one not wanted, so
// octaveUp arrives as (0, 12) and nudgeLeft as (-1, 0). Without a note editor the command reports
// false.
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

// The result tells the command manager whether the command was carried out. Calls that can't
// refuse return true; the others pass on the answer of the method they call.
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
            // The rename is closed first, so the view is worked out from the focus as it stands
            // afterwards.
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
            // Recording and held notes end before the controller may replace the document they
            // belong to.
            endWorkOnProject();
            controller.newProject (this);
            return true;
        case commands::openProject:
            endWorkOnProject();
            controller.openProject (this);
            return true;
        case commands::saveProject:
            // Committing first puts a name still being typed into the saved file.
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

namespace mirelo
{
bool MainComponent::openInNotationView()
{
    juce::Component::SafePointer<MainComponent> self (this);
    // The notation app is given a file on disk, so the project has to be saved first; the rest
    // waits in the callback. By then the component may be gone, hence the safe pointer.
    controller.saveThen (
        this,
        [self]
        {
            if (self == nullptr)
                return;
            juce::String error;
            if (openInNotation (self->controller.getCurrentFile(), error))
                return;
            auto& dialogs = self->controller.getDialogs();
            // The choice of dialog rests on the wording of the error: openInNotation must keep
            // "not installed" in that message, or the user gets a plain warning without the offer
            // to download.
            if (!error.contains ("not installed"))
            {
                dialogs.showMessageBox (self, ProjectDialogs::Icon::warning, "Open in Notation View", error,
                                        { "OK" }, nullptr);
                return;
            }
            dialogs.showMessageBox (
                self, ProjectDialogs::Icon::question, "Corvane Notation is not installed",
                "Open in Notation View needs the Corvane Notation app. Open the download page?",
                { "OK", "Cancel" },
                [] (int button)
                {
                    // Buttons are numbered in the order listed: 0 is OK and 1 is Cancel, which
                    // does nothing.
                    if (button == 0)
                        juce::URL ("https://corvane.app/notation").launchInDefaultBrowser();
                });
        });
    // True says that the command was taken up, whatever comes of the save or the launch; problems
    // with the launch are shown in dialogs.
    return true;
}
} // namespace mirelo
