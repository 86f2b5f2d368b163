// The main component's recording: the Record toggle in its three modes, the audio take flow, the
// notes of SCORE recording, the touch gestures of AUTO and the recovery questions at start.

#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/shell/automation/TouchAutomationWriting.h"
#include "app/shell/flows/AudioRecordingFlow.h"
#include "app/shell/flows/RecoveryFlow.h"
#include "app/shell/flows/ScoreRecorder.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/common/SnapDivision.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "design/app/AppHeader.h"

#include <cmath>

namespace mirelo
{
namespace
{
// The same clock that wireRecording() hands to TouchAutomationWriting, so times from both sources
// can be compared. It is a running counter, not the time of day.
double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

juce::String armedModeName (RecordMode mode)
{
    return mode == RecordMode::AUDIO ? "AUDIO" : mode == RecordMode::AUTO ? "AUTO" : "SCORE";
}
} // namespace

// Fills recordingHooks first, because the audio and recovery flows are constructed with it. The
// views must exist by now too: one that is null at this point gets no recording or gesture
// callbacks from this method.
void MainComponent::wireRecording()
{
    // Plug-in parameter gestures become touches through this component's gesture operations.
    touchWriting =
        std::make_unique<TouchAutomationWriting> (touchAutomation, *this, publishing.getPoolSync(),
                                                  [] { return juce::Time::getMillisecondCounterHiRes(); });
    touchWriting->postStatus = [this] (const juce::String& text, int ms) { postStatus (text, ms); };
    recordingHooks.postStatus = [this] (const juce::String& text, int ms) { postStatus (text, ms); };
    recordingHooks.showArmed = [this] (bool armed) { topBar.setRecordArmed (armed); };
    recordingHooks.setModeChangeable = [this] (bool changeable)
    { topBar.setRecordMode (recordMode, changeable); };
    recordingHooks.refreshStates = [this] { commandManager.commandStatusChanged(); };
    recordingHooks.showSettings = [this] (int page) { showSettings (page); };
    recordingHooks.selectClip = [this] (const juce::ValueTree& clip)
    {
        if (arrangeView != nullptr)
            arrangeView->selectItem (clip);
    };
    recordingHooks.showMenu = [this] (juce::PopupMenu menu, std::function<void (int)> onResult)
    {
        // The target is picked when the menu opens, not when the hook is installed, so a header
        // that was built or replaced later is still found.
        juce::Component* target =
            shellHeader != nullptr ? static_cast<juce::Component*> (shellHeader.get()) : &topBar;
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target), std::move (onResult));
    };
    recordingHooks.snappedPlayheadTick = [this] { return snappedPlayheadTicks(); };

    audioRecording = std::make_unique<AudioRecordingFlow> (
        controller, engine, RecordSession { recordArmed, recordMode, playbackMode, loopEnabled },
        recordingHooks);
    scoreRecorder = std::make_unique<ScoreRecorder> (controller, engine);
    // The recorder gets a loop range only in SONG mode with looping on. In PAT mode the answer is
    // nullopt even if loopEnabled is still set.
    scoreRecorder->activeLoop = [this]() -> std::optional<std::pair<juce::int64, juce::int64>>
    {
        if (playbackMode == PlaybackMode::SONG && loopEnabled)
            return loopRegion();
        return std::nullopt;
    };
    recovery = std::make_unique<RecoveryFlow> (controller, *this, recordingHooks);
    // Importing a recovered take has to wait until nothing is armed and the previous take is no
    // longer being handled; either condition alone is not enough.
    recovery->canImportTake = [this]
    { return !recordArmed && audioRecording->getTakeState() == AudioRecordingFlow::TakeState::idle; };

    engine.onAbortedTake = [this] (const AudioTake& take) { audioRecording->recorderStopped (take); };

    topBar.onRecord = [this] { toggleAudioRecord(); };
    if (patternsView != nullptr)
    {
        patternsView->onRecordInstrument = [this] (juce::String channelId) { armPatternRow (channelId); };
        // True for one row at most per target: recording must be armed in SCORE mode and the
        // recorder's target must carry this channel id. The answer depends on recordArmed, so the
        // view needs a repaint when that flips.
        patternsView->isRecordingInto = [this] (juce::String channelId)
        {
            const auto& target = scoreRecorder->getTarget();
            return recordArmed && recordMode == RecordMode::SCORE && target.isValid() &&
                   target[ids::channel].toString() == channelId;
        };
    }
    // A generic lambda, so the arrange view and the mix view get the same three callbacks although
    // their types differ. Whichever view starts a gesture, it ends up in the one touchAutomation
    // object.
    const auto gestures = [this] (auto& view)
    {
        view.beginAutomationGesture =
            [this] (const juce::String& target, const juce::String& label, double value)
        { return beginAutomationGesture (target, label, value); };
        view.automationGestureValue = [this] (const juce::String& target, double value)
        { updateAutomationGesture (target, value); };
        view.endAutomationGesture = [this] (const juce::String& target, double value)
        { endAutomationGesture (target, value); };
    };
    if (arrangeView != nullptr)
        gestures (*arrangeView);
    if (mixView != nullptr)
        gestures (*mixView);

    // The application asks about earlier runs' work once its window is up.
    if (juce::JUCEApplicationBase::getInstance() != nullptr)
    {
        // The callback runs from the message queue after this method has returned, and the
        // component may have been deleted by then. The SafePointer turns null in that case and the
        // scan is dropped.
        juce::Component::SafePointer<MainComponent> self (this);
        juce::MessageManager::callAsync (
            [self]
            {
                if (self != nullptr)
                    self->scanRecoveredProjects();
            });
    }
}

