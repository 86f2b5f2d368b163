/*
 * Tests the edits that change which part of its source a clip plays: resizing, slicing and editing
 * start and length. Pattern clips are measured in ticks throughout, whereas audio clips have a
 * start in ticks and a length in frames, so their end depends on the asset's sample rate. Resize
 * and slice apply to pattern clips only and clear the loop flag. Setup writes bypass the undo
 * manager, and refused edits are compared with a snapshot.
 */
#include "app/project/edits/tests/ClipTestFixture.h"

#include <limits>

namespace mirelo
{
namespace
{
using testing::DocumentSnapshot;
using ClipRanges = testing::ClipFixture;

constexpr auto int64Max = std::numeric_limits<juce::int64>::max();

TEST_F (ClipRanges, ResizeRefusesRangesOutsideThePatternAndUnevenEdges)
{
    patternClip.setProperty (ids::clipStart, 960, nullptr);
    patternClip.setProperty (ids::length, 1920, nullptr);
    doc.getUndoManager().clearUndoHistory();

    struct Case
    {
        const char* label;
        juce::int64 start, clipStart, length;
    };
    // The first row would slide the notes, as the start moves by 10 but the offset by 5. In "past
    // the pattern end", 960 + 2881 = 3841 is one tick more than the pattern has. Asking for the
    // current range counts as a refusal too, so no empty undo step appears.
    const Case cases[] = {
        { "start moves 10, offset 5", 1930, 965, 1920 },
        { "unchanged", 1920, 960, 1920 },
        { "offset at the pattern end", 4800, 3840, 1 },
        { "past the pattern end", 1920, 960, 2881 },
        { "zero length", 1920, 960, 0 },
        { "negative start", -1, 959, 1920 },
        { "negative offset", 959, -1, 1920 },
    };
    for (const auto& c : cases)
    {
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.resizeClip (patternClip, c.start, c.clipStart, c.length)) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }
    EXPECT_FALSE (doc.resizeClip (audioClip, 7680, 0, 100));

