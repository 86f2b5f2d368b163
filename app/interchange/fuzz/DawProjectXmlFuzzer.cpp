// The DAWproject import on an arbitrary project.xml, stored in an otherwise sound archive, from the
// project.xml the export wrote.

#include "app/interchange/fuzz/DawProjectSeeds.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
// Each seed is the bare project.xml text rather than an archive, because the fuzz target below
// wraps its input in a fresh archive itself.
void writeFuzzSeeds (const juce::File& folder)
{
    for (const auto& archive : mirelo::testing::exportedSeedArchives())
    {
        juce::ZipFile zip (archive);
        const auto index = zip.getIndexOfFileName ("project.xml");
        // An archive without a project.xml gives a negative index and so a null stream, which ends
        // the seed run with a failure.
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        if (stream == nullptr)
            std::exit (1);
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);
        writeFuzzSeed (folder, archive.getFileNameWithoutExtension() + ".xml", bytes);
    }
    writeFuzzInputSeeds (folder, "dawproject-xml-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto archive = mirelo::testing::fuzzedArchive();
    {
        juce::ZipFile::Builder builder;
        builder.addEntry (new juce::MemoryInputStream (data, size, false), 0, "project.xml", juce::Time());
        // A FileOutputStream opens an existing file at its end, so the previous run's archive has
        // to go first.
        archive.deleteFile();
        juce::FileOutputStream out (archive);
        if (!out.openedOk() || !builder.writeToStream (out, nullptr))
            return 0;
    }
    // The block above has ended by now, which closes the output file before the import opens it.
    mirelo::PreparedDawProjectImportBatch batch;
    juce::String error;
    mirelo::dawproject::prepareImport (archive, mirelo::testing::freshStaging(), batch, error, nullptr);
    return 0;
}
