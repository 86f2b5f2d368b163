/*
 * Checks the arithmetic behind arranging clips: lane height limits, snapping, picking a clip,
 * spacing indices, trimming an audio clip's start and converting between ticks and frames. Most
 * tests run a table of cases through one function and print the case on failure. Times are in
 * ticks at 960 per quarter note, audio positions in frames. Trimming builds on the tempo-aware
 * converter, which the last test checks by itself.
 */
#include "app/views/arrange/ArrangeGeometry.h"
#include "app/views/arrange/AudioTimeConverter.h"

#include "app/library/settings/AppearanceSettings.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (ArrangeGeometry, StoredLaneHeightsAreClamped)
{
    const std::pair<int, int> cases[] = { { 30, 46 }, { 500, 220 }, { 100, 100 }, { 46, 46 }, { 220, 220 } };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ (clampArrangeLaneHeight (stored), shown) << stored;

    // Heights outside 46 to 220 go in through the general map writer and come back clamped, so a
    // bad stored value cannot reach the layout.
    writeKeyValueMap ("arrangeLaneHeights", { { "low", 30 }, { "high", 500 }, { "kept", 90 } },
                      { "low", "high", "kept" });
    EXPECT_EQ (readArrangeLaneHeights(),
               (std::map<juce::String, int> { { "high", 220 }, { "kept", 90 }, { "low", 46 } }));
}

