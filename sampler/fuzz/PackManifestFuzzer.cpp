// A pack's manifest on arbitrary contents, read and checked as the instruments load packs, beside
// one real sample; seeded with a manifest that loads.

#include "sampler/packs/PackProducts.h"
#include "sampler/packs/tests/PackFixtures.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto text = sampler::fixtures::basicManifest().dump (2);
    writeFuzzSeed (folder, "pack.json", text.data(), text.size());
    writeFuzzInputSeeds (folder, "library-pack-");
    writeFuzzInputSeeds (folder, "pack-id-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace corvane::sampler;
    static const fixtures::PackFolder folder;
    fixtures::writeFile (folder.pack / "pack.json", fixtures::Bytes (data, data + size));
    folder.failureOf(); // reads and checks the whole pack; a refusal is a message
    packListsProduct (folder.pack, "Keys");
    return 0;
}
