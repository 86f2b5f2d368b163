#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace mirelo
{
class HostedDevice;

/** One plug-in read by a state sweep. */
struct PluginStateCaptureJob
{
    int kind = 0;           ///< 0 instrument, 1 insert
    juce::ValueTree target; ///< the INSTRUMENT or INSERT whose "state" is written
    juce::ValueTree owner;  ///< the CHANNEL of an instrument; invalid for an insert
    juce::String id;        ///< channel id or insert key
    juce::String uid;
    juce::String label; ///< the name the failure lines use
    std::shared_ptr<HostedDevice> device;
    juce::MemoryBlock state;
};

/** A "state" write of a sweep, with what it replaced, so the sweep can be undone. */
struct PendingStateWrite
{
    juce::ValueTree target;
    juce::var oldValue;
    juce::String newText;
    bool hadProperty = false;
};
} // namespace mirelo
