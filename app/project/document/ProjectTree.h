#pragma once

#include "app/project/document/ProjectIds.h"

#include <unordered_map>

namespace mirelo
{
/** The tree of a new project: formatVersion, META with the title, TIMEBASE at 960 ppq in C with
    120 bpm and 4/4, the empty containers and a MIXER holding the master strip. Built without an
    undo manager; no repair runs on it. */
juce::ValueTree makeDefaultProjectTree (const juce::String& title);

/** The 24 key names, majors then minors, in picker order. */
const juce::StringArray& keyNames();

/** The text itself when it is one of the 24 key names (case-sensitive), else "C". */
juce::String normaliseKey (const juce::String& key);

/** First child of that type, appending a new empty one outside the undo history when missing. */
juce::ValueTree getOrCreateChild (juce::ValueTree parent, const juce::Identifier& type);

/** First MIXTRACK of MIXER with that id; invalid for an empty id or no match. */
juce::ValueTree findMixTrack (const juce::ValueTree& project, const juce::String& stripId);

/** True when a CHANNEL or ARRTRACK plays into the strip, a strip outputs to it or a SEND
    targets it. */
bool isMixTrackReferenced (const juce::ValueTree& project, const juce::String& stripId);

/** First audio ASSET whose sha256 digest equals the given hash, ignoring case. */
juce::ValueTree findAudioAssetBySha256 (const juce::ValueTree& assets, const juce::String& hash);

/** The child of that type in force at a tick: the greatest tick not after it, else the
    smallest; ties go to the first in child order. Invalid when there is none. */
juce::ValueTree findPointAtTick (const juce::ValueTree& parent, const juce::Identifier& type,
                                 juce::int64 tick);

/** The project's mixer strips by id (the first strip of each id), for code that looks strips up
    many times, such as the repair pass; plain lookups walk the mixer instead. The index holds
    the strips, not their properties: changing a strip's role or output needs no update, adding
    or removing a strip does. */
class MixerIndex
{
public:
    explicit MixerIndex (const juce::ValueTree& project);

    /** Same result as findMixTrack. */
    juce::ValueTree find (const juce::String& stripId) const;

    void add (const juce::ValueTree& strip);
    void remove (const juce::ValueTree& strip);

private:
    std::unordered_map<juce::String, juce::ValueTree> byId;
};

/** A fresh "mix-track-" id no strip of the mixer has yet. */
juce::String newMixerStripId (const juce::ValueTree& project);

/** Whether the strip may output to the proposed strip. On refusal, errorText holds the sentence;
    on success it is cleared. */
bool checkStripOutput (const juce::ValueTree& project, const juce::ValueTree& strip,
                       const juce::String& outputId, juce::String& errorText);

/** Whether audio leaving the start strip reaches the goal strip through outputs and sends,
    ignoring one SEND and the output of one strip (either may be invalid). */
bool mixerRouteReaches (const juce::ValueTree& project, const juce::String& startId,
                        const juce::String& goalId, const juce::ValueTree& ignoredSend,
                        const juce::ValueTree& ignoredStrip);

/** The same two rules over an index of the project's strips. */
bool checkStripOutput (const juce::ValueTree& project, const MixerIndex& strips, const juce::ValueTree& strip,
                       const juce::String& outputId, juce::String& errorText);
bool mixerRouteReaches (const MixerIndex& strips, const juce::String& startId, const juce::String& goalId,
                        const juce::ValueTree& ignoredSend, const juce::ValueTree& ignoredStrip);

/** The whole repair pass of an adopted tree: formatVersion, containers, time base, duplicate
    ids, then patterns, arrangement and mixer, and automation. Records no undo history. */
void repairAdoptedTree (juce::ValueTree project);

/** Gives every CHANNEL, PATTERN and MIXTRACK whose id an earlier one of its kind already has a
    fresh id, since two nodes with one id fold into one when the project is written and read.
    References keep naming the first. Records no undo history; part of the repair pass. */
void giveDuplicateIdsFreshOnes (juce::ValueTree project);

/** Steps of the repair pass, in the order it runs them. */
void normalisePatterns (juce::ValueTree project);
void normaliseArrangementAndMixer (juce::ValueTree project);
} // namespace mirelo