TEST (ArrangeGeometry, BarSnapFollowsTheMeterMap)
{
    // A 4/4 bar is 3840 ticks, so the change at 7680 falls after two whole bars; from there a bar
    // is 2880.
    const MeterMap twoSignatures (960, { { 0, 4, 4 }, { 7680, 3, 4 } });
    const MeterMap oneSignature (960, { { 0, 3, 4 } });
    struct Case
    {
        const MeterMap* meters;
        SnapDivision division;
        juce::int64 tick, step;
        bool floorOnly;
        juce::int64 expected;
    };
    // For Bar the meter map decides and the step is ignored: 4000 in 3/4 snaps to 2880 although
    // the step says 3840. Other divisions use the step, so 370 lies past the midpoint 360 and goes
    // to 480. Flooring goes down, not towards zero: -10 becomes -240.
    const Case cases[] = {
        { &twoSignatures, SnapDivision::Bar, 1920, 3840, false, 3840 }, // a tie goes to the next bar
        { &twoSignatures, SnapDivision::Bar, 1919, 3840, false, 0 },
        { &twoSignatures, SnapDivision::Bar, 3839, 3840, true, 0 },
        { &twoSignatures, SnapDivision::Bar, 7680 + 1439, 3840, false, 7680 }, // 3/4 bars from 7680
        { &twoSignatures, SnapDivision::Bar, 7680 + 1440, 3840, false, 10560 },
        { &twoSignatures, SnapDivision::Bar, -100, 1, false, 0 }, // falls back to the first bar length
        { &twoSignatures, SnapDivision::Bar, -100, 1, true, -3840 },
        { &oneSignature, SnapDivision::Bar, 4000, 3840, false, 2880 },
        { &oneSignature, SnapDivision::Sixteenth, 370, 240, false, 480 },
        { &oneSignature, SnapDivision::Sixteenth, -10, 240, true, -240 },
        { &oneSignature, SnapDivision::Off, 377, 1, true, 377 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapArrangeTick (c.tick, c.step, c.floorOnly, c.division, *c.meters), c.expected)
            << c.tick << " floor " << c.floorOnly;

    EXPECT_EQ (snapDivisionTicks (SnapDivision::Bar, 960, 3, 4), 2880);
    // An eighth is 480 ticks, so six of them make the same length as three quarters.
    EXPECT_EQ (snapDivisionTicks (SnapDivision::Bar, 960, 6, 8), 2880);
}

TEST (ArrangeGeometry, PickClipNearTick)
{
    struct Case
    {
        const char* what;
        std::vector<ClipSpan> clips;
        juce::int64 tick;
        std::optional<juce::int64> expected;
    };
    // A span holds index, start and length, and the answer is the span's own index, not its place
    // in the list. Clips that contain the tick come first; otherwise the distance to the start
    // decides. At tick 1000 the starts 0 and 2000 are equally far, so the earlier wins.
    const Case cases[] = {
        { "overlap: later start wins", { { 0, 0, 4000 }, { 1, 1000, 4000 } }, 2000, 1 },
        { "after every clip: nearest start", { { 0, 0, 100 }, { 1, 500, 100 } }, 900, 1 },
        { "distance tie: earlier start", { { 0, 0, 100 }, { 1, 2000, 100 } }, 1000, 0 },
        { "same start: lower index", { { 3, 500, 100 }, { 2, 500, 100 } }, 800, 2 },
        { "negative tick counts as 0", { { 0, 0, 10 }, { 1, 5, 10 } }, -50, 0 },
        { "invalid records skipped", { { -1, 0, 100 }, { 4, -5, 100 }, { 5, 0, 0 }, { 6, 900, 10 } }, 0, 6 },
        { "no valid record", { { -1, 0, 100 } }, 0, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pickClipNearTick (c.clips, c.tick), c.expected) << c.what;
}

TEST (ArrangeGeometry, PickEvenlySpaced)
{
    using Indices = std::vector<juce::int64>;
    // First and last index are both included: nine steps over three gaps give 0, 3, 6, 9.
    EXPECT_EQ (pickEvenlySpaced (10, 4), (Indices { 0, 3, 6, 9 }));
    EXPECT_EQ (pickEvenlySpaced (3, 5), (Indices { 0, 1, 2 }));
    EXPECT_EQ (pickEvenlySpaced (7, 1), (Indices { 0 }));
    EXPECT_TRUE (pickEvenlySpaced (0, 3).empty());
    EXPECT_TRUE (pickEvenlySpaced (5, 0).empty());
    // Multiplying the last index by 2 before dividing would overflow 64 bits, so the spacing must
    // be computed another way.
    const auto wide = pickEvenlySpaced (std::numeric_limits<juce::int64>::max(), 3);
    EXPECT_EQ (wide.back(), std::numeric_limits<juce::int64>::max() - 1);
}

TEST (ArrangeGeometry, TrimAudioClipStart)
{
    // 960 ppq at 120 bpm and 48 kHz: 25 frames per tick.
    const AudioTimeConverter converter (TempoMap (960, { { 0, 120.0 } }), 48000.0);
    struct Case
    {
        const char* what;
        juce::int64 start, clipStart, clipLength, sourceFrames, requested;
        std::optional<juce::int64> newStart, newClipStart, newClipLength, lengthTicks;
    };
    // Moving the start from 960 to 1920 skips 960 ticks, or 24000 frames, which come off the
    // length and go onto the source offset. The clip's end stays put. At the far end one frame is
    // left: 47999 frames are 1919.96 ticks, rounded to 1920, and the remaining frame still counts
    // as one tick.
    const Case cases[] = {
        { "shorten", 960, 0, 48000, 96000, 1920, 1920, 24000, 24000, 960 },
        { "extend into earlier audio", 960, 48000, 48000, 96000, 0, 0, 24000, 72000, 2880 },
        { "before tick 0 stops at 0", 960, 48000, 48000, 96000, -500, 0, 24000, 72000, 2880 },
        { "no audio before the clip", 960, 0, 48000, 96000, 0, 960, 0, 48000, 1920 },
        { "beyond the end keeps a frame", 960, 0, 48000, 96000, 100000, 960 + 1920, 47999, 1, 1 },
        { "empty clip", 960, 0, 0, 96000, 0, {}, {}, {}, {} },
        { "start past the source", 960, 96000, 10, 96000, 0, {}, {}, {}, {} },
        { "window past the source", 960, 50000, 48000, 96000, 0, {}, {}, {}, {} },
        { "negative start", -1, 0, 100, 96000, 0, {}, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto trimmed =
            trimAudioClipStart (c.start, c.clipStart, c.clipLength, c.sourceFrames, c.requested, converter);
        // An empty newStart marks a case that must be refused; the other expected values are read
        // only after this check.
        ASSERT_EQ (trimmed.has_value(), c.newStart.has_value()) << c.what;
        if (!trimmed)
            continue;
        EXPECT_EQ (trimmed->start, *c.newStart) << c.what;
        EXPECT_EQ (trimmed->clipStart, *c.newClipStart) << c.what;
        EXPECT_EQ (trimmed->clipLength, *c.newClipLength) << c.what;
        EXPECT_EQ (trimmed->lengthTicks, *c.lengthTicks) << c.what;
    }

    const AudioTimeConverter noRate (TempoMap(), 0.0);
    EXPECT_FALSE (trimAudioClipStart (960, 0, 100, 1000, 0, noRate));
}

TEST (ArrangeGeometry, AudioTimeAcrossTempoChanges)
{
    // 120 bpm for the first bar, then 60 bpm: the second bar takes twice as many frames.
    const AudioTimeConverter converter (TempoMap (960, { { 0, 120.0 }, { 3840, 60.0 } }), 48000.0);
    EXPECT_EQ (converter.ticksToFrames (0, 3840), 96000);
    EXPECT_EQ (converter.ticksToFrames (3840, 3840), 192000);
    EXPECT_EQ (converter.framesToTicks (0, 96000 + 192000), 7680);
    EXPECT_EQ (converter.framesToTicks (3840, 48000), 960);
    // The end tick would not fit in 64 bits, so no frame count is returned.
    EXPECT_FALSE (converter.ticksToFrames (std::numeric_limits<juce::int64>::max(), 1));
}
} // namespace
} // namespace mirelo
