// Plug-in state restore through the melodic base, as a host hands back a saved state, from states
// qStrings saved itself: its parameters, "presetName", "packPath" and "motionSteps".

#include "instruments/strings/StringsProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<strings::Processor> (folder,
                                               { "articulation", "playmode", "spacetype", "motionpattern" });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::strings::Processor> (data, size);
}
