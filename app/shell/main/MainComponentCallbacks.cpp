/*
 * Joins the arrange, mix, pattern and piano roll views to the main component with callbacks,
 * through which a view reads shared state or asks for a change. Handlers that alter what is heard,
 * such as instrument mute or the loop region, change a member and set snapshotDirty, and the main
 * timer publishes the result later. Choosing another instrument can take longer: the typing target
 * is offered the new channel, and if the switch is deferred, a 33 ms retry commits it once the
 * audio side has acknowledged a MIDI flush. Note preview and row arming both check whether that
 * switch is pending.
 */
#include "app/shell/main/MainComponent.h"

#include "app/library/catalogue/CatalogueNames.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/shell/flows/AudioExportFlow.h"
#include "app/shell/flows/FlowHost.h"
#include "app/shell/flows/MidiFileFlows.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/AppPatternRail.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollPanel.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "app/views/plugin/PluginEditorWindow.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
/** Solo and mute sets: exclusive makes the id the only one, or clears a set holding only it. */
void toggleInSet (juce::StringArray& set, const juce::String& id, bool exclusive)
{
    if (exclusive)
    {
        // Worked out before the set is cleared, since it depends on the old contents. With {a, b},
        // an exclusive toggle of b leaves {b}; a second one finds b alone and leaves the set
        // empty.
        const bool onlyThis = set.size() == 1 && set[0] == id;
        set.clearQuick();
        if (!onlyThis)
            set.add (id);
        return;
    }
    if (set.contains (id))
        set.removeString (id);
    else
        set.add (id);
}
} // namespace

bool MainComponent::canEditNow() const
{
    // Arming alone already locks editing, before a take has begun. The engine's own flag is asked
    // as well, so edits stay locked while it still records after the arm state has gone.
    return !recordArmed && !engine.recordingActive.load();
}

