/*
 * Checks the form of editClipProperties that explains a refusal through its last argument. Each
 * case must return false, write its exact message and leave the document untouched. An edit that
 * would change nothing is also refused, but with an empty reason, so callers can tell it from an
 * error.
 */
#include "app/project/edits/tests/ClipTestFixture.h"

#include <limits>

namespace mirelo
{
namespace
{
using testing::DocumentSnapshot;
using ClipPropertiesRefusal = testing::ClipFixture;

TEST_F (ClipPropertiesRefusal, EveryRefusalSaysWhy)
{
    constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
    juce::ValueTree loose (ids::ITEM);
    juce::ValueTree other (ids::ITEM, { { ids::itemType, "marker" } });
    // On the track, so it passes the first check and is refused for its item type.
    track.appendChild (other, nullptr);
    struct Case
    {
        const char* label;
        juce::ValueTree clip;
        juce::int64 start, length;
        const char* reason;
    };
    // The limits are missed by one where possible: 3841 against a pattern of 3840 and 96001
    // against 96000 frames. For the int64 case, 48000 frames last 1920 ticks, but only 1000 remain
    // after the start.
    const Case cases[] = {
        { "not on a track", loose, 0, 10, "The clip is no longer on a track." },
        { "negative start", patternClip, -1, 10, "A clip needs a start of 0 or more and a positive length." },
        { "no length", patternClip, 0, 0, "A clip needs a start of 0 or more and a positive length." },
        { "past its pattern", patternClip, 0, 3841,
          "The clip does not loop, so it cannot be longer than its pattern." },
        { "past the audio", audioClip, 0, 96001, "The clip cannot be longer than the rest of its audio." },
        { "end beyond int64", audioClip, int64Max - 1000, 48000,
          "The clip would end beyond the last position of the timeline." },
        { "neither kind", other, 0, 10, "Only pattern and audio clips have a start and a length to edit." },
    };
    for (const auto& c : cases)
    {
        const DocumentSnapshot before (doc);
        // Starts with old text so that a call which forgets to write the reason is noticed.
        juce::String reason = "stale";
        EXPECT_FALSE (doc.editClipProperties (c.clip, c.start, c.length, reason)) << c.label;
        EXPECT_EQ (reason, c.reason) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }

    // Asking for what the clip already holds refuses without a reason; success clears it.
    juce::String reason = "stale";
    EXPECT_FALSE (doc.editClipProperties (patternClip, 1920, 3840, reason));
    EXPECT_TRUE (reason.isEmpty());
    reason = "stale";
    EXPECT_TRUE (doc.editClipProperties (patternClip, 0, 3840, reason));
    EXPECT_TRUE (reason.isEmpty());

    // The asset node is still there; without a sample rate its frames cannot be turned into ticks,
    // and that is reported as missing audio.
    asset.removeProperty (ids::sampleRate, nullptr);
    EXPECT_FALSE (doc.editClipProperties (audioClip, 0, 100, reason));
    EXPECT_EQ (reason, "The clip's audio is missing from the project.");
}
} // namespace
} // namespace mirelo
