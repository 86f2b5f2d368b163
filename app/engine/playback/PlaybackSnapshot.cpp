/*
 * Turns a project tree into a render description: build fills the time base first, then hands one
 * shared working state to five compile steps that write into the same snapshot. An invalid tree
 * leaves early with the defaults. The other functions adjust a built snapshot, record its first
 * error or convert levels.
 */
#include "app/engine/playback/PlaybackSnapshot.h"

#include "app/engine/playback/SnapshotBuild.h"
#include "app/project/document/ProjectIds.h"
#include "app/project/json/JsonNumbers.h"

#include <cmath>

namespace mirelo
{
std::shared_ptr<PlaybackSnapshot>
PlaybackSnapshot::build (const juce::ValueTree& project, double sampleRate, DeviceFactory& factory,
                         PlaybackMode playbackMode, const juce::String& selectedPatternId,
                         const juce::String& selectedInstrumentId, const juce::StringArray& soloedStripIds,
                         bool bypassMaster, AutomationTouchResolver* touchResolver,
                         const juce::StringArray& mutedChannelIds, const juce::StringArray& soloedChannelIds)
{
    auto snapshot = std::make_shared<PlaybackSnapshot>();
    if (!project.isValid() || !project.hasType (ids::PROJECT))
        return snapshot;

    // NaN and infinity fall back to 48000 as well. Only the snapshot's field is rounded; the
    // compile steps get the unrounded rate.
    const double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    snapshot->sampleRate = (std::int32_t) std::nearbyint (rate);
    snapshot->ppq = readInteger32 (project.getChildWithName (ids::TIMEBASE)[ids::ppq], 960);
    snapshot->tempoMap = buildTempoMap (project);
    snapshot->meterMap = buildMeterMap (project);
    snapshot->initialBpm = snapshot->tempoMap.getSegments().front().bpm;
    snapshot->timeBaseValid = true;

    // Filled by position, so the order must match the fields of SnapshotBuild; the five empty
    // braces are the id indexes and strip tables. Most members are references, so the state must
    // not outlive the arguments.
    SnapshotBuild build { project,
                          rate,
                          (int) std::ceil (2.0 * rate),
                          factory,
                          playbackMode,
                          selectedPatternId,
                          selectedInstrumentId,
                          soloedStripIds,
                          bypassMaster,
                          touchResolver,
                          mutedChannelIds,
                          soloedChannelIds,
                          {},
                          {},
                          {},
                          {},
                          {} };
    // Strips come before the channels and audio clips that refer to them by index, and patterns
    // before the clips that do.
    compileMixer (build, *snapshot);
    compileChannels (build, *snapshot);
    compileAutomation (build, *snapshot);
    compilePatterns (build, *snapshot);
    compileClips (build, *snapshot);
    return snapshot;
}

void PlaybackSnapshot::playPatternClipsOnce()
{
    for (auto& clip : patternClips)
    {
        if (!clip.loop || clip.patternIndex < 0 || clip.patternIndex >= (int) patterns.size())
            continue;
        const auto patternLength = patterns[(size_t) clip.patternIndex].lengthTicks;
        if (patternLength <= 0)
            continue;
        clip.loop = false;
        // With a pattern of 3840 ticks, a clip of 15360 shrinks to 3840, while one of 1920 keeps
        // its length.
        clip.lengthTicks = std::min (clip.lengthTicks, patternLength);
    }
}

void PlaybackSnapshot::setError (const juce::String& text)
{
    if (error.isEmpty())
        error = text;
}

float dbToGain (double dB)
{
    // 0 dB gives 1.0 and -20 dB gives 0.1.
    return (float) std::pow (10.0, dB / 20.0);
}
} // namespace mirelo