void MainComponent::wireViewCallbacks()
{
    const auto refusal = [this] (const juce::String& text) { postStatus (text, 1800); };
    const auto manualScroll = [this]
    {
        // Scrolling by hand during playback suspends following but leaves the followPlayhead
        // choice as it was. With the transport stopped there is nothing to suspend, and just the
        // top bar is refreshed.
        if (followPlayhead && engine.playing.load())
            followSuspended = true;
        topBar.setFollowState (followPlayhead, followSuspended);
    };
    const auto liveValue = [this] (const juce::String& target) -> std::optional<double>
    {
        // An empty optional means that no gesture is touching this target, so the view can tell
        // "no live value" from a live value of 0.
        if (!touchAutomation.isTouchingTarget (target))
            return std::nullopt;
        return touchAutomation.liveValueFor (target);
    };
    const auto toggleStripSolo = [this] (const juce::String& stripId, bool exclusive)
    { toggleSolo (stripId, exclusive); };

    auto& arrange = *arrangeView;
    arrange.snapDivision = [this] { return snapDivision; };
    arrange.onSnapDivisionChosen = [this] (SnapDivision division)
    {
        // The choice goes through the top bar's own handler, so a division picked in the arrange
        // view takes the same path as one picked there.
        if (topBar.onSnap)
            topBar.onSnap (division);
    };
    arrange.onPopOut = [this] { toggleFloatView (View::Arrange); };
    arrange.loopRange = [this]() -> std::optional<LoopRangeTicks>
    {
        // In PAT mode the loop is the whole selected pattern: a length of 3840 ticks gives { 0,
        // 3840 }, and a length of 0 gives no range. The stored loop region is left alone and
        // counts again in SONG mode.
        if (playbackMode == PlaybackMode::PAT)
        {
            const auto length = selectedPatternLength();
            return length > 0 ? std::optional<LoopRangeTicks> ({ 0, length }) : std::nullopt;
        }
        return loopRangeSet ? std::optional<LoopRangeTicks> ({ loopStart, loopEnd }) : std::nullopt;
    };
    arrange.loopActive = [this] { return playbackMode == PlaybackMode::PAT || loopEnabled; };
    arrange.isSongMode = [this] { return playbackMode == PlaybackMode::SONG; };
    arrange.onSetLoopRange = [this] (LoopRangeTicks range) { setLoopRegion (range); };
    arrange.decodedSample = [this] (juce::ValueTree asset) { return devicePool.sampleForAsset (asset); };
    arrange.userScrolled = manualScroll;
    arrange.selectedChannelId = [this]
    { return patternsView != nullptr ? patternsView->selectedChannelId : juce::String(); };
    arrange.onOpenPianoRoll =
        [this] (juce::ValueTree clip, const juce::String& patternId, const juce::String& channelId)
    { openPianoRoll (patternId, channelId, clip); };
    arrange.onStatus = refusal;
    arrange.onNotice = [this] (const juce::String& text) { postStatus (text, 2400); };
    arrange.isSoloed = [this] (const juce::String& id) { return soloedStripIds.contains (id); };
    arrange.onToggleSolo = toggleStripSolo;
    arrange.automationGestureValue = [this] (const juce::String& target, double value)
    { updateAutomationGesture (target, value); };
    arrange.liveAutomationValue = liveValue;
    arrange.canEdit = [this] { return canEditNow(); };

    auto& mix = *mixView;
    mix.onScanPlugins = [this] { startPluginScan(); };
    mix.onStatus = [this] (juce::String text) { postStatus (text, 2400); };
    mix.onEditRefused = [this] { postStatus ("Stop recording before deleting project items.", 1800); };
    mix.isSoloed = [this] (juce::String id) { return soloedStripIds.contains (id); };
    mix.onToggleSolo = toggleStripSolo;
    mix.automationGestureValue = [this] (juce::String target, double value)
    { updateAutomationGesture (target, value); };
    mix.liveAutomationValue = liveValue;
    mix.canEdit = [this] { return canEditNow(); };

    auto& patterns = *patternsView;
    patterns.onScanPlugins = [this] { startPluginScan(); };
    patterns.onToggleInstrumentEditor = [this] (juce::ValueTree channel)
    { toggleInstrumentEditor (channel); };
    // The pattern rows borrow the arrange view's peak cache, so arrangeView must exist whenever
    // this callback can run.
    patterns.getAudioPeaks = [this] (juce::ValueTree channel)
    { return arrangeView->cachedPeaksFor (channel[ids::corvaneRackAudioAsset].toString()); };
    patterns.isMuted = [this] (juce::String id) { return mutedInstrumentIds.contains (id); };
    patterns.onToggleMute = [this] (juce::String id)
    {
        if (id.isEmpty())
            return;
        // Mute has no exclusive form, hence the false. The set is a member here and the project is
        // not touched, so the view has to be refreshed by hand.
        toggleInSet (mutedInstrumentIds, id, false);
        snapshotDirty = true;
        patternsView->refreshFromProject();
    };
    patterns.isSoloed = [this] (juce::String id) { return soloedInstrumentIds.contains (id); };
    patterns.onToggleSolo = [this] (juce::String id, bool exclusive)
    {
        if (id.isEmpty())
            return;
        toggleInSet (soloedInstrumentIds, id, exclusive);
        snapshotDirty = true;
        patternsView->refreshFromProject();
    };
    patterns.isRecordingInto = [this] (juce::String id)
    { return recordArmed && recordMode == RecordMode::SCORE && patternsView->selectedChannelId == id; };
    patterns.onRecordInstrument = [this] (juce::String id) { armPatternRow (id); };
    patterns.canBounce = [this] { return !audioExport->isExporting() && canEditNow(); };
    patterns.isInstrumentEditorShown = [this] (juce::ValueTree channel)
    {
        // The window key holds just the channel's id, so a channel from outside the current
        // document is turned away before an equal id could match.
        if (!belongsToDocument (channel))
            return false;
        const auto key = "channel:" + channel[ids::id].toString();
        for (const auto& window : pluginEditorWindows)
            if (window != nullptr && window->getWindowKey() == key)
                return window->isVisible();
        // A closed editor can stay in the list as a hidden window, so a matching key answers with
        // its visibility; false here means that no window has the key.
        return false;
    };
    patterns.onPatternSelected = [this] { patternsChanged(); };
    patterns.onTypingTargetChanged = [this] { instrumentSelectionChanged(); };
    patterns.canEdit = [this] { return canEditNow(); };
    patterns.capturePluginStates = [this]
    {
        const auto capture = captureRuntimeState();
        if (!capture.ok)
            postStatus ("Plugin state capture failed: " + capture.error, 2400);
        // The result tells the pattern view whether the capture worked; the failure message has
        // already been posted by then.
        return capture.ok;
    };
    patterns.onEditRefused = [this] { postStatus ("Stop recording to change typing target.", 1800); };
    patterns.findPackPlugin = [this] (juce::File folder)
    {
        // An empty result stands for "no plug-in", either because the folder names no instrument
        // or because none of the known types fits. The name must match exactly, and the first
        // instrument with that name wins.
        const auto name = instrumentForPack (folder);
        if (name.isEmpty())
            return juce::String();
        for (const auto& type : pluginHost.getKnownPlugins().getTypes())
            if (type.isInstrument && type.name == name)
                return type.createIdentifierString();
        return juce::String();
    };
    typing.isActive = [this] { return isTypingTargetSettled(); };

    // The cast is unchecked: the PianoRoll slot of views must already hold a PianoRollPanel when
    // the callbacks are wired.
    auto& panel = static_cast<PianoRollPanel&> (*views[(size_t) View::PianoRoll]);
    const auto back = [this]
    {
        // The view to return to is fetched before docking, so nothing that docking does to the
        // view state can change where this leads.
        const auto view = returnViewAfterPianoRoll();
        if (floatingViews[(size_t) View::PianoRoll].window != nullptr)
            dockFloatingView (View::PianoRoll);
        showWorkspaceView (view);
    };
    panel.onClose = back;
    panel.onMinimise = back;
    panel.onFloat = [this] { toggleFloatView (View::PianoRoll); };
    panel.getPianoRoll().onOpen = back;
    panel.getPianoRoll().onViewScrolled = manualScroll;
    wirePianoRoll (panel.getPianoRoll(), false);

    auto& embedded = patterns.getPianoRoll();
    embedded.onOpen = [this]
    { openPianoRoll (patternsView->selectedPatternId, patternsView->selectedChannelId, {}); };
    wirePianoRoll (embedded, true);
}

