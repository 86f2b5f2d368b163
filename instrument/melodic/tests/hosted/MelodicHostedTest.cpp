/*
 * Runs the shared hosted-product test suite against a melodic plug-in that plays one generated
 * sine sample. The pack is written to disk first, its path goes into the CORVANE_MELODIC_TEST_PACK
 * environment variable, and then the description of the product is handed to HostedProductTest as
 * its single test value.
 */
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/HostedProductSuite.h"

#include <nlohmann/json.hpp>

namespace corvane::testing
{
namespace
{
/** A one-source keyboard pack of a 16-bit sine over every key, written once per process. */
juce::String testPack()
{
    static const auto folder = []
    {
        const auto pack = sampler::fixtures::freshFolder ("melodic-hosted") / "pack";
        std::filesystem::create_directories (pack);
        // The manifest below repeats this count under "frames", so the two have to change
        // together.
        constexpr int frames = 48000;
        sampler::fixtures::Bytes raw;
        // A sample is narrowed to 16 bits and made unsigned before it is widened, so -1 goes in as
        // 0xFFFF with no sign bits above it.
        for (int i = 0; i < frames; ++i)
            sampler::fixtures::putLe (
                raw,
                (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (12000.0 * std::sin (i * 0.0572)),
                2);
        sampler::fixtures::soxWav (pack / "tone.wav", raw, "signed", 16, 1);
        auto manifest = nlohmann::json::parse (R"({ "formatVersion": 1, "id": "test.tone", "name": "Tone",
            "category": "Grand", "requires": { "views": ["keyboard"], "controls": [], "destinations": [] },
            "sources": [ { "id": "tone", "kind": "sample", "file": "tone.wav", "sampleRate": 48000,
                           "frames": 48000, "channels": 1, "rootKey": 60 } ],
            "regions": [ { "source": "tone", "keyLow": 0, "keyHigh": 127, "velLow": 1, "velHigh": 127,
                           "trigger": "attack", "oneShot": false, "keyTracking": true,
                           "position": { "kind": "keyboard", "key": 60 } } ] })");
        std::ofstream (pack / "pack.json") << manifest.dump (2);
        return juce::String (pack.string());
    }();
    return folder;
}

HostedProduct melodicTestProduct()
{
    // The product reads its pack from the environment when it is made.
    setenv ("CORVANE_MELODIC_TEST_PACK", testPack().toRawUTF8(), 1);
    HostedProduct p;
    p.bundle = CORVANE_VST3_BUNDLE;
    p.name = "Melodic Test Product";
    p.category = "Instrument";
    p.acceptsMidi = true;
    p.editorSize = { 1280, 800 };
    p.bypassId = {};
    p.offline = true;
    p.notes = { { 0, 60, 100 }, { 0, 64, 90 }, { 0, 67, 80 }, { 700, 64, 0 }, { 1100, 72, 110 } };
    p.parameters = { HostedParameter::number ("output", "Output", -60.0f, 12.0f, 0.0f, 0.0f, "dB"),
                     HostedParameter::number ("source1gain", "Source 1 gain", -60.0f, 12.0f, 0.0f, 0.0f,
                                              "dB"),
                     HostedParameter::onOff ("source1enabled", "Source 1 enabled", true) };
    // The values here and in donor lie inside the -60 to 12 range declared above and differ from
    // the default of 0, so a setting that was applied can be told from one that was not.
    p.changed = { { "output", -9.0f }, { "source1gain", 4.5f } };
    p.donor = { { "output", 6.0f }, { "source1gain", -20.0f } };
    p.foreignId = "output";
    p.foreignValue = -30.0f;
    p.phases = { { { "output", -6.0f } }, { { "source1enabled", 0.0f } }, { { "source1enabled", 1.0f } } };
    return p;
}
} // namespace

// The argument is evaluated while the tests are registered, so the pack and the variable are in
// place before a test body runs.
INSTANTIATE_TEST_SUITE_P (MelodicTestProduct, HostedProductTest, ::testing::Values (melodicTestProduct()));
} // namespace corvane::testing
