#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
/** An instrument a pattern plays: its channel id and display name. */
struct ArrangeInstrument
{
    juce::String channelId, name;
};

/** Every PART of the pattern with a channel, in order (a channel used twice is listed twice). */
std::vector<ArrangeInstrument> arrangeInstrumentsOfPattern (const juce::ValueTree& project,
                                                            const juce::String& patternId);

/** The track's pattern clip the piano roll opens: the one under the playhead, else the one
    starting nearest to it. Clips of missing patterns are passed over. */
juce::ValueTree arrangePianoRollClipFor (const juce::ValueTree& project, const juce::ValueTree& track,
                                         juce::int64 playheadTick);

/** A target a track can automate, with its current value. */
struct ArrangeAutomationChoice
{
    juce::String target, label;
    double value = 0.0;
    juce::String stripId;
};

/** Volume and Pan of the track's strip; empty when the strip is missing. */
std::vector<ArrangeAutomationChoice> arrangeStripAutomationChoices (const juce::ValueTree& project,
                                                                    const juce::ValueTree& track);

/** "mixer/<encoded strip>/gain", or empty for an empty strip id. */
juce::String arrangeStripGainTarget (const juce::String& stripId);

/** Why a slice of the clip was refused. */
juce::String arrangeSliceRefusal (const juce::ValueTree& project, const juce::ValueTree& clip);
} // namespace mirelo
