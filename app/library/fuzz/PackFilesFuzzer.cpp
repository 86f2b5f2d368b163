// A pack's description files on arbitrary contents, read as the pack catalogue reads them.

#include "app/library/catalogue/Catalogue.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    // The object is reference counted: the juce::var built from it below takes ownership, so it is
    // not deleted by hand.
    auto* pack = new juce::DynamicObject();
    pack->setProperty ("id", "corvane.grand");
    pack->setProperty ("name", "Grand \"Piano\"");
    pack->setProperty ("category", "Keys");
    pack->setProperty ("version", 3);
    pack->setProperty ("products", juce::Array<juce::var> { "Keys", "Studio" });
    const auto text = juce::JSON::toString (juce::var (pack));
    // The byte count leaves out the terminating null, so the seed is pure JSON text.
    writeFuzzSeed (folder, "pack.json", text.toRawUTF8(), text.getNumBytesAsUTF8());
    writeFuzzInputSeeds (folder, "library-pack-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto library = corvane::testing::scratchFile ("library");
    const auto pack = library.getChildFile ("Pack");
    pack.createDirectory();
    // One input fills both description files, so the two loaders below meet the same bytes
    // whichever file they read. Both are replaced on each run, so no earlier input lingers in
    // them.
    pack.getChildFile ("pack.json").replaceWithData (data, size);
    pack.getChildFile ("browser.json").replaceWithData (data, size);
    mirelo::loadSampleCatalogue (library);
    mirelo::loadPackCatalogue (library);
    return 0;
}
