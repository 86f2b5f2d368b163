// A scan worker's reply on arbitrary bytes, read as the coordinator reads it: the tree, then each
// plug-in description's XML.

#include "app/engine/scan/ScanMessages.h"
#include "platform/BoundedXml.h"
#include "testing/FuzzSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    juce::ValueTree result ("scanResult");
    result.setProperty ("requestId", 3, nullptr);
    result.setProperty ("ok", true, nullptr);
    juce::PluginDescription description;
    description.name = "Gain";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/plugins/Gain.vst3";
    description.numOutputChannels = 2;
    // The description travels as XML text in a property of a child tree, so this seed nests two
    // formats: the message's tree and the XML inside it.
    result.appendChild (juce::ValueTree ("description", { { "xml", description.createXml()->toString() } }),
                        nullptr);
    writeFuzzSeed (folder, "result.bin", mirelo::scanMessageFromTree (result));

    // A failed reply carries a reason and no description child, so the loop over children in the
    // target has nothing to parse.
    juce::ValueTree failed ("scanResult");
    failed.setProperty ("requestId", 4, nullptr);
    failed.setProperty ("ok", false, nullptr);
    failed.setProperty ("reason", "unknown format: LV2", nullptr);
    writeFuzzSeed (folder, "failed.bin", mirelo::scanMessageFromTree (failed));
    writeFuzzInputSeeds (folder, "scan-message-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto tree = mirelo::scanTreeFromMessage (juce::MemoryBlock (data, size));
    // An invalid or childless tree makes this loop run zero times.
    for (const auto& child : tree)
    {
        juce::String error;
        juce::PluginDescription description;
        // The child's type is not checked: a child without an "xml" property gives empty text, and
        // only text that parses to an element reaches loadFromXml.
        if (const auto xml = corvane::platform::parseBoundedXml (child["xml"].toString(), error))
            description.loadFromXml (*xml);
    }
    return 0;
}