    // With an empty pattern no offset lies inside it, so even a modest range is refused.
    pattern.setProperty (ids::length, 0, nullptr);
    EXPECT_FALSE (doc.resizeClip (patternClip, 1920, 960, 100));
}

TEST_F (ClipRanges, ResizeKeepsTheContentInPlaceAndClearsLoop)
{
    patternClip.setProperty (ids::length, 4 * 3840, nullptr);
    patternClip.setProperty (ids::loop, true, nullptr);

    // Start and offset both grow by 480, so notes keep their place on the timeline. The range 480
    // to 3480 fits in one pass of the pattern, and the loop flag is dropped.
    ASSERT_TRUE (doc.resizeClip (patternClip, 1920 + 480, 480, 3000)); // the left edge moves in
    EXPECT_EQ (get (patternClip, ids::start), 2400);
    EXPECT_EQ (get (patternClip, ids::clipStart), 480);
    EXPECT_EQ (get (patternClip, ids::length), 3000);
    EXPECT_FALSE (static_cast<bool> (patternClip[ids::loop]));
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Resize clip"));

    ASSERT_TRUE (doc.resizeClip (patternClip, 1920, 0, 3840)); // and back out to the pattern start
    // An offset of zero is stored by removing the property, not by writing 0.
    EXPECT_FALSE (patternClip.hasProperty (ids::clipStart));
}

TEST_F (ClipRanges, SliceCutsAContainedClipInTwo)
{
    patternClip.setProperty (ids::clipStart, 960, nullptr);
    // 960 + 2880 = 3840, so the clip ends exactly with its pattern. It can be sliced although loop
    // is set, because it never actually repeats.
    patternClip.setProperty (ids::length, 2880, nullptr);
    patternClip.setProperty (ids::loop, true, nullptr);
    doc.getUndoManager().clearUndoHistory();
    const DocumentSnapshot before (doc);

    // The cut is 1000 ticks into the clip. The left part keeps 1000, and the right one starts at
    // 2920 with offset 960 + 1000 = 1960 and the remaining 1880, again ending at 3840.
    auto piece = doc.sliceClip (patternClip, 1920 + 1000);
    ASSERT_TRUE (piece.isValid());
    EXPECT_EQ (get (patternClip, ids::length), 1000);
    EXPECT_EQ (get (piece, ids::start), 2920);
    EXPECT_EQ (get (piece, ids::clipStart), 1960);
    EXPECT_EQ (get (piece, ids::length), 1880);
    EXPECT_FALSE (static_cast<bool> (patternClip[ids::loop]));
    EXPECT_FALSE (static_cast<bool> (piece[ids::loop]));
    EXPECT_EQ (track.indexOf (piece), track.indexOf (patternClip) + 1);

    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Slice clip"));
    doc.getUndoManager().undo();
    EXPECT_TRUE (before.sameTree());
}

TEST_F (ClipRanges, SliceRefusesOutsideTheClipAndPastThePattern)
{
    struct Case
    {
        const char* label;
        juce::int64 length, tick;
    };
    // The cut must fall strictly between start and end, or one piece would be empty. In the last
    // row the tick is inside the clip, but the length is one tick more than the pattern, so the
    // pieces could not both be plain ranges of it.
    const Case cases[] = {
        { "at the start", 3840, 1920 },
        { "before the start", 3840, 0 },
        { "at the end", 3840, 1920 + 3840 },
        { "after the end", 3840, 9000 },
        { "clip runs past its pattern", 3841, 2000 },
    };
    for (const auto& c : cases)
    {
        patternClip.setProperty (ids::length, c.length, nullptr);
        const DocumentSnapshot before (doc);
        EXPECT_FALSE (doc.sliceClip (patternClip, c.tick).isValid()) << c.label;
        EXPECT_TRUE (before.untouched()) << c.label;
    }
    EXPECT_FALSE (doc.sliceClip (audioClip, 8000).isValid());
}

TEST_F (ClipRanges, PropertiesOfAPatternClipRespectLoop)
{
    EXPECT_FALSE (doc.editClipProperties (patternClip, 0, 3841)); // loop false: not past the pattern
    ASSERT_TRUE (doc.editClipProperties (patternClip, 0, 3840));
    EXPECT_EQ (testing::undoSteps (doc), juce::StringArray ("Edit clip properties"));
    EXPECT_FALSE (doc.editClipProperties (patternClip, 0, 3840)); // unchanged

    patternClip.removeProperty (ids::loop, nullptr); // missing loop reads as looping
    EXPECT_TRUE (doc.editClipProperties (patternClip, 0, 100000));
    // Looping lifts the pattern limit but not the timeline's: a start 5 below the maximum plus a
    // length of 10 would overflow.
    EXPECT_FALSE (doc.editClipProperties (patternClip, int64Max - 5, 10));
    EXPECT_FALSE (doc.editClipProperties (patternClip, -1, 10));
    EXPECT_FALSE (doc.editClipProperties (patternClip, 0, 0));
}

TEST_F (ClipRanges, PropertiesOfAnAudioClipTakeFrames)
{
    // Starting at frame 48000 of 96000 leaves 48000 frames, so one more is refused and exactly
    // that many accepted.
    audioClip.setProperty (ids::clipStart, 48000, nullptr);
    EXPECT_FALSE (doc.editClipProperties (audioClip, 0, 48001));
    ASSERT_TRUE (doc.editClipProperties (audioClip, 0, 48000));
    EXPECT_EQ (get (audioClip, ids::clipLength), 48000);
    EXPECT_EQ (get (audioClip, ids::start), 0);

    // One second is 1920 ticks at 120 bpm: the end must still fit in int64.
    EXPECT_FALSE (doc.editClipProperties (audioClip, int64Max - 1000, 48000));
    // 2^62 frames at 960 Hz are exactly 2^63 ticks: one past the largest int64.
    audioClip.removeProperty (ids::clipStart, nullptr);
    asset.setProperty (ids::frames, juce::int64 { 1 } << 62, nullptr);
    asset.setProperty (ids::sampleRate, 960, nullptr);
    EXPECT_FALSE (doc.editClipProperties (audioClip, 0, juce::int64 { 1 } << 62));
    // At 960 Hz a frame is two ticks, so this ends at 2^63 - 2048, which still fits.
    EXPECT_TRUE (doc.editClipProperties (audioClip, 0, (juce::int64 { 1 } << 62) - 1024));
    asset.setProperty (ids::frames, 96000, nullptr);
    // A rate of zero gives no tick length for the frames, so the edit is refused even though 100
    // frames are available.
    asset.setProperty (ids::sampleRate, 0, nullptr);
    EXPECT_FALSE (doc.editClipProperties (audioClip, 10, 100));

    audioClip.setProperty (ids::itemType, "video", nullptr);
    // The rate is valid again, which leaves the unknown item type as the reason for refusing.
    asset.setProperty (ids::sampleRate, 48000, nullptr);
    EXPECT_FALSE (doc.editClipProperties (audioClip, 10, 100));
}
} // namespace
} // namespace mirelo
