/*
 * Checks where a pattern's notes land in a clip: which occurrences fall into a window, how they
 * are thinned to a limit, and how they are cut at the clip's end. Most tests feed the same bar of
 * four notes to collectPatternNoteOccurrences and compare start ticks; the last calls
 * patternNoteClipPosition directly for the shift by a clip start.
 */
#include "app/views/arrange/PatternNoteOccurrences.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Start, length and key of four notes on the beats of a 3840-tick pattern. Each lasts half a beat,
// which leaves gaps that a window can fall into.
const std::vector<PreviewNote> bar { { 0, 480, 60 }, { 960, 480, 62 }, { 1920, 480, 64 }, { 2880, 480, 65 } };

std::vector<juce::int64> startsOf (const std::vector<NoteOccurrence>& occurrences)
{
    std::vector<juce::int64> starts;
    for (const auto& o : occurrences)
        starts.push_back (o.start);
    return starts;
}

TEST (PatternNoteOccurrences, LoopedPatternsRepeatThroughTheClip)
{
    using Starts = std::vector<juce::int64>;
    struct Case
    {
        const char* what;
        bool loop;
        juce::int64 clipLength, w0, w1, limit;
        Starts starts;
    };
    // A note counts when any part of it sounds in the window: 4800 lasts until 5280 and so belongs
    // to 4900..6000, while 1920 ends at 2400 and misses 2500..4000. Thinning 16 notes to 4 takes
    // indices 0, 5, 10 and 15. A limit of 0 yields nothing; it does not mean unlimited.
    const Case cases[] = {
        { "four passes",
          true,
          15360,
          0,
          15360,
          2048,
          { 0, 960, 1920, 2880, 3840, 4800, 5760, 6720, 7680, 8640, 9600, 10560, 11520, 12480, 13440,
            14400 } },
        { "no loop shows the pattern once", false, 15360, 0, 15360, 2048, { 0, 960, 1920, 2880 } },
        { "window inside one pass", true, 15360, 4900, 6000, 2048, { 4800, 5760 } },
        { "carried over into the window", true, 15360, 4000, 5000, 2048, { 3840, 4800 } },
        { "window across passes", true, 15360, 2500, 4000, 2048, { 2880, 3840 } },
        { "thinned evenly, first and last kept", true, 15360, 0, 15360, 4, { 0, 4800, 9600, 14400 } },
        { "empty window", true, 15360, 500, 500, 2048, {} },
        { "no limit", true, 15360, 0, 15360, 0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (
            startsOf (collectPatternNoteOccurrences (bar, 3840, c.clipLength, c.loop, c.w0, c.w1, c.limit)),
            c.starts)
            << c.what;
}

TEST (PatternNoteOccurrences, NotesAreCutAtTheClipEnd)
{
    const auto occurrences =
        collectPatternNoteOccurrences ({ { 3000, 5000, 70 } }, 3840, 4000, false, 0, 4000, 16);
    ASSERT_EQ (occurrences.size(), 1u);
    // The note would run from 3000 to 8000 and is cut at the clip's end, 4000, not at the
    // pattern's length of 3840. An occurrence holds start and end, where a PreviewNote holds start
    // and length.
    EXPECT_EQ (occurrences[0], (NoteOccurrence { 3000, 4000, 70 }));

    // A note past the pattern length never sounds in a looped clip.
    EXPECT_TRUE (collectPatternNoteOccurrences ({ { 3900, 10, 60 } }, 3840, 8000, true, 0, 8000, 16).empty());
}

TEST (PatternNoteOccurrences, ThousandPassesStayWithinTheLimit)
{
    const auto occurrences =
        collectPatternNoteOccurrences (bar, 3840, 3840 * 1000, true, 0, 3840 * 1000, 2048);
    ASSERT_EQ (occurrences.size(), 2048u);
    EXPECT_EQ (occurrences.front().start, 0);
    // The last of 4000 notes, at tick 3839040, survives the thinning to 2048.
    EXPECT_EQ (occurrences.back().start, 3840 * 999 + 2880);
}

TEST (PatternNoteOccurrences, ClipStartShiftsNotes)
{
    // A note 960 ticks before the clip's start offset wraps to 3840 - 960 = 2880 when looping and
    // is dropped otherwise. The extreme pattern length below gives no position even though looping
    // is on.
    EXPECT_EQ (patternNoteClipPosition (0, 960, 3840, true), 2880);
    EXPECT_EQ (patternNoteClipPosition (0, 960, 3840, false), std::nullopt);
    EXPECT_EQ (patternNoteClipPosition (1000, 960, 3840, false), 40);
    EXPECT_EQ (patternNoteClipPosition (10, 960, std::numeric_limits<juce::int64>::max(), true),
               std::nullopt);
}
} // namespace
} // namespace mirelo
