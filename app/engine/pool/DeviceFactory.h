#pragma once

#include "app/engine/devices/Device.h"
#include "app/project/wav/DecodedSample.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace mirelo
{
/** What the playback snapshot builder asks for the devices and decoded media of a project.
    Each answer may be empty: the node then plays silently. Called on the builder's thread. */
class DeviceFactory
{
public:
    virtual ~DeviceFactory() = default;

    /** The instrument device of a CHANNEL node. */
    virtual std::shared_ptr<Device> makeInstrument (const juce::ValueTree& channel) = 0;

    /** The device of an INSERT node. */
    virtual std::shared_ptr<Device> makeInsert (const juce::ValueTree& insert) = 0;

    /** The decoded audio of an ASSET node. */
    virtual std::shared_ptr<const DecodedSample> sampleForAsset (const juce::ValueTree& asset) = 0;
};
} // namespace mirelo
