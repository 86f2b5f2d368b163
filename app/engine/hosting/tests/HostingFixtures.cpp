/*
 * Puts plug-in bundles on disk for a test, scans them in this process and drives what was loaded
 * from them. A bundle passes through describe() on its way into a host's list in addKnown(). A
 * failed copy, scan or parameter lookup is recorded as a non-fatal gtest failure, so the caller
 * carries on with the returned path, an empty description or -1.
 */
#include "app/engine/hosting/tests/HostingFixtures.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
juce::File freshPluginFolder()
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("plugins-under-test");
    // Each call wipes the same folder, so bundles that an earlier call's user installed there are
    // gone afterwards.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::File installBundle (const juce::File& bundle, const juce::File& folder, const juce::String& name)
{
    const auto copyName = name.isNotEmpty() ? name : bundle.getFileNameWithoutExtension();
    const auto copy = folder.getChildFile (copyName + ".vst3");
    EXPECT_TRUE (bundle.copyDirectoryTo (copy)) << bundle.getFullPathName();
    const auto modules = copy.getChildFile ("Contents").getChildFile ("x86_64-linux");
    const auto module = modules.getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    if (name.isNotEmpty())
    {
        // A VST3 bundle on Linux is loaded through the module that bears the bundle's own name, so
        // renaming the folder alone would leave it unloadable. With name "Copy", Gain.vst3 becomes
        // Copy.vst3 and its Gain.so becomes Copy.so.
        EXPECT_TRUE (module.moveFileTo (modules.getChildFile (copyName + ".so")));
    }
    return copy;
}

juce::PluginDescription describe (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundle.getFullPathName();
        return {};
    }
    return *found[0];
}

void addKnown (PluginHost& host, const juce::File& bundle)
{
    host.getKnownPlugins().addType (describe (bundle));
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return corvane::testing::pumpMessagesUntil (condition, timeoutMs);
}

int parameterIndex (juce::AudioProcessor& plugin, const juce::String& name)
{
    const auto& parameters = plugin.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getName (100) == name)
            return i;
    ADD_FAILURE() << "no parameter " << name;
    return -1;
}
} // namespace mirelo::testing
