/*
 * Checks the arithmetic behind arrange view edits with plain numbers, without building a view or a
 * project. Most tests walk a table of pointer positions or ticks and compare exact results, mixing
 * ordinary values with ones far outside the range to pin down the clamping. The loop tests come in
 * two halves: one covers how a press picks a mode, the other how a drag in a given mode moves the
 * preview.
 */
#include "app/views/arrange/ArrangeEditMath.h"
#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
TEST (ArrangeEditMath, TheLevelSliderSpansMinusSixtyToPlusSixInTenthDecibelSteps)
{
    // The box is 66 pixels wide for a span of 66 dB, so one pixel is one decibel: x = 152 is 60
    // pixels in and gives 0 dB. Positions 0 and 400 lie outside and take the nearest end.
    const juce::Rectangle<int> box (92, 39, 66, 18);
    const struct
    {
        int x;
        double db;
    } cases[] = { { 92, -60.0 }, { 0, -60.0 },     { 92 + 66, 6.0 },
                  { 400, 6.0 },  { 92 + 60, 0.0 }, { 92 + 33, -27.0 } };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (arrangeLevelDbForX (box, c.x), c.db) << c.x;

    // At 65 pixels a pixel is no longer a whole decibel, yet both ends still have to be hit
    // exactly.
    const juce::Rectangle<int> header (92, 39, 65, 18);
    EXPECT_DOUBLE_EQ (arrangeLevelDbForX (header, 92), -60.0);
    EXPECT_DOUBLE_EQ (arrangeLevelDbForX (header, 92 + 65), 6.0);
}

TEST (ArrangeEditMath, AutomationValuesFollowTheHeightAndTheTargetsStep)
{
    ArrangeAutomationLaneRow row;
    // The lane runs from y = 100, the maximum, down to y = 134, the minimum.
    row.laneBounds = { 172, 100, 500, 34 };
    const struct
    {
        const char* target;
        double minValue, maxValue;
        int y;
        double value;
    } cases[] = {
        { "mixer/s1/gain", -60.0, 6.0, 100, 6.0 },   { "mixer/s1/gain", -60.0, 6.0, 134, -60.0 },
        { "mixer/s1/gain", -60.0, 6.0, 117, -27.0 }, { "mixer/s1/gain", -60.0, 6.0, 300, -60.0 },
        { "mixer/s1/pan", -1.0, 1.0, 110, 0.41 },    { "channel/c1/param/3", 0.0, 1.0, 111, 0.676 },
    };
    for (const auto& c : cases)
    {
        row.target = c.target;
        row.minValue = c.minValue;
        row.maxValue = c.maxValue;
        EXPECT_DOUBLE_EQ (arrangeAutomationValueAt (row, c.y), c.value) << c.target << " y " << c.y;
    }
}

TEST (ArrangeEditMath, LoopBandPressesPickTheirModeAndCreateOneStep)
{
    const LoopRangeTicks range { 3840, 7680 };
    const struct
    {
        int pointerX;
        juce::int64 tick;
        std::optional<LoopRangeTicks> range;
        int mode;
    } cases[] = {
        { 205, 3700, range, 2 }, { 395, 7800, range, 3 },        { 300, 5000, range, 4 },
        { 600, 9000, range, 1 }, { 200, 3700, std::nullopt, 1 },
    };
    for (const auto& c : cases)
    {
        const auto drag = beginArrangeLoopDrag ({ c.pointerX, c.tick, 240, 240, c.range, 200, 400 });
        EXPECT_EQ (drag.mode, c.mode) << c.pointerX;
        EXPECT_TRUE (drag.previewShown);
    }
    // The new range begins at the snapped tick 9120, not the raw 9001, and is one step of 240
    // long.
    const auto created = beginArrangeLoopDrag ({ 600, 9001, 9120, 240, range, 200, 400 });
    EXPECT_EQ (created.previewStart, 9120);
    EXPECT_EQ (created.previewEnd, 9360);
    const auto oneTick = beginArrangeLoopDrag ({ 600, 9001, 9001, 1, std::nullopt, 0, 0 });
    EXPECT_EQ (oneTick.previewEnd - oneTick.previewStart, 1);
}

