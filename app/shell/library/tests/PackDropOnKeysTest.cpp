// The application's pack drop on the real Dorvik Keys bundle: the attribute it writes into the
// instrument's own state makes a fresh instance play the dropped pack with every setting kept.

#include "app/shell/library/PluginStatePackPath.h"
#include "instruments/dorvik-keys/tests/KeysHostedPack.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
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
    const juce::File pack (
        corvane::keys::fixtures::writeSinePack (
            scratch.getFile().getChildFile ("dropped").getFullPathName().toStdString(), "test.dropped.keys")
            .string());
    auto keys = loadKeys();
    ASSERT_NE (keys, nullptr);
    auto* space = corvane::testing::findParameter (*keys, "space");
    ASSERT_NE (space, nullptr);
    space->setValueNotifyingHost (0.42f);
    EXPECT_EQ (corvane::keys::fixtures::noteEnergy (*keys), 0.0) << "no pack is installed in the sandbox";

    juce::MemoryBlock dropped;
    ASSERT_TRUE (setPluginStateFolder (corvane::testing::saveState (*keys),
                                       packPropertyForProduct ("Dorvik Keys"), pack, dropped));
    auto fresh = loadKeys();
    ASSERT_NE (fresh, nullptr);
    corvane::testing::restoreState (*fresh, dropped);
    EXPECT_GT (corvane::keys::fixtures::noteEnergy (*fresh), 1e-3) << "the dropped pack plays";
    EXPECT_NEAR (corvane::testing::findParameter (*fresh, "space")->getValue(), 0.42f, 1e-6f);
    pack.deleteRecursively();
}
} // namespace
} // namespace mirelo
