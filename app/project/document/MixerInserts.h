#pragma once

#include "app/project/document/ProjectIds.h"

namespace mirelo
{
/** The most inserts one strip holds; adding more is refused. */
constexpr int maxInsertsPerStrip = 100;

/** "mixer/" + percent-encoded strip id + "/insert/" + insertIndex + "/param/" + paramIndex. */
juce::String insertParamTargetPath (const juce::String& stripId, int insertIndex, int paramIndex);

/** A fresh insert id: a random UUID as 32 lower-case hex digits that no INSERT of the project's
    mixer holds yet. Unlike an insert's index it survives moves and saves, so plug-in instances
    are keyed by it. Message thread, like every tree read. */
juce::String newInsertId (const juce::ValueTree& project);

/** Position of the insert among its strip's INSERT children (other children do not count); -1
    when it has no parent. */
int insertIndexOf (const juce::ValueTree& insert);

/** Number of INSERT children of the strip. */
int countInserts (const juce::ValueTree& strip);

/** Gives every INSERT of the mixer that has no id, or the id of an earlier INSERT, a fresh one.
    Outside the undo history; meant for trees being adopted (older files carry no insert ids).
    Message thread. */
void giveInsertsUniqueIds (juce::ValueTree project);
} // namespace mirelo
