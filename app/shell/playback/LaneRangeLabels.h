#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
class DevicePool;

/** The texts at the bottom and top of one lower automation lane. */
struct LaneRangeLabel
{
    juce::String target;
    juce::String bottom, top;
};

/** Labels for the document's lanes that have known ranges: mixer gain, and plug-in instrument
    parameters whose unit is "Hz" (read from the plug-in's own texts at 0 and 1). Asks the pool
    for the instruments, which makes those not made yet. Message thread. */
std::vector<LaneRangeLabel> laneRangeLabels (const juce::ValueTree& project, DevicePool& pool);

/** "20 Hz" below 1000, "20.0 kHz" from there. */
juce::String frequencyLabel (double hz);
} // namespace mirelo
