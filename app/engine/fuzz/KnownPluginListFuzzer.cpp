// The known-plug-in list on arbitrary file contents, from lists the host saved.

#include "app/engine/hosting/PluginHost.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    mirelo::PluginHost host;
    for (const auto* name : { "Gain", "Synth \"One\" & <Two>" })
    {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = "VST3";
        description.fileOrIdentifier = juce::String ("/plugins/") + name + ".vst3";
        description.manufacturerName = "Maker";
        description.uniqueId = 1234;
        description.deprecatedUid = 5678;
        description.isInstrument = juce::String (name) != "Gain";
        description.numOutputChannels = 2;
        host.getKnownPlugins().addType (description);
    }
    host.saveKnownPlugins (folder.getChildFile ("plugins.xml"));
    writeFuzzInputSeeds (folder, "known-plugins-");
    writeFuzzInputSeeds (folder, "plugin-stores-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static auto* host = new mirelo::PluginHost();
    host->getKnownPlugins().clear();
    // A refused list is moved aside to plugins.xml.bad; each run starts without one.
    const auto file = corvane::testing::scratchFile ("plugins.xml");
    corvane::testing::replaceSettingsFile (file, data, size);
    host->loadKnownPlugins (file);
    return 0;
}
