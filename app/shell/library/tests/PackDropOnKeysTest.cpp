// The application's pack drop on the real Dorvik Keys bundle: the attribute it writes into the
// instrument's own state makes a fresh instance play the dropped pack with every setting kept.

#include "app/shell/library/PluginStatePackPath.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace mirelo
{
namespace
{
/** A two-source keyboard pack offered to Dorvik Keys: sox-made sines over every key. */
juce::File writeKeysPack (const juce::File& folder)
{
    const std::filesystem::path path (folder.getFullPathName().toStdString());
    std::filesystem::create_directories (path);
    std::string sources, regions;
    for (int k = 0; k < 2; ++k)
    {
        corvane::sampler::fixtures::Bytes raw;
        for (int i = 0; i < 48000; ++i)
            corvane::sampler::fixtures::putLe (raw,
                                               (std::uint64_t) (std::uint16_t) (std::int16_t) std::lround (
                                                   8000.0 * std::sin (i * (0.05 + 0.02 * k))),
                                               2);
        const auto id = "src" + std::to_string (k);
        corvane::sampler::fixtures::soxWav (path / (id + ".wav"), raw, "signed", 16, 1);
        sources += std::string (k > 0 ? "," : "") + R"({ "id": ")" + id +
                   R"(", "kind": "sample", "file": ")" + id +
                   R"(.wav", "sampleRate": 48000, "frames": 48000, "channels": 1, "rootKey": 60 })";
        regions += std::string (k > 0 ? "," : "") + R"({ "source": ")" + id +
                   R"(", "keyLow": 0, "keyHigh": 127, "velLow": 1, "velHigh": 127, "trigger": "attack",
                      "oneShot": false, "keyTracking": true, "position": { "kind": "keyboard", "key": 60 } })";
    }
    std::ofstream (path / "pack.json")
        << R"({ "formatVersion": 1, "id": "test.dropped.keys", "name": "Dropped",
        "category": "Electric", "products": ["dorvik"],
        "requires": { "views": ["keyboard"], "controls": [], "destinations": [] }, "sources": [)"
        << sources << R"(], "regions": [)" << regions << "] }";
    return folder;
}

double energyOfANote (juce::AudioPluginInstance& keys)
{
    juce::AudioBuffer<float> buffer (2, 512);
    double energy = 0.0;
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
        keys.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 512; ++k)
                energy += (double) buffer.getSample (c, k) * buffer.getSample (c, k);
    }
    return energy;
}

std::unique_ptr<juce::AudioPluginInstance> loadKeys()
{
    auto keys = corvane::testing::loadBundle (CORVANE_DORVIK_KEYS_BUNDLE, 48000.0, 512);
    if (keys != nullptr)
    {
        // An offline host waits for the pack before the first block; the wrapper takes the mode
        // with the next preparation.
        keys->setNonRealtime (true);
        keys->releaseResources();
        keys->prepareToPlay (48000.0, 512);
    }
    return keys;
}

TEST (PluginStatePackPath, ADroppedPackPlaysInTheHostedDorvikKeysWithItsSettingsKept)
{
    juce::TemporaryFile scratch;
    const auto pack = writeKeysPack (scratch.getFile().getChildFile ("dropped"));
    auto keys = loadKeys();
    ASSERT_NE (keys, nullptr);
    auto* space = corvane::testing::findParameter (*keys, "space");
    ASSERT_NE (space, nullptr);
    space->setValueNotifyingHost (0.42f);
    EXPECT_EQ (energyOfANote (*keys), 0.0) << "no pack is installed in the sandbox";

    juce::MemoryBlock dropped;
    ASSERT_TRUE (setPluginStateFolder (corvane::testing::saveState (*keys),
                                       packPropertyForProduct ("Dorvik Keys"), pack, dropped));
    auto fresh = loadKeys();
    ASSERT_NE (fresh, nullptr);
    corvane::testing::restoreState (*fresh, dropped);
    EXPECT_GT (energyOfANote (*fresh), 1e-3) << "the dropped pack plays";
    EXPECT_NEAR (corvane::testing::findParameter (*fresh, "space")->getValue(), 0.42f, 1e-6f);
    pack.deleteRecursively();
}
} // namespace
} // namespace mirelo
