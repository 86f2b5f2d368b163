/*
 * Loads the synth bundle, sets its cutoff, saves the hosted state and checks that
 * readPlaybackElement finds in those bytes a playback element with a synth child and no sound
 * child.
 */
#include "app/project/json/PlaybackState.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// qSynth's own saved state, as a host keeps it, holds the description of what it plays.
TEST (PlaybackOfHostedSynth, TheSavedStateDescribesTheVoice)
{
    auto instance = corvane::testing::loadBundle (CORVANE_QSYNTH_BUNDLE, 48000.0, 512);
    ASSERT_NE (instance, nullptr);
    corvane::testing::setPlain (*instance, "cutoff", { 20.0f, 20000.0f, 0.0f, 0.25f }, 1200.0f);
    const auto state = corvane::testing::saveState (*instance);
    const auto playback = readPlaybackElement (state);
    ASSERT_NE (playback, nullptr);
    EXPECT_EQ (playback->getStringAttribute ("product"), "qsynth");
    EXPECT_EQ (playback->getIntAttribute ("gm", -1), 81);
    EXPECT_FALSE (playback->hasAttribute ("percussion"));
    EXPECT_EQ (firstChildNamed (*playback, "sound"), nullptr);
    const auto* synth = firstChildNamed (*playback, "synth");
    // synth is dereferenced below, so a missing child has to end the test here.
    ASSERT_NE (synth, nullptr);
    EXPECT_EQ (synth->getNumAttributes(), 26);
    EXPECT_NEAR (synth->getDoubleAttribute ("cutoff"), 1200.0, 0.5);
    EXPECT_NEAR (synth->getDoubleAttribute ("output"), -18.0618, 1e-3);
    // The fallback of -1, here and for gm, differs from the expected value, so a missing attribute
    // can't pass as a match.
    EXPECT_EQ (synth->getDoubleAttribute ("osc2wave", -1.0), 1.0);
    EXPECT_FALSE (synth->hasAttribute ("fxenabled"));
}
} // namespace
} // namespace mirelo
