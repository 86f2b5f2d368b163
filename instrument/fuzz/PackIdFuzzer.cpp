// A pack's identity and the pack chooser's list on arbitrary manifest contents.

#include "instrument/packs/PackIndex.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    // The var made from this raw pointer in the toString call takes a counted reference, so the
    // object is freed with that var and needs no delete.
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("id", "corvane.grand");
    manifest->setProperty ("name", "Grand");
    manifest->setProperty ("products", juce::Array<juce::var> { "Keys" });
    const auto text = juce::JSON::toString (juce::var (manifest));
    writeFuzzSeed (folder, "pack.json", text.toRawUTF8(), text.getNumBytesAsUTF8());
    writeFuzzInputSeeds (folder, "pack-id-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    corvane::melodic::PackIndex index;
    // Both folders receive the same bytes, so the second add hands the index a manifest identical
    // to the one it has just taken from another folder.
    for (const auto* name : { "first", "second" })
    {
        const auto folder = corvane::testing::scratchFile ("packs").getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("pack.json").replaceWithData (data, size);
        index.add (folder);
    }
    return 0;
}
