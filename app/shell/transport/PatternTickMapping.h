#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace mirelo
{
/** The tick inside the pattern that a pattern clip plays at the song tick; none outside the clip,
    past the end of a non-looping pattern, or where the sum would overflow. */
std::optional<juce::int64> mapClipTickToPatternTick (juce::int64 songTick, juce::int64 clipStart,
                                                     juce::int64 clipLength, juce::int64 clipStartOffset,
                                                     juce::int64 patternLength, bool loop);
/** The pattern's tick at the song tick when exactly one of its pattern clips in the project's
    arrangement plays there; none for no clip or for two or more. */
std::optional<juce::int64> patternTickInSong (const juce::ValueTree& project, const juce::String& patternId,
                                              juce::int64 songTick);

/** The same for one clip, with its pattern's length looked up in the project. */
std::optional<juce::int64> clipPatternTick (const juce::ValueTree& project, const juce::ValueTree& clip,
                                            juce::int64 songTick);
} // namespace mirelo
