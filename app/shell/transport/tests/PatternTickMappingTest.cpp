/*
 * Checks the mapping at two levels: a table of bare numbers for the arithmetic, and small project
 * trees built in memory for the search through the arrangement. Together they pin the clip and
 * pattern boundaries, looping, offset clamping, the overflow guard and the rule that a single clip
 * must match.
 */
#include "app/shell/transport/PatternTickMapping.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mirelo
{
namespace
{
TEST (PatternTickMapping, MapsSongTicksIntoThePattern)
{
    // Used to drive the sum up to the edge of the 64-bit range and over it.
    constexpr auto big = std::numeric_limits<juce::int64>::max();
    struct Case
    {
        const char* name;
        // In the order of the function's parameters, so that a row reads like the call it makes.
        juce::int64 song, start, length, offset, patternLength;
        bool loop;
        std::optional<juce::int64> expected;
    };
    // A clip of 4000 ticks from 1000 ends before 5000, so that tick gives none. An offset of 9000
    // is pinned to 3839, so the non-looping clip plays one tick at 1000 and is already past the
    // end at 1001. In the last two rows big - 1 plus 1 just reaches big, while big - 1 plus big -
    // 1 must be turned away before it is added.
    const Case cases[] = {
        { "inside", 1100, 1000, 4000, 0, 3840, true, 100 },
        { "before the clip", 999, 1000, 4000, 0, 3840, true, std::nullopt },
        { "at the clip end", 5000, 1000, 4000, 0, 3840, true, std::nullopt },
        { "negative start", 10, -1, 4000, 0, 3840, true, std::nullopt },
        { "empty clip", 1000, 1000, 0, 0, 3840, true, std::nullopt },
        { "loops", 1000 + 3840 + 5, 1000, 8000, 0, 3840, true, 5 },
        { "offset loops", 1000 + 100, 1000, 8000, 3800, 3840, true, 60 },
        { "past a non-looping pattern", 1000 + 3840, 1000, 8000, 0, 3840, false, std::nullopt },
        { "offset beyond a non-looping pattern", 1001, 1000, 8000, 9000, 3840, false, std::nullopt },
        { "offset beyond clamps to the last tick", 1000, 1000, 8000, 9000, 3840, false, 3839 },
        { "negative offset clamps to 0", 1010, 1000, 8000, -50, 3840, true, 10 },
        { "no pattern length", 1010, 1000, 8000, 7, 0, true, 17 },
        { "no pattern length, negative offset", 1010, 1000, 8000, -7, 0, true, std::nullopt },
        { "overflow", big - 1, 0, big, big - 1, 0, true, std::nullopt },
        { "at the overflow edge", big - 1, 0, big, 1, 0, true, big },
    };
    for (const auto& c : cases)
        EXPECT_EQ (mapClipTickToPatternTick (c.song, c.start, c.length, c.offset, c.patternLength, c.loop),
                   c.expected)
            << c.name;
}
/** Pattern "p" of 3840 ticks and the clips given as {start, length, item type, ref}. */
juce::ValueTree projectWithClips (const std::vector<std::tuple<int, int, const char*, const char*>>& clips)
{
    // Clips sit two levels below the arrangement, inside a track, as the search expects. They
    // carry no offset and no loop property, so they start at tick 0 of the pattern and loop by
    // default.
    juce::ValueTree project (ids::PROJECT);
    juce::ValueTree patterns (ids::PATTERNS);
    patterns.appendChild (juce::ValueTree (ids::PATTERN, { { ids::id, "p" }, { ids::length, 3840 } }),
                          nullptr);
    project.appendChild (patterns, nullptr);
    juce::ValueTree track (ids::ARRTRACK);
    for (const auto& [start, length, type, ref] : clips)
        track.appendChild (juce::ValueTree (ids::ITEM, { { ids::start, start },
                                                         { ids::length, length },
                                                         { ids::itemType, type },
                                                         { ids::ref, ref } }),
                           nullptr);
    juce::ValueTree arrangement (ids::ARRANGEMENT);
    arrangement.appendChild (track, nullptr);
    project.appendChild (arrangement, nullptr);
    return project;
}

TEST (PatternTickMapping, OnlyASinglePlayingClipOfThePatternGivesAPlayhead)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<int, int, const char*, const char*>> clips;
        std::optional<juce::int64> expected;
    };
    // The rows share song tick 5000, where the clip from 0 gives 5000 % 3840 = 1160. A clip from
    // 4000 also plays there and makes the answer ambiguous, while one from 9000 has not begun. The
    // audio item refers to "p" as well, so only its type can rule it out.
    const Case cases[] = {
        { "one clip loops", { { 0, 7680, "pattern", "p" } }, 1160 },
        { "two clips both playing",
          { { 0, 7680, "pattern", "p" }, { 4000, 3840, "pattern", "p" } },
          std::nullopt },
        { "a second clip elsewhere", { { 0, 7680, "pattern", "p" }, { 9000, 3840, "pattern", "p" } }, 1160 },
        { "other patterns and audio do not count",
          { { 0, 7680, "pattern", "p" }, { 0, 7680, "pattern", "q" }, { 0, 7680, "audio", "p" } },
          1160 },
        { "no clip", {}, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (patternTickInSong (projectWithClips (c.clips), "p", 5000), c.expected) << c.name;
}
} // namespace
} // namespace mirelo
