/*
 * Runs thousands of pseudo-random clip edits and checks after each step that every clip on the
 * track still has a range its source can supply. Return values are ignored on purpose: an edit may
 * be refused or accepted, but neither outcome may leave a broken clip. clipIsSound holds the rules
 * and reports the offending clip as XML.
 */
#include "app/project/edits/tests/ClipTestFixture.h"

namespace mirelo
{
namespace
{
using ClipInvariants = testing::ClipFixture;

/** What every clip must satisfy after any accepted edit; the message names the broken rule. */
::testing::AssertionResult clipIsSound (const juce::ValueTree& clip, juce::int64 patternLength,
                                        juce::int64 assetFrames)
{
    const auto get = testing::ClipFixture::get;
    const auto start = get (clip, ids::start), offset = get (clip, ids::clipStart);
    if (start < 0 || offset < 0)
        return ::testing::AssertionFailure() << "negative start or offset:\n" << clip.toXmlString();
    if (clip[ids::itemType].toString() == "audio")
    {
        const auto length = get (clip, ids::clipLength);
        // The offset is checked first and then subtracted, so no sum can overflow. With 96000
        // frames and an offset of 1000, the longest sound length is 95000.
        if (length <= 0 || offset >= assetFrames || assetFrames - offset < length)
            return ::testing::AssertionFailure() << "audio range leaves its asset:\n" << clip.toXmlString();
        return ::testing::AssertionSuccess();
    }
    const auto length = get (clip, ids::length);
    // A missing loop property reads as looping. A looping clip may be longer than its pattern, but
    // its offset must still fall inside it; without looping, offset 960 in a pattern of 3840
    // allows at most 2880.
    const bool loop = clip.getProperty (ids::loop, true);
    if (length <= 0 || offset >= patternLength || (!loop && patternLength - offset < length))
        return ::testing::AssertionFailure() << "pattern range leaves its pattern:\n" << clip.toXmlString();
    return ::testing::AssertionSuccess();
}

TEST_F (ClipInvariants, RandomEditsNeverLeaveASoundRange)
{
    // The fixed seed repeats the same sequence of edits on every run, so the step number in a
    // failure message is enough to find it again.
    juce::Random random (2024);
    auto pick = [&] (juce::int64 low, juce::int64 high)
    { return low + random.nextInt64() % (high - low + 1); };
    auto anyClip = [&] { return track.getChild (random.nextInt (track.getNumChildren())); };
    // Trimming needs audio clips, so they are kept in their own list. No edit here deletes a clip,
    // so the handles stay on the track throughout.
    std::vector<juce::ValueTree> audioClips { audioClip };
    for (juce::int64 start : { 0, 20000, 40000 })
        audioClips.push_back (doc.addAudioClip (track, "asset-1", start, 1000, 50000, 0.0));

    for (int step = 0; step < 3000; ++step)
    {
        const int kind = random.nextInt (4);
        auto clip = kind == 2 ? audioClips[(size_t) random.nextInt ((int) audioClips.size())] : anyClip();
        const auto start = ClipInvariants::get (clip, ids::start);
        const auto offset = ClipInvariants::get (clip, ids::clipStart);
        switch (kind)
        {
            case 0:
            {
                // Start and offset move by the same amount, because a resize that shifts one
                // against the other is refused.
                const auto shift = pick (-4000, 4000);
                doc.resizeClip (clip, start + shift, offset + shift, pick (-10, 5000));
                break;
            }
            case 1:
                doc.sliceClip (clip, start + pick (-100, 5000));
                break;
            case 2:
            {
                const auto shift = pick (-30000, 30000);
                const auto end = offset + ClipInvariants::get (clip, ids::clipLength);
                // Converts frames to ticks at 1920 ticks per 48000 frames: a shift of 30000 frames
                // is 1200 ticks.
                const auto ticks = juce::roundToInt (static_cast<double> (shift) * 1920.0 / 48000.0);
                // Subtracting the shift keeps the right edge in place: offset 1000 and length
                // 50000 end at 51000, so a shift of 2000 leaves 49000. The random alternatives
                // feed in starts and lengths that do not match.
                doc.trimAudioClip (clip, start + (random.nextBool() ? ticks : pick (-2, 2)), offset + shift,
                                   end - offset - shift + (random.nextBool() ? 0 : pick (-100, 100)));
                break;
            }
            default:
                doc.editClipProperties (clip, pick (-10, 20000), pick (-10, 100000));
                break;
        }
        for (auto c : track)
            ASSERT_TRUE (clipIsSound (c, 3840, 96000)) << "step " << step;
    }
    EXPECT_GT (track.getNumChildren(), 2); // slices did happen
}
} // namespace
} // namespace mirelo
