/*
 * Changes and reports the transport state: playing, loop, PAT or SONG playback, record mode,
 * follow, solo and snap. The engine's atomics take effect directly, while loop, mode and solo
 * changes mark the snapshot dirty and reach playback when the timer tick publishes it. Refused
 * requests post a status message, and several also push the unchanged state back to the top bar so
 * that its controls match. Song positions are stored in samples and converted to ticks through a
 * tempo map built from the document.
 */
#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/views/arrange/ArrangeView.h"
#include "app/views/mixer/MixView.h"
#include "app/views/patterns/PatternsView.h"
#include "app/views/pianoroll/PianoRollView.h"

#include <cmath>
#include <limits>

namespace mirelo
{
// Starts or pauses in place: the playhead stays where it is, unlike stopPlayback, which returns it
// to zero. An active automation gesture and an AUDIO take are ended while the transport is still
// playing.
void MainComponent::togglePlayback()
{
    if (engine.playing.load())
        finishActiveAutomationGesture();
    if (engine.playing.load() && recordArmed && recordMode == RecordMode::AUDIO)
        stopAudioRecord();

    const bool nowPlaying = !engine.playing.load();
    // The flag is set even without an output. The message below explains why nothing moves.
    engine.playing.store (nowPlaying);
    if (nowPlaying)
        followSuspended = false;
    // The transport runs in the audio callback: without one the position cannot move.
    if (nowPlaying && !engine.hasOpenOutput())
        postStatus ("No audio output device: playback is off.", 2400);
    topBar.setFollowState (followPlayhead, followSuspended);
    topBar.setPlaying (nowPlaying);
}

void MainComponent::stopPlayback()
{
    // The take is saved before the transport stops; a SCORE arming stays.
    finishActiveAutomationGesture();
    if (recordArmed && recordMode == RecordMode::AUDIO)
        stopAudioRecord();
    engine.playing.store (false);
    engine.playheadSample.store (0);
    topBar.setPlaying (false);
}

// Leaves the playing flag alone, so a running transport carries on from the start.
void MainComponent::rewind()
{
    engine.playheadSample.store (0);
}

void MainComponent::toggleMetronome()
{
    const bool on = !engine.metronomeEnabled.load();
    engine.metronomeEnabled.store (on);
    topBar.setMetronomeOn (on);
}

// Gives the playhead as a whole tick, rounded down, so a tick counts once it has been reached:
// 959.6 gives 959. Without a usable sample rate the answer is 0.
juce::int64 MainComponent::enginePlayheadTick() const
{
    const auto rate = engine.deviceSampleRate;
    if (!(rate > 0.0))
        return 0;
    auto& project = const_cast<ProjectController&> (controller).getDocument().getTree();
    const auto ticks =
        std::floor (buildTempoMap (project).samplesToTicks (engine.playheadSample.load(), rate));
    if (!std::isfinite (ticks) || ticks <= 0.0)
        return 0;
    // The limit lies just below the largest 64-bit integer, about 9.223e18, so the cast is never
    // given a value out of range.
    return ticks >= 9.2e18 ? std::numeric_limits<juce::int64>::max() : (juce::int64) ticks;
}

// In PAT mode the button shows as on whatever loopEnabled says, and the second flag is false. The
// stored loop setting is kept for the return to SONG.
void MainComponent::refreshLoopButton()
{
    topBar.setLoopState (playbackMode == PlaybackMode::PAT || loopEnabled, playbackMode != PlaybackMode::PAT);
    if (arrangeView != nullptr)
        views[(size_t) View::Arrange]->repaint();
}

void MainComponent::toggleLoop()
{
    if (playbackMode == PlaybackMode::PAT)
    {
        postStatus ("PAT loops by definition.", 2400);
        // Pushes the actual state again, since the press changed nothing.
        refreshLoopButton();
        return;
    }
    if (!loopEnabled)
    {
        // Blocks turning the loop on during an armed AUDIO take; turning it off is still allowed.
        if (recordArmed && recordMode == RecordMode::AUDIO)
        {
            postStatus ("Disarm AUDIO recording before enabling Loop.", 2400);
            return;
        }
        // The first use creates a one-bar range at the bar holding the playhead. Later uses keep
        // the existing range. With a bar of 1920 ticks and the playhead at 5000, the remainder is
        // 1160, so the loop runs from 3840 to 5760.
        if (!loopRangeSet)
        {
            auto& document = controller.getDocument();
            const auto bar =
                snapDivisionTicks (SnapDivision::Bar, document.getPpq(), document.getTimeSignatureNumerator(),
                                   document.getTimeSignatureDenominator());
            auto p = enginePlayheadTick();
            if (bar > 1)
                p -= ((p % bar) + bar) % bar;
            loopStart = p;
            // Tested by subtraction because adding first could overflow. Near the limit the end is
            // held at the largest value.
            loopEnd = p > std::numeric_limits<juce::int64>::max() - bar
                          ? std::numeric_limits<juce::int64>::max()
                          : p + bar;
            loopRangeSet = true;
        }
    }
    loopEnabled = !loopEnabled;
    snapshotDirty = true;
    refreshLoopButton();
    commandManager.commandStatusChanged();
}

// Returns the stored range even while the loop is off. Use currentLoopRange for the range that
// playback repeats.
std::optional<std::pair<juce::int64, juce::int64>> MainComponent::loopRegion() const
{
    if (!loopRangeSet)
        return std::nullopt;
    return std::make_pair (loopStart, loopEnd);
}

// The view may hold the id of a pattern that has been deleted, so the id is looked up in the
// document. A failed lookup has no type and gives false.
bool MainComponent::hasSelectedPattern() const
{
    if (patternsView == nullptr || patternsView->selectedPatternId.isEmpty())
        return false;
    auto& project = const_cast<ProjectController&> (controller).getDocument().getTree();
    const auto pattern = project.getChildWithName (ids::PATTERNS)
                             .getChildWithProperty (ids::id, patternsView->selectedPatternId);
    return pattern.hasType (ids::PATTERN);
}

juce::int64 MainComponent::selectedPatternLength() const
{
    if (!hasSelectedPattern())
        return 0;
    auto& project = const_cast<ProjectController&> (controller).getDocument().getTree();
    return (juce::int64) project.getChildWithName (ids::PATTERNS)
        .getChildWithProperty (ids::id, patternsView->selectedPatternId)[ids::length];
}

void MainComponent::refreshTopBarModes()
{
    topBar.setPlaybackMode (playbackMode, hasSelectedPattern());
    refreshLoopButton();
}

// Returns true if the requested mode is in force afterwards, including when it already was. Each
// refusal refreshes the top bar so that its control falls back to the real mode.
bool MainComponent::setPlaybackMode (PlaybackMode mode)
{
    if (mode == playbackMode)
    {
        refreshTopBarModes();
        return true;
    }
    if (recordArmed || engine.recordingActive.load())
    {
        postStatus ("Stop recording before switching PAT / SONG mode.", 1800);
        refreshTopBarModes();
        return false;
    }
    if (mode == PlaybackMode::PAT && !hasSelectedPattern())
    {
        postStatus ("Select a pattern before enabling PAT mode.", 1800);
        refreshTopBarModes();
        return false;
    }
    playbackMode = mode;
    // The mode is also written into the document, so it belongs to the project and not just to
    // this window.
    controller.getDocument().writeAppExtensions ("playbackMode",
                                                 mode == PlaybackMode::PAT ? "pattern" : "song");
    refreshTopBarModes();
    snapshotDirty = true;
    commandManager.commandStatusChanged();
    return true;
}

void MainComponent::setRecordMode (RecordMode mode)
{
    if (mode == recordMode)
        return;
    if (recordArmed || takeState != 0)
    {
        postStatus ("Disarm recording before changing SCORE / AUDIO / AUTO mode.", 2400);
        topBar.setRecordMode (recordMode, false);
        return;
    }
    recordMode = mode;
    topBar.setRecordMode (mode, true);
    commandManager.commandStatusChanged();
    static const char* const announcements[] = { "SCORE selected: record captures notes.",
                                                 "AUDIO selected: Record asks for a destination track.",
                                                 "AUTO selected: unarmed controls are in Read." };
    // The texts must stay in the order of the RecordMode values, since the value is the index. The
    // clamp keeps the index inside the array.
    postStatus (announcements[juce::jlimit (0, 2, (int) mode)], 2400);
}

void MainComponent::toggleFollowPlayhead()
{
    // If follow is on but suspended, a press resumes it instead of turning it off. Otherwise a
    // press flips it.
    if (!(followPlayhead && followSuspended))
        followPlayhead = !followPlayhead;
    followSuspended = false;
    topBar.setFollowState (followPlayhead, false);
    if (followPlayhead && engine.playing.load() && arrangeView != nullptr)
        arrangeView->followPlayhead (true);
    postStatus (followPlayhead ? "Follow playhead enabled." : "Follow playhead disabled.", 2400);
}

void MainComponent::stripSolosChanged()
{
    snapshotDirty = true;
    if (arrangeView != nullptr)
        arrangeView->refreshFromProject();
    if (mixView != nullptr)
        mixView->refresh();
}

// An exclusive press leaves the strip as the sole solo, or clears it if it already was. From A and
// B, an exclusive press on A gives A, and a second one gives none. A plain press adds or removes
// one strip.
void MainComponent::toggleSolo (const juce::String& stripId, bool exclusive)
{
    if (stripId.isEmpty())
        return;
    if (exclusive)
    {
        const bool onlyThis = soloedStripIds.size() == 1 && soloedStripIds[0] == stripId;
        soloedStripIds.clear();
        if (!onlyThis)
            soloedStripIds.add (stripId);
    }
    else if (soloedStripIds.contains (stripId))
        soloedStripIds.removeString (stripId);
    else
        soloedStripIds.add (stripId);

    stripSolosChanged();
    postStatus (soloedStripIds.isEmpty() ? juce::String ("Solo cleared.")
                                         : juce::String (soloedStripIds.size()) + " solo active.",
                2400);
}

void MainComponent::setSnapDivision (SnapDivision division)
{
    snapDivision = division;
    topBar.setSnapDivision (division);
    if (arrangeView != nullptr)
        arrangeView->repaint();
    if (pianoRollView != nullptr)
        pianoRollView->repaint();
    postStatus ("Snap " + snapDivisionName (division), 2400);
}

// The range playback repeats, in ticks. PAT mode loops the whole selected pattern regardless of
// loopEnabled; SONG mode needs an enabled, non-empty range that does not start below zero.
std::optional<std::pair<juce::int64, juce::int64>> MainComponent::currentLoopRange() const
{
    if (playbackMode == PlaybackMode::PAT)
    {
        const auto length = selectedPatternLength();
        if (length > 0)
            return std::make_pair<juce::int64, juce::int64> (0, (juce::int64) length);
        return std::nullopt;
    }
    if (loopEnabled && loopRangeSet && 0 <= loopStart && loopStart < loopEnd)
        return std::make_pair (loopStart, loopEnd);
    return std::nullopt;
}

juce::int64 MainComponent::playheadTicks() const
{
    if (playbackMode == PlaybackMode::PAT)
        return 0;
    return enginePlayheadTick();
}

juce::int64 MainComponent::snappedPlayheadTicks() const
{
    auto& document = const_cast<ProjectController&> (controller).getDocument();
    const int ppq = document.getPpq();
    if (ppq < 1)
        return 0;
    // Assumes 48000 when no output is open, so that a position can still be worked out.
    const double rate = currentSampleRate() > 0.0 ? currentSampleRate() : 48000.0;
    const auto ticks = buildTempoMap (document.getTree()).samplesToTicks (engine.playheadSample.load(), rate);
    // The constant is two to the power of 63, the first value too large for the integer type. The
    // negated comparison also catches NaN.
    if (!std::isfinite (ticks) || !(ticks < 9223372036854775808.0))
        return std::numeric_limits<juce::int64>::max();
    // Rounds to the nearest tick before snapping, so 959.6 becomes 960 here, where
    // enginePlayheadTick gives 959.
    const auto t = std::max<juce::int64> ((juce::int64) std::llround (ticks), 0);
    return roundToNearestMultiple (t,
                                   snapDivisionTicks (snapDivision, ppq, document.getTimeSignatureNumerator(),
                                                      document.getTimeSignatureDenominator()));
}

//==============================================================================
} // namespace mirelo
