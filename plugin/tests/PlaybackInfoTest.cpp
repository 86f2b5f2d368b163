/*
 * Checks how a PlaybackInfo becomes a value tree of type "playback": optional fields appear as
 * properties only once they are set, each sound becomes a "sound" child, and the synth values
 * follow in a "synth" child. Gains and synth values are compared as text, so their number of
 * decimals is part of what is pinned. Each test fills its own PlaybackInfo and shares nothing with
 * the other.
 */
#include "plugin/PlaybackInfo.h"

#include <gtest/gtest.h>

namespace corvane::plugin
{
namespace
{
TEST (PlaybackInfo, HeaderPropertiesOnlyWhenSet)
{
    PlaybackInfo info;
    info.product = "qKeys";
    auto tree = PlaybackInfo::toValueTree (info);
    EXPECT_EQ (tree.getType().toString(), "playback");
    EXPECT_EQ ((int) tree["version"], 1);
    EXPECT_EQ (tree["product"].toString(), "qKeys");
    EXPECT_FALSE (tree.hasProperty ("gm"));
    EXPECT_FALSE (tree.hasProperty ("percussion"));
    EXPECT_EQ (tree.getNumChildren(), 0);

    // Program 0 is a real choice, so whether it was set must not be judged by its value: 0 still
    // has to reach the tree.
    info.generalMidiProgram = 0;
    info.percussion = true;
    tree = PlaybackInfo::toValueTree (info);
    EXPECT_TRUE (tree.hasProperty ("gm"));
    EXPECT_EQ ((int) tree["gm"], 0);
    EXPECT_EQ ((int) tree["percussion"], 1);
}

TEST (PlaybackInfo, SoundsAndSynthValues)
{
    PlaybackInfo info;
    info.product = "qSynth";
    info.sounds.push_back ({});
    PlaybackInfo::Sound second;
    second.pack = "grand";
    second.product = "qKeys";
    second.slot = "2";
    second.articulation = "sustain";
    second.gainDb = -3.25;
    second.keyLow = 21;
    second.keyHigh = 108;
    second.packHash = "abc123";
    info.sounds.push_back (second);
    // The third name holds spaces, which an XML attribute name cannot.
    info.synthValues = { { "cutoff", 0.5 }, { "resonance", 1.0 / 3.0 }, { "not a name", 1.0 } };

    const auto tree = PlaybackInfo::toValueTree (info);
    // Two sounds and one synth child: the synth values share a single child instead of adding one
    // each.
    ASSERT_EQ (tree.getNumChildren(), 3);

    const auto plain = tree.getChild (0);
    EXPECT_EQ (plain.getType().toString(), "sound");
    EXPECT_EQ (plain.getNumProperties(), 1); // only the gain, which is always written
    EXPECT_EQ (plain["gainDb"].toString(), "0.000");

    const auto full = tree.getChild (1);
    EXPECT_EQ (full["pack"].toString(), "grand");
    EXPECT_EQ (full["product"].toString(), "qKeys");
    EXPECT_EQ (full["slot"].toString(), "2");
    EXPECT_EQ (full["articulation"].toString(), "sustain");
    EXPECT_EQ (full["gainDb"].toString(), "-3.250");
    EXPECT_EQ ((int) full["keyLow"], 21);
    EXPECT_EQ ((int) full["keyHigh"], 108);
    EXPECT_EQ (full["packHash"].toString(), "abc123");

    const auto synth = tree.getChild (2);
    EXPECT_EQ (synth.getType().toString(), "synth");
    EXPECT_EQ (synth["cutoff"].toString(), "0.500000000");
    EXPECT_EQ (synth["resonance"].toString(), "0.333333333");
    // A name that XML cannot carry is left out rather than spoiling the whole saved state.
    EXPECT_EQ (synth.getNumProperties(), 2);
    EXPECT_NE (tree.createXml(), nullptr);
    EXPECT_NE (juce::parseXML (tree.toXmlString()), nullptr);
}
} // namespace
} // namespace corvane::plugin
