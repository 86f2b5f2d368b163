// Plug-in state restore through the framework's base, as a host hands back a saved state, from
// states Corvane Drive saved itself.

#include "effects/drive/DriveParameters.h"
#include "effects/drive/DriveProcessor.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    writePluginStateSeeds<drive::Processor> (
        folder,
        { drive::ids::drive, drive::ids::driveType, drive::ids::softClip, drive::ids::postFilterFrequency });
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return corvane::testing::fuzzStateRestore<corvane::drive::Processor> (data, size);
}
