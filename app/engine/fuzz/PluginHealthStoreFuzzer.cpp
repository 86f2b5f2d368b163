// The plug-in health store on arbitrary file contents, from stores it saved.

#include "app/engine/scan/PluginHealthStore.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto file = folder.getChildFile ("health.xml");
    mirelo::PluginHealthStore store (file);
    store.markOk ("/plugins/Good.vst3");
    // The reason mixes quotes, an ampersand and angle brackets, characters that XML has to escape,
    // so the seed exercises escaped text.
    store.markFailed ("/plugins/Odd.vst3", "no \"factory\" & <nothing>");
    store.markDenylisted ("/plugins/Bad.vst3", "crashed during scan");
    writeFuzzInputSeeds (folder, "plugin-health-");
    writeFuzzInputSeeds (folder, "plugin-stores-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Constructing the store from the scratch file is the whole exercise; nothing is asked of it
    // afterwards.
    const mirelo::PluginHealthStore store (corvane::testing::scratchFileWith ("health.xml", data, size));
    return 0;
}
