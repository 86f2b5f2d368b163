// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Exciter saved itself.

#include "effects/exciter/ExciterParameters.h"
#include "effects/exciter/ExciterProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<exciter::Processor> (
        folder, { exciter::ids::mode, exciter::ids::airHz, exciter::ids::autoGain, exciter::ids::mix });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::exciter::Processor> (data, size);
}
