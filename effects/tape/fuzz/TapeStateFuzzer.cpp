// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Tape saved itself.

#include "effects/tape/TapeParameters.h"
#include "effects/tape/TapeProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<tape::Processor> (
        folder, { tape::ids::drive, tape::ids::tapeType, tape::ids::oversampling });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::tape::Processor> (data, size);
}
