#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace mirelo
{
/** A pattern note as a clip preview sees it: start in clip ticks, length and pitch. */
struct PreviewNote
{
    juce::int64 start = 0;
    juce::int64 length = 1;
    int pitch = 60;
};

/** One sounding of a note inside a clip, [start, end) in clip ticks. */
struct NoteOccurrence
{
    juce::int64 start = 0;
    juce::int64 end = 0;
    int pitch = 60;

    bool operator== (const NoteOccurrence& other) const noexcept
    {
        return start == other.start && end == other.end && pitch == other.pitch;
    }
};

/** Where a pattern tick sits in a clip that starts offset ticks into the pattern: a looped clip
    plays the ticks before the offset one pattern later, an unlooped one drops them. */
std::optional<juce::int64> patternNoteClipPosition (juce::int64 tick, juce::int64 offset,
                                                    juce::int64 patternLength, bool loop);

/** The occurrences that sound in the window [windowStart, windowEnd) of a clip clipLength long,
    at most limit of them, evenly thinned and sorted by start. A looped pattern repeats every
    patternLength ticks; the work depends on the limit, not on the number of passes. */
std::vector<NoteOccurrence> collectPatternNoteOccurrences (std::vector<PreviewNote> notes,
                                                           juce::int64 patternLength, juce::int64 clipLength,
                                                           bool loop, juce::int64 windowStart,
                                                           juce::int64 windowEnd, juce::int64 limit);
} // namespace mirelo
