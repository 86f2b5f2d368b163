// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Pitch saved itself.

#include "effects/pitch/PitchParameters.h"
#include "effects/pitch/PitchProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<PitchProcessor> (folder,
                                           { pitch::ids::range, pitch::ids::scale, pitch::ids::assist });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<PitchProcessor> (data, size);
}