//==============================================================================
bool MainComponent::toggleAudioRecord()
{
    // Only arming is refused while a take is being saved; when recordArmed is set the call goes
    // on, so recording can still be switched off. The command status is refreshed to bring the
    // button back in line with the unchanged state.
    if (!recordArmed && audioRecording->getTakeState() == AudioRecordingFlow::TakeState::saving)
    {
        postStatus ("The previous audio take is still being saved.", 2400);
        commandManager.commandStatusChanged();
        return true;
    }
    // AUDIO leaves the whole toggle, including its checks, to the audio flow. The other two modes
    // share toggleScoreOrAutoRecord().
    if (recordMode == RecordMode::AUDIO)
    {
        audioRecording->toggle();
        return true;
    }
    toggleScoreOrAutoRecord();
    return true;
}

// Flips recordArmed and brings the engine, the top bar and the score recorder into line with it.
// Everything that can refuse or that needs the old state comes before the flip.
void MainComponent::toggleScoreOrAutoRecord()
{
    // An empty result means arming may go ahead. It is asked only when arming, so disarming cannot
    // be blocked by the playback mode or by a pending typing target.
    const auto refusal = [this]() -> juce::String
    {
        if (playbackMode == PlaybackMode::PAT)
            return "Switch to SONG before recording.";
        // Notes played before the switch would go to the old target.
        if (recordMode == RecordMode::SCORE && typingTarget.dueTime != 0)
            return "Wait for the typing target switch before recording.";
        return {};
    };
    // A gesture still being held is finished before the flip, so that its values are written
    // rather than left open once recording is off.
    if (recordArmed)
        finishActiveAutomationGesture();
    else if (const auto text = refusal(); text.isNotEmpty())
    {
        postStatus (text, 1800);
        commandManager.commandStatusChanged();
        return;
    }
    recordArmed = !recordArmed;
    topBar.setRecordArmed (recordArmed);
    // The second argument says whether the mode may be changed. It is false while armed, because
    // the disarm branch below looks at recordMode to decide whether the score recorder has to be
    // ended.
    topBar.setRecordMode (recordMode, !recordArmed);
    if (recordArmed && recordMode == RecordMode::AUTO)
    {
        // AUTO takes its values from the gesture callbacks, not from recorded notes, so the
        // engine's recording flag stays off although recordArmed is true.
        engine.setAudioRecordingActive (false);
        postStatus ("AUTO armed: start playback and grab a control to Touch.", 2400);
    }
    else if (recordArmed)
    {
        const auto pattern = patternsView != nullptr ? patternsView->selectedPatternId : juce::String();
        const auto part = patternsView != nullptr ? patternsView->getSelectedInstrument() : juce::ValueTree();
        // The engine flag takes the result of begin(), not recordArmed, so the two are separate
        // states: the first says whether the engine records, the second what the Record button
        // shows.
        engine.setAudioRecordingActive (scoreRecorder->begin (pattern, part));
    }
    else
    {
        engine.setAudioRecordingActive (false);
        if (recordMode == RecordMode::SCORE)
            scoreRecorder->end();
    }
    // The rows ask isRecordingInto while recordArmed has just changed, so they have to be drawn
    // again.
    if (patternsView != nullptr)
        patternsView->repaint();
    commandManager.commandStatusChanged();
}

