#pragma once

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/HostedPluginFactory.h"

namespace mirelo::testing
{
/** An in-process plug-in with a cutoff parameter in Hz (20 to 20000) and a plain one. */
std::unique_ptr<juce::AudioPluginInstance> makeCutoffPlugin();

/** Makes "gain" (the built Corvane Gain bundle) and "cutoff" (makeCutoffPlugin); refuses
    anything else. */
class TestPluginFactory : public HostedPluginFactory
{
public:
    std::unique_ptr<HostedDevice> create (const juce::String& uid, double sampleRate, int blockSize,
                                          int isInsert, juce::String& error) override;
    int made = 0;
    bool refuseAll = false; ///< as when the plug-in is not installed yet
};
} // namespace mirelo::testing
