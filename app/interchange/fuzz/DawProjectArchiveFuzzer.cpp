// The DAWproject import on arbitrary file contents, from archives the export wrote. Each input is
// imported as it is, and again with its CRC-32s made right, so that mutated members still reach
// the parsers behind the CRC check.

#include "app/interchange/fuzz/DawProjectSeeds.h"
#include "testing/FuzzSupport.h"
#include "testing/ZipCrc.h"

#include <cstring>

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    for (const auto& archive : mirelo::testing::exportedSeedArchives())
        writeFuzzSeedFrom (folder, archive.getFileName(), archive);
    writeFuzzInputSeeds (folder, "dawproject-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto archive = mirelo::testing::fuzzedArchive();
    const auto import = [&archive] (const void* bytes, std::size_t length)
    {
        archive.replaceWithData (bytes, length);
        mirelo::PreparedDawProjectImportBatch batch;
        juce::String error;
        mirelo::dawproject::prepareImport (archive, mirelo::testing::freshStaging(), batch, error, nullptr);
    };
    import (data, size);
    const auto fixed = corvane::testing::withZipCrcsRecomputed (data, size);
    if (size > 0 && std::memcmp (fixed.getData(), data, size) != 0)
        import (fixed.getData(), fixed.getSize());
    return 0;
}