TEST (ArrangeEditMath, LoopDragsKeepTheirEdgesApartAndTheRangeAfterZero)
{
    // Each case starts from a fresh drag, because dragArrangeLoop changes the one it is given.
    const auto begin = [] (int mode)
    {
        ArrangeLoopDrag d;
        d.mode = mode;
        d.anchor = 5000;
        d.initialStart = d.previewStart = 3840;
        d.initialEnd = d.previewEnd = 7680;
        return d;
    };
    const struct
    {
        int mode;
        juce::int64 tick, snapped, start, end;
    } cases[] = {
        { 1, 2000, 1920, 1920, 5000 }, // create leftwards of the anchor
        { 1, 5001, 5040, 5000, 5240 }, // at least one step long
        { 2, 9000, 9120, 7440, 7680 }, // start edge stops one step before the end
        { 2, 100, 0, 0, 7680 },
        { 3, 1000, 960, 3840, 4080 },  // end edge stops one step after the start
        { 4, 5100, 5040, 3840, 7680 }, // move offsets round to the grid
        { 4, 5130, 5040, 4080, 7920 },
        { 4, 130, 0, 0, 3840 }, // never before tick 0
    };
    // Both rows with snapped tick 5040 in mode 4 move differently, so a move uses the raw tick:
    // offset 100 rounds to 0 and 130 to 240. Tick 130 gives -4870, rounded to -4800, which would
    // put the start at -960; it stops at 0 and the length of 3840 stays.
    for (const auto& c : cases)
    {
        auto d = begin (c.mode);
        dragArrangeLoop (d, c.tick, c.snapped, 240);
        EXPECT_EQ (d.previewStart, c.start) << "mode " << c.mode << " tick " << c.tick;
        EXPECT_EQ (d.previewEnd, c.end) << "mode " << c.mode << " tick " << c.tick;
    }
    // The range of 100 ticks is shorter than one step. Its start cannot go below 0, so the end
    // moves out to 240 instead.
    auto wide = begin (2);
    wide.initialStart = 0;
    wide.initialEnd = 100;
    dragArrangeLoop (wide, 50, 0, 240);
    EXPECT_EQ (wide.previewStart, 0);
    EXPECT_EQ (wide.previewEnd, 240);
}

TEST (ArrangeEditMath, PatternEdgesStayInsideThePattern)
{
    // Clip at 1920 showing the pattern from 960, 1920 long; the pattern is 3840 long.
    auto left = dragPatternLeftEdge (1920, 960, 1920, 0, 240);
    // Only 960 ticks of pattern lie before the clip's first one, so the edge stops there, and the
    // right end stays at 3840.
    EXPECT_EQ (left.start, 960);
    EXPECT_EQ (left.clipStart, 0);
    EXPECT_EQ (left.length, 2880);
    left = dragPatternLeftEdge (1920, 960, 1920, 99999, 240);
    // The right end at 3840 minus one step of 240 is the latest start.
    EXPECT_EQ (left.start, 3600);
    EXPECT_EQ (left.length, 240);
    EXPECT_EQ (dragPatternLeftEdge (1920, 960, 1920, 99999, 1).length, 1);

    // From offset 960 the pattern has 3840 - 960 = 2880 ticks left. The last argument lowers the
    // minimum length from one step to one tick.
    EXPECT_EQ (dragPatternRightEdge (1920, 960, 3840, 99999, 240, false), 2880);
    EXPECT_EQ (dragPatternRightEdge (1920, 960, 3840, 0, 240, false), 240);
    EXPECT_EQ (dragPatternRightEdge (1920, 960, 3840, 0, 240, true), 1);
    EXPECT_EQ (dragPatternRightEdge (1920, 960, 3840, 2400, 240, false), 480);
}

TEST (ArrangeEditMath, AudioRightEdgeKeepsAtLeastOneFrameAndAtMostTheSource)
{
    const AudioTimeConverter converter (TempoMap (960, { { 0, 120.0 } }), 48000.0);
    // 120 BPM at 960 ppq: one beat is 960 ticks and 24000 frames.
    auto preview = dragAudioRightEdge (0, 0, 48000, 96000, 960, converter);
    ASSERT_TRUE (preview);
    EXPECT_EQ (preview->clipLength, 24000);
    EXPECT_EQ (preview->length, 960);
    // With 24000 frames already skipped, a source of 96000 has 72000 left to show.
    preview = dragAudioRightEdge (0, 24000, 48000, 96000, 999999, converter);
    EXPECT_EQ (preview->clipLength, 72000);
    // Tick 0 lies before the clip's start at 960, so the length falls to its minimum of one frame
    // and one tick.
    preview = dragAudioRightEdge (960, 0, 48000, 96000, 0, converter);
    EXPECT_EQ (preview->clipLength, 1);
    EXPECT_EQ (preview->length, 1);
    // The offset is at the end of the source, so not even one frame remains and there is no
    // preview.
    EXPECT_FALSE (dragAudioRightEdge (0, 96000, 1, 96000, 960, converter));
}

TEST (ArrangeEditMath, ReorderDropsBeforeTheFirstRowWhoseMiddleIsBelow)
{
    std::vector<ArrangeTrackRow> rows (3);
    for (int i = 0; i < 3; ++i)
        rows[static_cast<size_t> (i)].header = { 0, 96 + 72 * i, 172, 72 };
    // The row middles are at 132, 204 and 276. A pointer exactly on a middle counts as past that
    // row, so 132 gives 1.
    EXPECT_EQ (arrangeReorderDropIndex (rows, 100), 0);
    EXPECT_EQ (arrangeReorderDropIndex (rows, 132), 1);
    EXPECT_EQ (arrangeReorderDropIndex (rows, 500), 3);
    // The drop index counts the rows with the dragged one still in place. Taking row 0 out moves
    // the later rows up by one, so drop index 3 becomes position 2.
    EXPECT_EQ (arrangeReorderTarget (0, 3, 3), 2);
    EXPECT_EQ (arrangeReorderTarget (0, 1, 3), 0); // its own place
    EXPECT_EQ (arrangeReorderTarget (2, 0, 3), 0);
}
} // namespace
} // namespace mirelo
