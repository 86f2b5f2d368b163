#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace mirelo
{
/** A track as a menu or a background job remembers it: it resolves only while the same document
    still holds an ARRTRACK of the same strip at the same index. */
struct ArrangeTrackRef
{
    juce::int64 generation = 0;
    int index = -1; ///< among all children of ARRANGEMENT
    juce::String stripId;

    /** Made only for an ARRTRACK that is a child of the project's ARRANGEMENT. */
    static std::optional<ArrangeTrackRef> make (const juce::ValueTree& project, juce::int64 generation,
                                                const juce::ValueTree& track);

    /** The track, or an invalid tree when anything it was made from has changed. */
    juce::ValueTree resolve (const juce::ValueTree& project, juce::int64 generation) const;
};

/** A pattern or audio clip of a referenced track, resolving only while its identifying
    properties are unchanged (for an audio clip the length compared is its clipLength). */
struct ArrangeClipRef
{
    ArrangeTrackRef track;
    int itemIndex = -1;
    juce::String itemType, ref;
    juce::int64 start = 0, length = 0, clipStart = 0;

    static std::optional<ArrangeClipRef> make (const juce::ValueTree& project, juce::int64 generation,
                                               const juce::ValueTree& item);
    juce::ValueTree resolve (const juce::ValueTree& project, juce::int64 generation) const;
};

/** A pattern clip, compared also by its loop flag. */
struct ArrangePatternClipRef
{
    ArrangeTrackRef track;
    int itemIndex = -1;
    juce::String patternId;
    juce::int64 start = 0, length = 0, clipStart = 0;
    bool loop = false;

    static std::optional<ArrangePatternClipRef> make (const juce::ValueTree& project, juce::int64 generation,
                                                      const juce::ValueTree& item);
    juce::ValueTree resolve (const juce::ValueTree& project, juce::int64 generation) const;
};

/** An automation lane by its target path. */
struct ArrangeLaneRef
{
    juce::int64 generation = 0;
    juce::String target;

    juce::ValueTree resolve (const juce::ValueTree& project, juce::int64 generation) const;
};
} // namespace mirelo
