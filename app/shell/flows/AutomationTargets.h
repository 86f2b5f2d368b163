#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace mirelo
{
class DeviceFactory;

/** One parameter an arrangement track can get an automation lane for. */
struct AutomationChoice
{
    juce::String targetPath;
    juce::String label;        ///< owner name + " - " + parameter name
    double defaultValue = 0.0; ///< normalised, within 0..1
    juce::String ownerId;      ///< the INSERT's id, or the CHANNEL's id for instrument parameters
};

/** The parameters of the track's strip inserts (strip order), then of the instruments of the
    channels it plays (first seen first): the channels routed to its strip, then those of the
    patterns its clips play. Nothing for a node that is not an ARRTRACK. The pool must already be
    in line with the project. Message thread. */
std::vector<AutomationChoice> automationChoicesFor (const juce::ValueTree& project,
                                                    const juce::ValueTree& track, DeviceFactory& devices);
} // namespace mirelo
