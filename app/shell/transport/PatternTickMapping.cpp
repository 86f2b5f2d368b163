/*
 * Translates a song position into a position inside a pattern. The arithmetic works on plain
 * numbers, a second function feeds it from a clip and its pattern in the project tree, and a third
 * runs that over the arrangement's clips. An empty optional passes up through them as "not playing
 * here".
 */
#include "app/shell/transport/PatternTickMapping.h"

#include "app/project/document/ProjectIds.h"

#include <limits>

namespace mirelo
{
std::optional<juce::int64> mapClipTickToPatternTick (juce::int64 songTick, juce::int64 clipStart,
                                                     juce::int64 clipLength, juce::int64 clipStartOffset,
                                                     juce::int64 patternLength, bool loop)
{
    // The clip's end is exclusive. Comparing the difference with the length avoids forming start
    // plus length, which could overflow.
    if (clipStart < 0 || clipLength < 1 || songTick < clipStart || songTick - clipStart >= clipLength)
        return std::nullopt;

    auto offset = clipStartOffset;
    // An offset past the pattern is pinned to its last tick: 9000 in 3840 ticks becomes 3839.
    if (patternLength > 0)
        offset = juce::jlimit<juce::int64> (0, patternLength - 1, offset);
    else if (offset < 0)
        return std::nullopt;

    const auto intoClip = songTick - clipStart;
    if (offset > std::numeric_limits<juce::int64>::max() - intoClip)
        return std::nullopt;
    const auto t = intoClip + offset;

    if (patternLength <= 0)
        return t;
    // For example, 100 ticks into the clip with an offset of 3800 give 3900, which wraps to 60.
    if (loop)
        return t % patternLength;
    return t < patternLength ? std::optional<juce::int64> (t) : std::nullopt;
}

std::optional<juce::int64> clipPatternTick (const juce::ValueTree& project, const juce::ValueTree& clip,
                                            juce::int64 songTick)
{
    const auto pattern =
        project.getChildWithName (ids::PATTERNS).getChildWithProperty (ids::id, clip[ids::ref].toString());
    // A ref that matches no pattern gives an invalid tree and so a length of 0, and the clip then
    // maps without wrapping.
    const auto patternLength = pattern.hasType (ids::PATTERN) ? (juce::int64) pattern[ids::length] : 0;
    return mapClipTickToPatternTick (songTick, (juce::int64) clip[ids::start],
                                     (juce::int64) clip[ids::length], (juce::int64) clip[ids::clipStart],
                                     patternLength, (bool) clip.getProperty (ids::loop, true));
}

std::optional<juce::int64> patternTickInSong (const juce::ValueTree& project, const juce::String& patternId,
                                              juce::int64 songTick)
{
    std::optional<juce::int64> found;
    int matches = 0;
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
        for (const auto& clip : track)
            if (clip.hasType (ids::ITEM) && clip[ids::itemType].toString() == "pattern" &&
                clip[ids::ref].toString() == patternId)
                if (const auto tick = clipPatternTick (project, clip, songTick))
                {
                    // Holds the latest match, which counts only if no other clip plays here too.
                    found = tick;
                    ++matches;
                }
    return matches == 1 ? found : std::nullopt;
}
} // namespace mirelo
