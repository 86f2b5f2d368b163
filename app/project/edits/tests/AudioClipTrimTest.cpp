/*
 * Checks trimming an audio clip by its start tick, its offset into the asset and its length in
 * frames. The fixture's clip starts at tick 7680 and covers 48000 frames of a 96000-frame asset. A
 * left trim must move the start by exactly the time cut from the front, and refused trims must
 * leave the document untouched.
 */
#include "app/project/edits/tests/ClipTestFixture.h"

#include <limits>

namespace mirelo
{
namespace
{
using testing::DocumentSnapshot;
using AudioClipTrim = testing::ClipFixture;

// At 120 bpm a second lasts 1920 ticks, and 24000 frames are half a second. The start therefore
// moves by 960 to 8640, and the length shrinks by the same 24000 frames so that the right edge
// stays put.
TEST_F (AudioClipTrim, HalfASecondOffTheLeftAt120BpmIs960Ticks)
{
    ASSERT_TRUE (doc.trimAudioClip (audioClip, 7680 + 960, 24000, 48000 - 24000));
    EXPECT_EQ (get (audioClip, ids::start), 8640);
    EXPECT_EQ (get (audioClip, ids::clipStart), 24000);
    EXPECT_EQ (get (audioClip, ids::clipLength), 24000);
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Trim audio clip"));

    // Growing back to the asset's start removes the offset.
    ASSERT_TRUE (doc.trimAudioClip (audioClip, 7680, 0, 48000));
    // An offset of zero is stored by leaving the property out.
    EXPECT_FALSE (audioClip.hasProperty (ids::clipStart));
    EXPECT_EQ (get (audioClip, ids::start), 7680);
}

TEST_F (AudioClipTrim, TheRightEdgeMovesAlone)
{
    // 96000 is the largest length allowed here, as the clip then ends exactly at the end of the
    // asset.
    ASSERT_TRUE (doc.trimAudioClip (audioClip, 7680, 0, 96000));
    EXPECT_EQ (get (audioClip, ids::clipLength), 96000);
    EXPECT_EQ (get (audioClip, ids::start), 7680);
}

TEST_F (AudioClipTrim, RefusesWhatWouldLeaveTheAssetOrMisplaceTheClip)
{
    struct Case
    {
        const char* label;
        juce::int64 start, clipStart, clipLength;
    };
    // Each row breaks one rule. The start must match the offset to the tick, so 959 and 961 fail
    // where 960 passes. A left trim may not move the right edge: 24000 + 30000 ends at frame 54000
    // instead of 48000.
    const Case cases[] = {
        { "unchanged", 7680, 0, 48000 },
        { "start moves without the offset", 7700, 0, 48000 },
        { "start one tick short", 7680 + 959, 24000, 24000 },
        { "start one tick long", 7680 + 961, 24000, 24000 },
        { "end inside the asset moves", 7680 + 960, 24000, 30000 },
        { "past the asset end", 7680, 0, 96001 },
        { "offset at the asset end", 7680, 96000, 1 },
        { "negative offset", 7680 - 960, -24000, 72000 },
        { "zero length", 7680, 0, 0 },
        { "negative start", -1, 0, 48000 },
    };
    for (const auto& c : cases)
    {
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.trimAudioClip (audioClip, c.start, c.clipStart, c.clipLength)) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }
    EXPECT_FALSE (doc.trimAudioClip (patternClip, 1920, 0, 100));
}

TEST_F (AudioClipTrim, RefusesAssetsAndClipsThatAreAlreadyBroken)
{
    struct Case
    {
        const char* label;
        juce::Identifier property;
        juce::var value;
        bool onAsset;
    };
    // The trim requested below only shortens the right edge and would be valid on the intact
    // fixture, so each refusal comes from the one damaged property.
    const Case cases[] = {
        { "asset of another kind", ids::kind, "midi", true },
        { "asset without frames", ids::frames, juce::int64 { 0 }, true },
        { "asset without a rate", ids::sampleRate, 0.0, true },
        { "clip without length", ids::clipLength, juce::int64 { 0 }, false },
        { "clip past its asset", ids::clipLength, juce::int64 { 96001 }, false },
    };
    for (const auto& c : cases)
    {
        auto node = c.onAsset ? asset : audioClip;
        const auto previous = node[c.property];
        node.setProperty (c.property, c.value, nullptr);
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.trimAudioClip (audioClip, 7680, 0, 1000)) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
        // Puts the old value back so that the next case starts from an intact clip and asset.
        node.setProperty (c.property, previous, nullptr);
    }
}

TEST_F (AudioClipTrim, ALeftEdgeFollowsTheTempoMapAcrossAChange)
{
    auto timebase = doc.getTree().getChildWithName (ids::TIMEBASE);
    timebase.appendChild (
        juce::ValueTree (ids::TEMPO, { { ids::tick, juce::int64 { 1920 } }, { ids::bpm, 60.0 } }), nullptr);
    audioClip.setProperty (ids::start, 960, nullptr);

    // 0.5 s in, one second later: 0.5 s more at 120 bpm to tick 1920, then 0.5 s at 60 bpm.
    audioClip.setProperty (ids::clipLength, 96000, nullptr);
    // A single tempo would give 960 + 1920 = 2880. With the change at tick 1920, the second covers
    // 960 ticks before it and 480 after it, which gives 960 + 960 + 480 = 2400.
    EXPECT_FALSE (doc.trimAudioClip (audioClip, 960 + 1920, 48000, 48000)); // the single-tempo answer
    ASSERT_TRUE (doc.trimAudioClip (audioClip, 2400, 48000, 48000));
}

TEST_F (AudioClipTrim, TickChangesThatLeaveInt64AreRefused)
{
    // Half a second adds 960 ticks, but only 10 are left before the largest int64.
    audioClip.setProperty (ids::start, std::numeric_limits<juce::int64>::max() - 10, nullptr);
    const DocumentSnapshot nearTheEnd (doc);
    EXPECT_FALSE (doc.trimAudioClip (audioClip, 0, 24000, 24000));
    EXPECT_TRUE (nearTheEnd.untouched());

    audioClip.setProperty (ids::start, 0, nullptr);
    // At this rate 24000 frames last about 2.4e304 seconds. A double can still hold that, but the
    // tick count is far outside int64.
    asset.setProperty (ids::sampleRate, 1.0e-300, nullptr);
    const DocumentSnapshot tinyRate (doc);
    EXPECT_FALSE (doc.trimAudioClip (audioClip, 0, 24000, 24000));
    EXPECT_TRUE (tinyRate.untouched());
}
} // namespace
} // namespace mirelo