void MainComponent::wirePianoRoll (PianoRollView& roll, bool embedded)
{
    roll.canEdit = [this] { return canEditNow(); };
    roll.onStatus = [this] (const juce::String& text) { postStatus (text, 1800); };
    roll.onSelectionChanged = [this] { commandManager.commandStatusChanged(); };
    // Preview notes enter through the engine's live MIDI input and so sound on the typing target.
    // The embedded roll needs just a settled target, but the panel's roll may be open on another
    // channel, so it must also match the selected one; otherwise a click would play the wrong
    // instrument.
    if (embedded)
        roll.canPreview = [this] { return isTypingTargetSettled(); };
    else
        roll.canPreview = [this, &roll]
        {
            return patternsView != nullptr && roll.getTargetChannelId() == patternsView->selectedChannelId &&
                   isTypingTargetSettled();
        };
    roll.onNoteOn = [this] (int note, int velocity)
    {
        // The velocity is limited before the narrowing cast: 300 becomes 127, whereas the bare
        // cast would wrap it to 44.
        engine.midiInput.addMessage (
            juce::MidiMessage::noteOn (1, note, (juce::uint8) juce::jlimit (0, 127, velocity)));
    };
    roll.onNoteOff = [this] (int note)
    { engine.midiInput.addMessage (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0)); };
}

//==============================================================================
void MainComponent::setLoopRegion (LoopRangeTicks range)
{
    // Empty, reversed and negative ranges are dropped without a message: { 960, 960 } is refused,
    // { 0, 960 } is taken.
    if (range.start < 0 || range.start >= range.end)
        return;
    if (recordArmed && recordMode == RecordMode::AUDIO)
    {
        postStatus ("Disarm AUDIO recording before setting a loop region.", 2400);
        return;
    }
    // loopRangeSet records that a region exists and loopEnabled that it is in use; setting a
    // region turns on both. In PAT mode the region is stored too, although the loop shown there is
    // the pattern.
    loopRangeSet = true;
    loopStart = range.start;
    loopEnd = range.end;
    loopEnabled = true;
    snapshotDirty = true;
    topBar.setLoopState (true, playbackMode != PlaybackMode::PAT);
    arrangeView->repaint();
    commandManager.commandStatusChanged();
}