bool MainComponent::stopAudioRecord()
{
    audioRecording->stop();
    return true;
}

void MainComponent::chooseAudioRecordDestination()
{
    audioRecording->chooseDestination();
}

void MainComponent::armAudioRecord (const juce::String& targetMixerId, const juce::String& targetTrackName)
{
    audioRecording->arm (targetMixerId, targetTrackName);
}

void MainComponent::finishAudioRecord (const AudioTake& take,
                                       std::shared_ptr<AudioTakePlacementContext> context)
{
    audioRecording->finish (take, std::move (context));
}

// Returns true when quitting has to wait for an armed take or one being saved, and false when the
// caller can go on at once. In the first case tryQuit() is called again later through
// whenNoTake(), provided this component still exists.
bool MainComponent::deferQuitForAudioTake()
{
    const auto state = audioRecording->getTakeState();
    if (state != AudioRecordingFlow::TakeState::armed && state != AudioRecordingFlow::TakeState::saving)
        return false;
    juce::Component::SafePointer<MainComponent> self (this);
    audioRecording->whenNoTake (
        [self]
        {
            if (self != nullptr)
                self->tryQuit();
        });
    return true;
}

//==============================================================================
int MainComponent::beginAutomationGesture (const juce::String& target, const juce::String& label,
                                           double value)
{
    // The result tells the view what to do with the control: 0 means no recording is involved, 1
    // means a touch has started, 2 means the gesture was refused. The checks run in order, from
    // armed to mode to playback, so the message names the first obstacle.
    if (!recordArmed)
    {
        const auto lane = controller.getDocument()
                              .getTree()
                              .getChildWithName (ids::AUTOMATION)
                              .getChildWithProperty (ids::target, target);
        // A lane without the enabled property counts as enabled. If the project has no AUTOMATION
        // node or no lane for this target, the lookup gives an invalid tree, hasType() is false
        // and the control stays freely editable.
        if (lane.hasType (ids::LANE) && (bool) lane.getProperty (ids::enabled, true))
        {
            showTransientStatus ("Automation is in Read. Arm AUTO to write this control.");
            return 2;
        }
        return 0;
    }
    if (recordMode != RecordMode::AUTO)
    {
        showTransientStatus ("Disarm " + armedModeName (recordMode) +
                             " recording before editing this control.");
        return 2;
    }
    // Touch values are stored at the engine's playhead tick, so a moving playhead is needed to
    // spread them over time.
    if (!engine.playing.load())
    {
        showTransientStatus ("Start playback before writing Touch automation.");
        return 2;
    }
    const auto started =
        touchAutomation.beginTouch (target, label, value, mirelo::enginePlayheadTick (engine), nowMs());
    switch (started.status)
    {
        case TouchStartResult::started:
            // A new lane changes what the engine has to play, so the snapshot is marked for
            // renewal as soon as the lane appears, before any value is finished.
            if (started.laneCreated)
                snapshotDirty = true;
            showTransientStatus ("Touch writing " + label + ".");
            return 1;
        case TouchStartResult::otherTarget:
            showTransientStatus ("Finish the current automation gesture first.");
            return 2;
        case TouchStartResult::laneDisabled:
            showTransientStatus ("This automation lane is disabled; enable it before Touch.");
            return 2;
        case TouchStartResult::cannotStart:
            showTransientStatus ("This control cannot be automated.");
            return 2;
        default:
            break;
    }
    return 2;
}

