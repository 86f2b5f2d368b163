// A bank file on arbitrary contents, read and checked as the bank scan reads it; seeded with banks
// the tests' bank writer makes.

#include "instruments/qkeys/bank/BankReader.h"
#include "instruments/qkeys/bank/tests/BankFixtures.h"
#include "testing/FuzzSupport.h"

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    auto bank = qkeys::fixtures::basicBank();
    auto text = bank.dump (2);
    writeFuzzSeed (folder, "basic.json", text.data(), text.size());

    bank["sounds"][1]["keyRange"] = { { "low", 36 }, { "high", 96 } };
    bank["sounds"][1]["pack"]["hash"] = "sha256:" + std::string (64, 'f');
    bank["sounds"][0]["knobs"] = nlohmann::json::array();
    for (int i = 0; i < 4; ++i)
        bank["sounds"][0]["knobs"].push_back (
            { { "id", "k" }, { "label", "Knob" }, { "default", 0.25 * i } });
    bank["presets"].push_back (nlohmann::json::parse (R"({ "id": "split", "name": "Split", "category": "Pads",
        "mode": "split", "splitKey": 54, "singleLayer": "B",
        "layers": { "A": { "sound": "grand", "gainDb": -6, "enabled": false, "knobs": [0, 0.25, 0.75, 1] },
                    "B": { "sound": "pad" } } })"));
    text = bank.dump (2);
    writeFuzzSeed (folder, "full.json", text.data(), text.size());
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto folder = []
    {
        auto bank = corvane::testing::scratchFile ("qkeys-bank");
        bank.createDirectory();
        return bank;
    }();
    const auto file = folder.getChildFile (corvane::qkeys::bankFileName);
    file.replaceWithData (data, size);
    if (size == 0)
        file.create();

    try
    {
        corvane::qkeys::readBank (folder, { folder });
    }
    catch (const std::exception&)
    {
        // A refusal is a message; anything else escapes and fails the run.
    }
    return 0;
}
