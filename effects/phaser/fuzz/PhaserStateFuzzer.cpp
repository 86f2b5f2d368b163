// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Phaser saved itself.

#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/PhaserProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<phaser::Processor> (
        folder, { phaser::ids::depth, phaser::ids::stages, phaser::ids::sync, phaser::ids::centre });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::phaser::Processor> (data, size);
}
