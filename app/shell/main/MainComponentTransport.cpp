#include "app/shell/main/MainComponent.h"

#include "app/project/document/ProjectIds.h"
#include "app/project/timebase/TempoMap.h"
#include "app/views/patterns/PatternsView.h"

#include <cmath>
#include <limits>

namespace mirelo
{
void MainComponent::togglePlayback()
{
    if (engine.playing.load() && recordArmed && recordMode == RecordMode::AUDIO)
        stopAudioRecord();

    const bool nowPlaying = !engine.playing.load();
    engine.playing.store (nowPlaying);
    if (nowPlaying)
        followSuspended = false;
    topBar.setFollowState (followPlayhead, followSuspended);
    topBar.setPlaying (nowPlaying);
}

void MainComponent::stopPlayback()
{
    // The take is saved before the transport stops; a SCORE arming stays.
    if (recordArmed && recordMode == RecordMode::AUDIO)
        stopAudioRecord();
    engine.playing.store (false);
    engine.playheadSample.store (0);
    topBar.setPlaying (false);
}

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
    return ticks >= 9.2e18 ? std::numeric_limits<juce::int64>::max() : (juce::int64) ticks;
}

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
        refreshLoopButton();
        return;
    }
    if (!loopEnabled)
    {
        if (recordArmed && recordMode == RecordMode::AUDIO)
        {
            postStatus ("Disarm AUDIO recording before enabling Loop.", 2400);
            return;
        }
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

std::optional<std::pair<juce::int64, juce::int64>> MainComponent::loopRegion() const
{
    if (!loopRangeSet)
        return std::nullopt;
    return std::make_pair (loopStart, loopEnd);
}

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
    controller.getDocument().writeAppExtensions ("playbackMode",
                                                 mode == PlaybackMode::PAT ? "pattern" : "song");
    refreshTopBarModes();
    snapshotDirty = true;
    commandManager.commandStatusChanged();
    return true;
}

//==============================================================================
bool MainComponent::toggleAudioRecord()
{
    return false;
}

bool MainComponent::stopAudioRecord()
{
    return false;
}

} // namespace mirelo
