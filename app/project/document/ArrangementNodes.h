#pragma once

#include "app/project/document/ProjectIds.h"

#include <limits>

namespace mirelo
{
/** An ARRTRACK whose parent is the ARRANGEMENT of this very project tree. */
inline bool isPlacedTrack (const juce::ValueTree& project, const juce::ValueTree& track)
{
    return track.isValid() && track.hasType (ids::ARRTRACK) && track.getRoot() == project &&
           track.getParent() == project.getChildWithName (ids::ARRANGEMENT);
}

/** An ITEM on a placed track of this project. */
inline bool isPlacedClip (const juce::ValueTree& project, const juce::ValueTree& clip)
{
    return clip.isValid() && clip.hasType (ids::ITEM) && isPlacedTrack (project, clip.getParent());
}

/** A placed clip whose itemType is exactly the given one. */
inline bool isPlacedClipOfType (const juce::ValueTree& project, const juce::ValueTree& clip,
                                const char* itemType)
{
    return isPlacedClip (project, clip) && clip[ids::itemType].toString() == itemType;
}

/** A property read as int64; absent reads 0. */
inline juce::int64 int64Property (const juce::ValueTree& node, const juce::Identifier& property)
{
    return static_cast<juce::int64> (node.getProperty (property, juce::int64 { 0 }));
}

/** Sets a clip's clipStart through the undo manager; an offset of 0 is stored as none. */
inline void setClipOffset (juce::ValueTree clip, juce::int64 clipStart, juce::UndoManager* undo)
{
    if (clipStart == 0)
        clip.removeProperty (ids::clipStart, undo);
    else
        clip.setProperty (ids::clipStart, clipStart, undo);
}

/** True when a + b stays within int64 (b may be negative). */
inline bool sumFitsInt64 (juce::int64 a, juce::int64 b) noexcept
{
    constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
    constexpr auto minValue = std::numeric_limits<juce::int64>::min();
    return b >= 0 ? a <= maxValue - b : a >= minValue - b;
}

/** True when a - b stays within int64. */
inline bool differenceFitsInt64 (juce::int64 a, juce::int64 b) noexcept
{
    constexpr auto maxValue = std::numeric_limits<juce::int64>::max();
    constexpr auto minValue = std::numeric_limits<juce::int64>::min();
    return b >= 0 ? a >= minValue + b : a <= maxValue + b;
}

/** First child of the container, of any type, whose id is the text; invalid when none. */
inline juce::ValueTree childWithId (const juce::ValueTree& container, const juce::String& id)
{
    for (auto child : container)
        if (child[ids::id].toString() == id)
            return child;
    return {};
}

/** First child of that type whose id is the text; invalid when none. */
inline juce::ValueTree childWithId (const juce::ValueTree& container, const juce::Identifier& type,
                                    const juce::String& id)
{
    for (auto child : container)
        if (child.hasType (type) && child[ids::id].toString() == id)
            return child;
    return {};
}
} // namespace mirelo
