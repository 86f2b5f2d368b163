// The DAWproject import on arbitrary file contents, from archives the export wrote.

#include "app/interchange/fuzz/DawProjectSeeds.h"
#include "testing/FuzzSupport.h"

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
    archive.replaceWithData (data, size);
    mirelo::PreparedDawProjectImportBatch batch;
    juce::String error;
    mirelo::dawproject::prepareImport (archive, mirelo::testing::freshStaging(), batch, error, nullptr);
    return 0;
}