void MainComponent::armPatternRow (const juce::String& instrumentId)
{
    // While armed, a press on the row being recorded disarms it. A press on another row, or in
    // another record mode, does nothing, so a take can't be moved to a different instrument.
    if (recordArmed)
    {
        if (recordMode == RecordMode::SCORE && patternsView->selectedChannelId == instrumentId)
            toggleAudioRecord();
        return;
    }
    // The row is selected first because score recording goes to the selected channel; if the
    // selection is refused, arming stops here.
    if (!patternsView->selectPatternInstrument (patternsView->selectedPatternId, instrumentId))
        return;
    if (recordMode != RecordMode::SCORE)
    {
        recordMode = RecordMode::SCORE;
        topBar.setRecordMode (recordMode, true);
        snapshotDirty = true;
        commandManager.commandStatusChanged();
    }

    const juce::Component::SafePointer<MainComponent> safe (this);
    // The document's identity is kept so that a request made in one project can't arm a row in the
    // next one.
    const auto document = documentIdentity();
    juce::Timer::callAfterDelay (
        100,
        [safe, document, instrumentId]
        {
            // Everything is checked again after the 100 ms: the request lapses if the component
            // has gone, another project is open, recording was armed meanwhile or another row was
            // selected.
            if (safe == nullptr || safe->documentIdentity() != document || safe->recordArmed ||
                safe->patternsView->selectedChannelId != instrumentId)
                return;
            // A nonzero dueTime means the switch to this row's instrument still waits for the
            // audio side. Arming now could record with the old target, so the user is asked to
            // press again; there is no automatic retry.
            if (safe->typingTarget.dueTime != 0)
                safe->postStatus ("Wait for the input target switch, then arm this row again.", 2400);
            else
                safe->toggleAudioRecord();
            safe->patternsView->repaint();
        });
}

void MainComponent::patternsChanged()
{
    if (playbackMode == PlaybackMode::PAT)
    {
        // PAT mode needs a pattern to play, so losing the last one falls back to SONG. The
        // snapshot is marked dirty in either case, because in PAT mode the selection decides what
        // plays.
        if (!hasSelectedPattern())
        {
            playbackMode = PlaybackMode::SONG;
            postStatus ("PAT mode ended because the project has no patterns.", 1800);
            commandManager.commandStatusChanged();
        }
        snapshotDirty = true;
    }
    refreshTopBarModes();
    arrangeView->currentPatternId = patternsView->selectedPatternId;
    arrangeView->repaint();
    if (patternRail != nullptr)
        patternRail->selectPattern (patternsView->selectedPatternId);
}

void MainComponent::instrumentSelectionChanged()
{
    // Held notes are released while the old target still stands, so that their ends go where their
    // starts went.
    releaseHeldNotes();
    const auto selected = patternsView != nullptr ? patternsView->selectedChannelId : juce::String();
    const auto result = typingTarget.offer (selected, [this] { return engine.beginMidiFlush(); });
    // Publishing belongs to the main timer, which republishes a dirty snapshot on its next tick.
    if (result != PendingValue::unchanged)
        snapshotDirty = true;
    // A deferred switch waits for the flush, so the polling starts here. Other results need no
    // wait.
    if (result == PendingValue::deferred)
        settleTypingSwitch();
    commandManager.commandStatusChanged();
}

void MainComponent::settleTypingSwitch()
{
    // Kept in a local because the commit ends the wait, while releaseMidiFlush still needs the
    // number of the flush it releases. Zero means nothing is pending, which is also how a second
    // chain of retries comes to its end.
    const auto due = typingTarget.dueTime;
    if (due == 0)
        return;
    if (typingTarget.commitIfDue (engine.flushAcknowledged.load()))
    {
        // Until released, the audio side keeps dropping live input.
        engine.releaseMidiFlush (due);
        snapshotDirty = true;
        commandManager.commandStatusChanged();
        return;
    }
    // Not acknowledged yet: look again in about 33 ms rather than block the message thread. The
    // safe pointer ends the chain if the component is deleted in between.
    const juce::Component::SafePointer<MainComponent> safe (this);
    juce::Timer::callAfterDelay (33,
                                 [safe]
                                 {
                                     if (safe != nullptr)
                                         safe->settleTypingSwitch();
                                 });
}

bool MainComponent::isTypingTargetSettled() const
{
    const auto selected = patternsView != nullptr ? patternsView->selectedChannelId : juce::String();
    // Both tests are needed: no switch may be waiting, and the committed target must be the
    // channel selected now, as the selection can move before the target follows.
    return typingTarget.dueTime == 0 && typingTarget.current == selected;
}
} // namespace mirelo
