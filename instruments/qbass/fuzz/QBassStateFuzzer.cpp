// Plug-in state restore through the melodic base and qBass's own keys, as a host hands back a
// saved state, from states qBass saved itself.

#include "instruments/qbass/Parameters.h"
#include "instruments/qbass/Processor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<qbass::Processor> (
        folder, { qbass::ids::drive, qbass::ids::amp, qbass::ids::seqRun, qbass::ids::cab });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::qbass::Processor> (data, size);
}
