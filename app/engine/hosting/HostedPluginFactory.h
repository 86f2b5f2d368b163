#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace mirelo
{
class HostedDevice;

/** Turns a saved plug-in uid into a loaded device. Message thread. */
class HostedPluginFactory
{
public:
    virtual ~HostedPluginFactory() = default;

    /** The device for uid, prepared for nothing yet; null with error set when it cannot be made.
        isInsert is non-zero for an insert (stereo in), zero for an instrument (no input). */
    virtual std::unique_ptr<HostedDevice> create (const juce::String& uid, double sampleRate, int blockSize,
                                                  int isInsert, juce::String& error) = 0;
};
} // namespace mirelo
