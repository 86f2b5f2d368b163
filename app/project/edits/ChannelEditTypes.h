#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace mirelo
{
struct StagedWavFile;

/** One note to add to a pattern part. Valid when tick >= 0, duration > 0 and pitch and velocity
    are 0..127. */
struct NoteRecord
{
    juce::int64 t = 0;   ///< start tick, from the pattern start
    juce::int64 d = 0;   ///< duration in ticks
    juce::int32 n = 60;  ///< MIDI note number
    juce::int32 v = 100; ///< velocity
};

/** A new value for the note at one index of a part's NOTES children. */
struct NoteEdit
{
    juce::int32 index = 0;
    juce::int64 t = 0;
    juce::int64 d = 0;
    juce::int32 n = 60;
    juce::int32 v = 100;
};

/** Result of the two sample edits. ok is also true when nothing had to change; error holds the
    refusal sentence, shown to the user as it is. */
struct SampleAssignResult
{
    bool ok = false;
    bool changed = false;    ///< a transaction was recorded
    bool assetAdded = false; ///< a new ASSET was appended
    juce::String assetId;    ///< the asset the instrument now plays
    juce::String error;
    juce::ValueTree channel; ///< the CHANNEL made or changed
};

/** A fresh channel id, "ch-" and 8 lower-case hex digits of a random UUID, drawn again while any
    CHANNEL, PART or channel automation lane of the project already uses it: two channels with
    one id would fold into one on save. */
juce::String newChannelId (const juce::ValueTree& project);

/** The same, drawing candidates from the given function instead of random UUIDs. */
juce::String newChannelId (const juce::ValueTree& project,
                           const std::function<juce::String()>& drawCandidate);

/** Whether the node is a valid tree of that type whose root is the project. */
bool isNodeInProject (const juce::ValueTree& project, const juce::ValueTree& node,
                      const juce::Identifier& type);
} // namespace mirelo