void MainComponent::updateAutomationGesture (const juce::String& target, double value)
{
    // The views are repainted only if the value was taken; a move for a target without an active
    // touch costs no redraw.
    if (touchAutomation.recordTouchValue (target, value, mirelo::enginePlayheadTick (engine), nowMs()))
    {
        if (arrangeView != nullptr)
            arrangeView->repaint();
        if (mixView != nullptr)
            mixView->repaint();
    }
}

void MainComponent::endAutomationGesture (const juce::String& target, double value)
{
    const auto written = touchAutomation.finishTouch (target, value, mirelo::enginePlayheadTick (engine),
                                                      ticksPerMillisecondAtPlayhead());
    // A pending result marks the snapshot as well, but the message waits for an actual write, so
    // the user is not told of something that has not happened yet.
    if (written.written || written.pending)
        snapshotDirty = true;
    if (written.written)
        showTransientStatus ("Touch automation written.");
}

// Ends whichever touch is active without being told its target or a last value, for callers such
// as the disarm path that do not know the control. Does nothing when no touch is active.
void MainComponent::finishActiveAutomationGesture()
{
    if (touchAutomation.activeTarget())
    {
        const auto written = touchAutomation.finishActiveTouch (mirelo::enginePlayheadTick (engine),
                                                                ticksPerMillisecondAtPlayhead());
        if (written.written || written.pending)
            snapshotDirty = true;
        if (written.written)
            showTransientStatus ("Touch automation written.");
    }
}

// Converts beats per minute to ticks per millisecond with the tempo under the playhead. At 120 bpm
// and 960 ticks per quarter this is 120 * 960 / 60000 = 1.92. A tempo change elsewhere in the song
// does not enter into it.
double MainComponent::ticksPerMillisecondAtPlayhead() const
{
    const auto& map = engine.tempoMap;
    return map.bpmAtTick (mirelo::enginePlayheadTick (engine)) * map.getPpq() / 60000.0;
}

//==============================================================================
juce::ValueTree MainComponent::findScoreRecordTarget()
{
    // Without a patterns view the recorder is asked with an empty id and an invalid tree, the same
    // fallback that toggleScoreOrAutoRecord() passes to begin().
    const auto pattern = patternsView != nullptr ? patternsView->selectedPatternId : juce::String();
    const auto part = patternsView != nullptr ? patternsView->getSelectedInstrument() : juce::ValueTree();
    return scoreRecorder->findTarget (pattern, part);
}

void MainComponent::drainRecordedNotes()
{
    scoreRecorder->drain();
}

void MainComponent::writeRecordedNote (std::int64_t startSample, std::int64_t endSample, int note,
                                       int velocity)
{
    scoreRecorder->writeRecordedNote (startSample, endSample, note, velocity);
}

void MainComponent::recordingTimerStep()
{
    // Held notes keep the draining going after the engine flag has dropped; otherwise a key
    // released just after recording stopped would never have its end collected.
    if (engine.recordingActive.load() || scoreRecorder->hasHeldNotes())
        drainRecordedNotes();
}

//==============================================================================
void MainComponent::scanRecoveredProjects()
{
    recovery->scanRecoveredProjects();
}

void MainComponent::scanRecoveredTakes()
{
    recovery->scanRecoveredTakes();
}

} // namespace mirelo
