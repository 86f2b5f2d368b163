// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Chorus saved itself.

#include "effects/chorus/ChorusParameters.h"
#include "effects/chorus/ChorusProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<chorus::Processor> (
        folder, { chorus::ids::feedback, chorus::ids::voices, chorus::ids::sync, chorus::ids::character });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::chorus::Processor> (data, size);
}
