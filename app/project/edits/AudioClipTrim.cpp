#include "app/project/document/ArrangementNodes.h"
#include "app/project/document/ProjectDocument.h"
#include "app/project/timebase/TempoMap.h"

#include <cmath>
#include <optional>

namespace mirelo
{
namespace
{
constexpr double twoTo63 = 9223372036854775808.0;

/** Rounds half away from zero; none when the value is not finite or leaves the int64 range. */
std::optional<juce::int64> roundedTicks (double ticks)
{
    if (!std::isfinite (ticks))
        return std::nullopt;
    const double rounded = std::round (ticks);
    if (rounded < -twoTo63 || rounded >= twoTo63)
        return std::nullopt;
    return static_cast<juce::int64> (rounded);
}

/** How far the clip's start moves, in ticks, when its left edge moves by frameDelta frames of an
    asset at sampleRate, the clip starting at startTick. */
std::optional<juce::int64> tickDeltaForFrames (const juce::ValueTree& project, juce::int64 startTick,
                                               juce::int64 frameDelta, double sampleRate)
{
    const auto timebase = project.getChildWithName (ids::TIMEBASE);
    const TempoMap tempoMap (static_cast<int> (timebase.getProperty (ids::ppq, 960)),
                             readTempoPoints (project));
    const auto& segments = tempoMap.getSegments();

    if (segments.size() == 1)
    {
        const double bpm = segments.front().bpm;
        const int ppq = tempoMap.getPpq();
        if (!std::isfinite (bpm) || bpm <= 0.0 || ppq <= 0)
            return std::nullopt;
        return roundedTicks (static_cast<double> (frameDelta) * bpm * ppq / (sampleRate * 60.0));
    }

    const auto seconds = tempoMap.ticksToSeconds (startTick) + static_cast<double> (frameDelta) / sampleRate;
    const auto newStart = roundedTicks (tempoMap.secondsToTicks (seconds));
    if (!newStart || !differenceFitsInt64 (*newStart, startTick))
        return std::nullopt;
    return *newStart - startTick;
}
} // namespace

bool ProjectDocument::trimAudioClip (juce::ValueTree clip, juce::int64 start, juce::int64 clipStart,
                                     juce::int64 clipLength)
{
    if (!isPlacedClipOfType (tree, clip, "audio") || start < 0)
        return false;

    const auto asset = childWithId (tree.getChildWithName (ids::ASSETS), clip[ids::ref].toString());
    if (!asset.hasType (ids::ASSET) || asset[ids::kind].toString() != "audio")
        return false;
    const auto frames = int64Property (asset, ids::frames);
    const auto sampleRate = static_cast<double> (asset.getProperty (ids::sampleRate, 0.0));
    if (clipStart < 0 || clipLength <= 0 || frames <= 0 || clipStart >= frames ||
        frames - clipStart < clipLength || !std::isfinite (sampleRate) || sampleRate <= 0.0)
        return false;

    const auto oldStart = int64Property (clip, ids::start);
    const auto oldClipStart = int64Property (clip, ids::clipStart);
    const auto oldClipLength = int64Property (clip, ids::clipLength);
    if (oldStart < 0 || oldClipStart < 0 || oldClipLength <= 0 || oldClipStart >= frames ||
        frames - oldClipStart < oldClipLength)
        return false;

    if (start == oldStart && clipStart == oldClipStart && clipLength == oldClipLength)
        return false;

    if (clipStart == oldClipStart)
    {
        // Only the right edge moves.
        if (start != oldStart)
            return false;
    }
    else
    {
        // The left edge moves and the clip's end inside the asset stays put; the caller's start
        // must be where the tempo map puts the moved edge.
        if (!sumFitsInt64 (oldClipStart, oldClipLength) || !sumFitsInt64 (clipStart, clipLength) ||
            oldClipStart + oldClipLength != clipStart + clipLength)
            return false;
        const auto tickDelta = tickDeltaForFrames (tree, oldStart, clipStart - oldClipStart, sampleRate);
        if (!tickDelta || !sumFitsInt64 (oldStart, *tickDelta) || start != oldStart + *tickDelta)
            return false;
    }

    undoManager->beginNewTransaction ("Trim audio clip");
    clip.setProperty (ids::start, start, undo());
    setClipOffset (clip, clipStart, undo());
    clip.setProperty (ids::clipLength, clipLength, undo());
    return true;
}
} // namespace mirelo
