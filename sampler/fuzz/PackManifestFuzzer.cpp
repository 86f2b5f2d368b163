// A pack's manifest on arbitrary contents, read and checked as the instruments load packs, beside
// one real sample; seeded with a manifest that loads.

#include "sampler/packs/PackProducts.h"
#include "sampler/packs/PackReader.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/FuzzSupport.h"

#include <nlohmann/json.hpp>

namespace
{
using namespace corvane::sampler;

std::filesystem::path packFolder()
{
    static const auto folder = []
    {
        const auto pack = std::filesystem::temp_directory_path() / "pack";
        fixtures::countingWav (pack / "c4.wav", 100, 1);
        return pack;
    }();
    return folder;
}

ProductProfile keyboardProfile()
{
    ProductProfile profile;
    profile.views = { "keyboard" };
    return profile;
}
} // namespace

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    const auto manifest = nlohmann::json::parse (R"({
        "formatVersion": 1, "id": "test.piano", "name": "Test Piano", "category": "Grand",
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
        "sources": [ { "id": "c4", "kind": "sample", "file": "c4.wav", "sampleRate": 48000, "frames": 100,
                       "channels": 1, "rootKey": 60 } ],
        "regions": [ { "source": "c4", "keyLow": 48, "keyHigh": 72, "velLow": 1, "velHigh": 127,
                       "trigger": "attack", "oneShot": false, "keyTracking": true,
                       "position": { "kind": "keyboard", "key": 60 } } ]
    })");
    const auto text = manifest.dump (2);
    writeFuzzSeed (folder, "pack.json", text.data(), text.size());
    writeFuzzInputSeeds (folder, "library-pack-");
    writeFuzzInputSeeds (folder, "pack-id-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fixtures::writeFile (packFolder() / "pack.json", fixtures::Bytes (data, data + size));
    try
    {
        parse (packFolder(), keyboardProfile());
    }
    catch (const std::exception&)
    {
    }
    packListsProduct (packFolder(), "Keys");
    return 0;
}
