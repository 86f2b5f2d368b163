// The "playback" element as the real qDrums bundle saves it, read the way the application reads
// every hosted plug-in's state.

#include "app/project/json/PlaybackState.h"
#include "instruments/qdrums/tests/KitFixtures.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** The hosted state with "kitPath" set on the root of the plug-in's own tree, as a pack drop sets it. */
juce::MemoryBlock withKitPath (const juce::MemoryBlock& hostState, const juce::String& path)
{
    const corvane::testing::ComponentState parts (corvane::testing::componentStateOf (hostState));
    auto xml = juce::AudioProcessor::getXmlFromBinary (parts.chunk.getData(), (int) parts.chunk.getSize());
    xml->setAttribute ("kitPath", path);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*xml, chunk);
    return corvane::testing::hostStateAround (parts.around (chunk));
}
} // namespace

TEST (QdrumsPlayback, OneSoundWithAKitAndNoneWithout)
{
    auto instance = corvane::testing::loadBundle (CORVANE_VST3_BUNDLE, 48000.0, 512);
    ASSERT_NE (instance, nullptr);

    const auto plain = readPlaybackElement (corvane::testing::saveState (*instance));
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ (plain->getStringAttribute ("product"), "qdrums");
    EXPECT_EQ (plain->getIntAttribute ("percussion"), 1);
    EXPECT_FALSE (plain->hasAttribute ("gm"));
    EXPECT_EQ (plain->getNumChildElements(), 0);

    const auto kit = corvane::drums::fixtures::fourByFourKit ("test.playback.kit");
    corvane::testing::restoreState (
        *instance, withKitPath (corvane::testing::saveState (*instance), juce::String (kit.string())));
    const auto withKit = readPlaybackElement (corvane::testing::saveState (*instance));
    ASSERT_NE (withKit, nullptr);
    EXPECT_EQ (withKit->getStringAttribute ("product"), "qdrums");
    ASSERT_EQ (withKit->getNumChildElements(), 1);
    const auto* sound = withKit->getChildElement (0);
    EXPECT_EQ (sound->getTagName(), "sound");
    EXPECT_EQ (sound->getStringAttribute ("pack"), "test.playback.kit");
    EXPECT_EQ (sound->getDoubleAttribute ("gainDb", 99.0), 0.0);
    EXPECT_FALSE (sound->hasAttribute ("keyLow"));
    EXPECT_FALSE (sound->hasAttribute ("keyHigh"));
}
} // namespace mirelo
