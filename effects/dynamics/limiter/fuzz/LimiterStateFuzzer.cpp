// Plug-in state restore of Corvane Limiter, as a host hands back a saved state, from states the
// product saved itself.

#include "effects/dynamics/limiter/LimiterParameters.h"
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    namespace ids = limiter::ids;
    writePluginStateSeeds<limiter::Processor> (folder,
                                               { ids::drive, ids::ceiling, ids::knee, ids::truePeak });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::limiter::Processor> (data, size);
}
