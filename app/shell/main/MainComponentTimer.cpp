/*
 * Runs the main component's periodic work at about 30 ticks a second, driven by display frames or,
 * without a window, by a timer. Each tick compares counters kept by the engine with the values
 * last seen, reacts to what changed, and publishes a new playback snapshot if something marked it
 * dirty. It then computes one transport readout and passes it to the top bar, shell header, status
 * bar and playheads. The order inside the tick matters: devices are prepared before the snapshot
 * that names their generation is published.
 */
#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/MeterMap.h"
#include "app/project/timebase/TempoMap.h"
#include "app/shell/automation/TouchAutomationWriting.h"
#include "app/shell/panels/SettingsWindow.h"
#include "app/shell/status/AppStatus.h"
#include "app/shell/status/StatusLine.h"
#include "app/shell/status/TransportReadout.h"
#include "app/shell/transport/PatternTickMapping.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/lanes/AppLowerLanes.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"
#include "app/views/workspace/WorkspaceTitles.h"
#include "design/app/AppHeader.h"
#include "design/tokens/Palette.h"

#include <cmath>

namespace mirelo
{
namespace
{
// At about 33 ms a tick, the MIDI light stays on for four or five ticks after the last message,
// long enough for a single note to be seen.
constexpr double midiLitMs = 150.0;
} // namespace

// Zero means that no output is open. Callers test for a rate above zero before converting samples
// to ticks.
double MainComponent::currentSampleRate() const
{
    return engine.hasOpenOutput() ? engine.deviceSampleRate : 0.0;
}

// An expired message is not erased, it just stops being returned, so no separate step is needed to
// clear it.
juce::String MainComponent::liveStatusMessage() const
{
    return statusExpiry > juce::Time::getMillisecondCounterHiRes() ? statusMessage : juce::String();
}

PoolDocument MainComponent::poolDocument() const
{
    auto& project = const_cast<ProjectController&> (controller);
    return { project.getDocument().getTree(), documentIdentity(), project.getMediaSourceArchive() };
}

// Gathers mode, selection, mutes, solos and loop into one request. It does not clear the dirty
// flag; the timer tick does that after the call.
void MainComponent::publishPlaybackSnapshot()
{
    PlaybackPublishRequest request;
    request.playbackMode = playbackMode;
    if (patternsView != nullptr)
    {
        request.selectedPatternId = patternsView->selectedPatternId;
        request.selectedInstrumentId = patternsView->selectedChannelId;
    }
    request.soloedStripIds = soloedStripIds;
    request.mutedChannelIds = mutedInstrumentIds;
    request.soloedChannelIds = soloedInstrumentIds;
    if (const auto range = currentLoopRange())
        request.loopRangeTicks = PlaybackPublishRequest::TickRange { range->first, range->second };
    // Names the device preparation this snapshot belongs to. The timer tick updates the number
    // before it publishes, so the two agree.
    publishing.poolGeneration = seenDevicePreparations;
    publishing.publishPlaybackSnapshot (poolDocument(), std::move (request));
    // Read after publishing, so it reflects this attempt. While it is not empty the status line is
    // drawn in the danger colour.
    mixerOfflineMessage = publishing.mixerStatusText;
}

// Gives the arrangement clip the piano roll was opened from, or an invalid tree. The stored clip
// is checked again on each call because it may since have been deleted, left behind by a change of
// document, or pointed at another pattern.
juce::ValueTree MainComponent::pianoRollSourceClip() const
{
    if (pianoRollView == nullptr || pianoRollClipDocument == 0 || pianoRollClipDocument != documentIdentity())
        return {};
    const auto& clip = pianoRollClip;
    // A clip still in place sits two levels below the arrangement, as clip, track, arrangement. A
    // removed clip has no parent and fails here.
    if (!clip.hasType (ids::ITEM) || !belongsToDocument (clip) ||
        !clip.getParent().getParent().hasType (ids::ARRANGEMENT) ||
        clip[ids::itemType].toString() != "pattern" ||
        clip[ids::ref].toString() != pianoRollView->getTargetPatternId())
        return {};
    return clip;
}

void MainComponent::parentHierarchyChanged()
{
    updateWindowTitles();
    // Off screen no frames come, so the timer takes the tick back.
    if (getPeer() == nullptr && !isTimerRunning())
        startTimerHz (30);
}

// Thins display frames to 30 ticks a second. On a 60 Hz display frames come about 16.7 ms apart,
// so roughly every second one reaches the tick.
void MainComponent::frameTick()
{
    constexpr double periodMs = 1000.0 / 30.0;
    constexpr double earlyMs = 2.0; // frames jitter around the period
    // Frames are arriving, so the fallback timer must stop or both would drive the tick.
    if (isTimerRunning())
        stopTimer();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // A frame that comes up to 2 ms before its due time is accepted. Without this margin, slight
    // jitter would push the tick to the next frame and make the rate uneven.
    if (now + earlyMs < nextFrameTickMs)
        return;
    // The next due time normally counts from the last due time, so small delays do not add up.
    // After a delay of more than one period it restarts from now, which avoids a burst of catch-up
    // ticks. Due at 1000 and run at 1010 gives 1033.3; run at 1050 gives 1083.3.
    nextFrameTickMs = now - nextFrameTickMs > periodMs ? now + periodMs : nextFrameTickMs + periodMs;
    timerCallback();
}

// One tick of housekeeping. Engine state is read first, the snapshot is published in the middle,
// and the displays are refreshed last so that they show the result of this tick.
void MainComponent::timerCallback()
{
    engine.publisher.collect();
    // Clamped before the cast, because a negative number would turn into a huge unsigned one and
    // drop every pending entry.
    touchAutomation.dropPending ((juce::uint64) std::max<std::int64_t> (engine.publisher.acknowledged(), 0));

    // Counters are compared for inequality, so several wraps between two ticks are handled once.
    // On a wrap, a control still being touched has its pass flushed with its current value, and
    // the range is handed over end first, then start.
    if (const auto wraps = engine.loopWrapCount.load(); wraps != seenLoopWraps)
    {
        seenLoopWraps = wraps;
        const auto range = currentLoopRange();
        const auto target = touchAutomation.activeTarget();
        if (range.has_value() && target.has_value() && touchAutomation.isTouchingTarget (*target))
            if (const auto value = touchAutomation.liveValueFor (*target))
                if (touchAutomation
                        .flushTouchPass (*target, *value, range->second, range->first,
                                         juce::Time::getMillisecondCounterHiRes())
                        .written)
                    snapshotDirty = true;
    }

    // Notes reach the pattern while recording, and the recorded-note queue is emptied every tick.
    recordingTimerStep();

    if (const auto changes = engine.stateChangeCounter.load(); changes != seenDeviceChanges)
    {
        seenDeviceChanges = changes;
        // An armed AUDIO take whose writer has gone can no longer record, so it is stopped here
        // instead of staying armed.
        if (recordArmed && recordMode == RecordMode::AUDIO && engine.recorder.activeWriter.load() == nullptr)
            stopAudioRecord();
        if (auto* settings = settingsWindows.getWindow())
            settings->refreshDeviceLocks();
    }

    // The state before the revival attempt is kept, so that the loss is announced on the tick it
    // appears and not again on each tick while the device is away.
    const bool wasLost = engine.isDeviceLost();
    if (engine.reviveLostDevice (juce::Time::getMillisecondCounterHiRes()))
        postStatus ("The audio device is back.", 2400);
    else if (!wasLost && engine.isDeviceLost())
        postStatus ("The audio device went away: playback is off until it returns.", 2400);

    const auto started = engine.startGeneration.load();
    if (started != seenDevicePreparations)
    {
        // Stored before the publishing step further down, which sends this number as the pool
        // generation. The pool is prepared with the new rate and block size before that snapshot
        // goes out.
        seenDevicePreparations = started;
        devicePool.prepare (engine.deviceSampleRate, engine.deviceBlockSize);
        publishing.getPoolSync().devicesMayHaveChanged();
        snapshotDirty = true;
    }
    if (devicePool.anyLatencyChanged())
        snapshotDirty = true;
    if (touchWriting != nullptr)
        touchWriting->writeTouchAutomation (poolDocument(), devicePool);
    if (devicePool.anyStateChanged())
        controller.markChanged();
    // A live-MIDI switch waits for its flush; the audio callback keeps rendering meanwhile.
    const bool typingPending = typingTarget.dueTime != 0;
    // Accepted only if no further start has happened since the check above. Otherwise the next
    // tick prepares the devices for the newer start first.
    if (typingPending && engine.startGeneration.load() == seenDevicePreparations)
        engine.acceptedGeneration.store (seenDevicePreparations);
    // While a typing switch is pending the flag stays set, so the publish is postponed to a later
    // tick and not lost.
    if (snapshotDirty && !typingPending)
    {
        publishPlaybackSnapshot();
        snapshotDirty = false;
    }

    const double sampleRate = currentSampleRate();
    auto& document = controller.getDocument();
    if (lowerLanes != nullptr && sampleRate > 0.0)
        if (auto* lanes = dynamic_cast<AppLowerLanes*> (lowerLanes.get()))
        {
            // Uses the audible position, not the playhead sample. Ticks divided by ticks per beat
            // give beats: 1440 ticks at 480 is 3. The lower bound of 1 prevents division by zero.
            const auto ticks = engine.tempoMap.samplesToTicks (engine.audiblePosition.load(), sampleRate);
            lanes->setPlayheadBeats (ticks / std::max (document.getPpq(), 1));
        }

    TransportReadoutInput input;
    input.playheadSample = engine.playheadSample.load();
    input.sampleRate = sampleRate;
    input.patternMode = playbackMode == PlaybackMode::PAT;
    input.patternLength = input.patternMode ? selectedPatternLength() : 0;
    input.tempoMap = &engine.tempoMap;
    input.meterMap = &engine.meterMap;
    input.projectBpm = document.getBpm();
    input.numerator = document.getTimeSignatureNumerator();
    input.denominator = document.getTimeSignatureDenominator();
    input.ppq = document.getPpq();
    const auto readout = computeTransportReadout (input);

    refreshReadouts (sampleRate, readout);
    refreshPlayheads (sampleRate, readout.position, input.playheadSample);

    const double cpu = engine.deviceManager.getCpuUsage() * 100.0;
    topBar.setCpuPercent (juce::roundToInt (cpu));

    const auto now = juce::Time::getMillisecondCounterHiRes();
    // Each change of the message count moves the end of the lit time forward, so steady input
    // keeps the light on without flicker.
    if (const auto stamp = engine.midiInput.messageCount.load(); stamp != seenMidiStamp)
    {
        seenMidiStamp = stamp;
        midiActiveUntil = now + midiLitMs;
    }
    // The top bar is called on a change of the light, not on every tick.
    if (const bool lit = midiActiveUntil > now; lit != midiActiveShown)
    {
        midiActiveShown = lit;
        topBar.setMidiInputState (hasMidiInputs, lit, midiInputNames);
    }

    if (arrangeView != nullptr && arrangeView->isShowing())
        arrangeView->followPlayhead (followPlayhead && !followSuspended);
    if (mixView != nullptr && mixView->isShowing())
        mixView->updateMeters();

    statusLabel.setText (composeStatusText (sampleRate), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId,
                           mixerOfflineMessage.isNotEmpty() ? palette::danger : palette::faint);
}

// Passes the readout to the top bar on every call, then collects what the shell header and status
// bar show into one value. If it equals the value shown last, the shell components are left
// untouched.
void MainComponent::refreshReadouts (double sampleRate, const TransportReadout& readout)
{
    const auto key = controller.getDocument().getKey();
    topBar.setReadout (readout.positionText, readout.timeText, readout.tempo, readout.numerator,
                       readout.denominator, key);

    ShellReadout next;
    // The component pointers are part of the comparison, so a newly created header or status bar
    // is filled even when no figure has changed.
    next.header = shellHeader.get();
    next.status = shellStatus.get();
    if (shellHeader != nullptr)
    {
        next.tempo = juce::String (readout.tempo, 2);
        next.signature = juce::String (readout.numerator) + "/" + juce::String (readout.denominator);
        next.key = key;
        next.position = readout.positionText;
        next.time = readout.timeText;
        const bool playing = engine.playing.load();
        // 1 is playing, 2 is stopped away from the start, 0 is stopped at the start.
        next.transport = playing ? 1 : engine.playheadSample.load() > 0 ? 2 : 0;
        next.songMode = playbackMode == PlaybackMode::SONG;
        next.patternSelected = hasSelectedPattern();
        next.recording = recordArmed || engine.recordingActive.load();
        next.metronome = engine.metronomeEnabled.load();
        next.rate = sampleRate > 0.0 ? kilohertzText (sampleRate) + " kHz" : "Audio off";
        auto* device = engine.hasOpenOutput() ? engine.deviceManager.getCurrentAudioDevice() : nullptr;
        next.depth = device != nullptr ? juce::String (device->getCurrentBitDepth()) + " bit" : "";
        next.peakLeft = engine.peakLeft.load();
        next.peakRight = engine.peakRight.load();
        // Kept apart from the comparison below, with its own remembered state, so the opacity is
        // set just when availability changes.
        if (const bool available = selectionStartTick().has_value(); available != headerPlayFromSelection)
        {
            headerPlayFromSelection = available;
            shellHeader->setOpacityState ("Play from selection", available);
        }
    }
    if (shellStatus != nullptr)
    {
        next.project = liveStatusMessage();
        next.project = next.project.isNotEmpty() ? next.project : "Project: " + controller.getProjectTitle();
        next.blockSize = engine.deviceBlockSize;
        next.cpuPercent = juce::roundToInt (engine.deviceManager.getCpuUsage() * 100.0);
        next.ready = !controller.isDirty();
        next.sampleRate = sampleRate;
    }
    // The early return depends on the comparison covering each field. A new field left out of it
    // would change without reaching the screen.
    if (next == shownShellReadout)
        return;
    shownShellReadout = next;

    if (shellHeader != nullptr)
    {
        shellHeader->setLabelText ("Tempo", next.tempo);
        shellHeader->setLabelText ("Time signature", next.signature);
        shellHeader->setLabelText ("Key", next.key);
        shellHeader->setNodeText (26, 0, next.position);
        shellHeader->setNodeText (27, 0, next.time);
        shellHeader->setTransportState (next.transport);
        shellHeader->setPlayMode (next.songMode, next.patternSelected);
        shellHeader->setRecording (next.recording);
        shellHeader->setMetronome (next.metronome);
        shellHeader->setNodeText (53, 0, next.rate);
        shellHeader->setNodeText (53, 1, next.depth);
        shellHeader->setMeterLevels (next.peakLeft, next.peakRight);
    }
    // These figures are taken afresh, but a push needs a difference in the collected value. A
    // processor load moving from 12.2 to 12.4 rounds to 12 both times and causes no update by
    // itself.
    if (auto* status = dynamic_cast<AppStatus*> (shellStatus.get()))
    {
        status->setProjectReadout (controller.getProjectTitle(), liveStatusMessage());
        status->setEngineReadout (engine.hasOpenOutput() ? sampleRate : 0.0, engine.deviceBlockSize,
                                  engine.deviceManager.getCpuUsage() * 100.0, !controller.isDirty());
    }
}

bool MainComponent::ShellReadout::operator== (const ShellReadout& o) const
{
    return header == o.header && status == o.status && tempo == o.tempo && signature == o.signature &&
           key == o.key && position == o.position && time == o.time && rate == o.rate && depth == o.depth &&
           project == o.project && sampleRate == o.sampleRate && transport == o.transport &&
           blockSize == o.blockSize && cpuPercent == o.cpuPercent && songMode == o.songMode &&
           patternSelected == o.patternSelected && recording == o.recording && metronome == o.metronome &&
           ready == o.ready && peakLeft == o.peakLeft && peakRight == o.peakRight;
}

// Moves the playheads of the pattern view and the piano roll. PAT mode uses the position from the
// readout, while SONG mode uses the raw playhead sample and maps it into a pattern. A tick of -1
// means there is no position to show.
void MainComponent::refreshPlayheads (double sampleRate, juce::int64 position, juce::int64 unwrapped)
{
    const bool playing = engine.playing.load();
    const int ppq = controller.getDocument().getPpq();
    // Needs a sample rate above zero; both places that call it have tested that.
    auto songTick = [&]
    { return (juce::int64) std::llround (engine.tempoMap.samplesToTicks (unwrapped, sampleRate)); };

    juce::int64 patternTick = -1;
    if (playing && sampleRate > 0.0 && playbackMode == PlaybackMode::PAT && ppq > 0)
        patternTick = (juce::int64) std::llround (engine.tempoMap.samplesToTicks (position, sampleRate));
    else if (playing && sampleRate > 0.0 && playbackMode == PlaybackMode::SONG && patternsView != nullptr)
        patternTick = patternTickInSong (controller.getDocument().getTree(), patternsView->selectedPatternId,
                                         songTick())
                          .value_or (-1);
    if (patternsView != nullptr)
        patternsView->setPlayheadTick (patternTick);

    if (pianoRollView != nullptr)
    {
        // In SONG mode the roll follows the clip it was opened from, whereas the pattern view goes
        // by its selected pattern, so the two may show different ticks.
        juce::int64 rollTick = -1;
        if (playbackMode == PlaybackMode::PAT)
            rollTick = patternTick;
        else if (playing && sampleRate > 0.0)
            if (const auto clip = pianoRollSourceClip(); clip.isValid())
                rollTick =
                    clipPatternTick (controller.getDocument().getTree(), clip, songTick()).value_or (-1);
        pianoRollView->setPlayheadTick (rollTick, followPlayhead && !followSuspended && playing);
    }
}

// Collects the state the status line depends on and leaves the wording and the choice between
// messages to composeStatusLine.
juce::String MainComponent::composeStatusText (double sampleRate) const
{
    StatusLineState state;
    state.mixerWarning = mixerOfflineMessage;
    state.savingTake = takeState == 3;
    state.armed = recordArmed;
    state.recordMode = (int) recordMode;
    state.playing = engine.playing.load();
    if (const auto target = touchAutomation.activeTarget())
        state.touching = touchAutomation.isTouchingTarget (*target);
    state.engineRecording = engine.recordingActive.load();
    state.droppedEvents = engine.droppedMidiEvents.load();
    if (patternsView != nullptr && patternsView->selectedChannelId.isNotEmpty())
    {
        auto& project = const_cast<ProjectController&> (controller).getDocument().getTree();
        // If the selected channel no longer exists, the lookup gives an invalid tree and the name
        // is read as an empty string.
        const auto channel = project.getChildWithName (ids::CHANNELS)
                                 .getChildWithProperty (ids::id, patternsView->selectedChannelId);
        state.typingChannelName = channel[ids::name].toString();
        state.typingRange = typing.rangeLabel();
        state.typingSettled = isTypingTargetSettled();
    }
    state.liveMessage = liveStatusMessage();
    state.sampleRate = sampleRate;
    state.blockSize = engine.deviceBlockSize;
    if (dockedView.has_value())
        state.dockedViewName = workspaceViewName (*dockedView);
    return composeStatusLine (state);
}
} // namespace mirelo
