/*
 * Holds the arithmetic behind the arrange view's drags: levels, automation values, the loop band,
 * clip edges and track reordering. The functions take plain numbers or rows and return a value or
 * a preview, so the project is not written here. A loop drag starts in beginArrangeLoopDrag, which
 * fixes mode, anchor and initial range; dragArrangeLoop then recomputes the preview from those on
 * each move, so errors don't build up. Tick sums mostly go through addTicks and subtractTicks,
 * which stop at the 64-bit limits.
 */
#include "app/views/arrange/ArrangeEditMath.h"

#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/common/SnapDivision.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();
} // namespace

juce::int64 arrangeInt64 (const juce::ValueTree& node, const juce::Identifier& property, juce::int64 fallback)
{
    return static_cast<juce::int64> (node.getProperty (property, fallback));
}

bool isArrangePatternClip (const juce::ValueTree& item)
{
    return item[ids::itemType].toString() == "pattern";
}

juce::int64 addTicks (juce::int64 a, juce::int64 b)
{
    juce::int64 sum = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // limit was passed.
    if (__builtin_add_overflow (a, b, &sum))
        return b > 0 ? int64Max : int64Min;
    return sum;
}

juce::int64 subtractTicks (juce::int64 a, juce::int64 b)
{
    juce::int64 difference = 0;
    // Subtracting a negative number can only overflow upwards, hence the test is the reverse of
    // the one in addTicks.
    if (__builtin_sub_overflow (a, b, &difference))
        return b < 0 ? int64Max : int64Min;
    return difference;
}

double arrangeLevelDbForX (juce::Rectangle<int> levelBox, int x)
{
    // Single precision on purpose: the stored steps are the ones the slider always gave.
    const float width = static_cast<float> (juce::jmax (1, levelBox.getWidth()));
    // The pointer may leave the box during a drag; the clamp then holds the level at -60 or +6 dB.
    // In a box 65 wide, an offset of 32 gives 0.4923, which is -27.508 dB and rounds to -27.5.
    const float fraction = juce::jlimit (0.0f, 1.0f, static_cast<float> (x - levelBox.getX()) / width);
    return std::nearbyint ((static_cast<double> (fraction) * 66.0 - 60.0) * 10.0) / 10.0;
}

double arrangeAutomationValueAt (const ArrangeAutomationLaneRow& row, int y)
{
    const auto top = row.laneBounds.getY();
    const auto height = juce::jmax (1, row.laneBounds.getHeight());
    // Screen y grows downwards, so the top of the row gives maxValue and the bottom minValue.
    // Halfway up a gain row from -60 to 6 the result is -27.
    const double f = juce::jlimit (0.0, 1.0, static_cast<double> (top + height - y) / height);
    const double v = row.minValue + (row.maxValue - row.minValue) * f;
    const auto kind = parseAutomationTarget (row.target.toStdString()).targetKind;
    // Gain is kept to tenths, pan to hundredths and the other kinds to thousandths.
    const double scale = kind == AutomationTargetKind::mixerGain  ? 10.0
                         : kind == AutomationTargetKind::mixerPan ? 100.0
                                                                  : 1000.0;
    return std::round (v * scale) / scale;
}

// An empty, reversed or negative range is unusable, and a press on it starts a new range instead
// of grabbing an edge.
bool isUsableLoopRange (const std::optional<LoopRangeTicks>& range)
{
    return range && range->start >= 0 && range->start < range->end;
}

ArrangeLoopDrag beginArrangeLoopDrag (const ArrangeLoopPress& press)
{
    ArrangeLoopDrag drag;
    const auto step = juce::jmax<juce::int64> (1, press.step);
    const auto& r = press.range;
    // The edges are tested before the inside, otherwise the pixels just within the range would
    // move it. In a range so narrow that both edges are within reach, the start edge wins.
    if (isUsableLoopRange (r) && std::abs (press.pointerX - press.startLineX) < 6)
        drag.mode = 2;
    else if (isUsableLoopRange (r) && std::abs (press.pointerX - press.endLineX) < 6)
        drag.mode = 3;
    else if (isUsableLoopRange (r) && r->start < press.tick && press.tick < r->end)
        drag.mode = 4;
    else
        drag.mode = 1;

    // Moving measures from the raw tick, while creating replaces this with the snapped one so that
    // the new range begins on the grid.
    drag.anchor = press.tick;
    if (drag.mode == 1)
    {
        drag.anchor = press.snappedTick;
        drag.initialStart = drag.anchor;
        // A press without any movement already previews a range one step long.
        drag.initialEnd = addTicks (drag.anchor, step);
    }
    else if (r)
    {
        drag.initialStart = r->start;
        drag.initialEnd = r->end;
    }
    drag.previewStart = drag.initialStart;
    drag.previewEnd = drag.initialEnd;
    drag.previewShown = true;
    return drag;
}

void dragArrangeLoop (ArrangeLoopDrag& drag, juce::int64 tick, juce::int64 snappedTick, juce::int64 step)
{
    step = juce::jmax<juce::int64> (1, step);
    const bool usable = drag.initialStart >= 0 && drag.initialStart < drag.initialEnd;
    const auto t = snappedTick;
    switch (drag.mode)
    {
        // The anchor can end up on either side. With anchor 960 and step 240, dragging to 480
        // gives 480 to 960, and dragging to 1000 gives 960 to 1200 because the range is kept at
        // least one step long.
        case 1:
            drag.previewStart = juce::jmin (drag.anchor, t);
            drag.previewEnd = juce::jmax (drag.anchor, t);
            if (subtractTicks (drag.previewEnd, drag.previewStart) < step)
                drag.previewEnd = addTicks (drag.previewStart, step);
            break;
        case 2:
            if (!usable)
            {
                drag.previewStart = t;
                drag.previewEnd = addTicks (t, step);
            }
            else if (step > drag.initialEnd)
            {
                drag.previewStart = 0;
                drag.previewEnd = step;
            }
            else
            {
                drag.previewStart = juce::jlimit<juce::int64> (0, drag.initialEnd - step, t);
                drag.previewEnd = drag.initialEnd;
            }
            break;
        // The start stays put and the end stops one step after it, even when the pointer goes
        // further left.
        case 3:
            if (!usable)
            {
                drag.previewStart = t;
                drag.previewEnd = addTicks (t, step);
            }
            else
            {
                drag.previewStart = drag.initialStart;
                drag.previewEnd = juce::jmax (t, addTicks (drag.initialStart, step));
            }
            break;
        case 4:
        {
            // The distance is snapped rather than the position, so a range that starts off the
            // grid keeps its offset. From anchor 1000 to tick 1500 with step 480, the move is 480.
            auto offset = roundToNearestMultiple (subtractTicks (tick, drag.anchor), step);
            // Stops the start at zero and shortens the move for both ends, which keeps the length.
            // A range of 300 to 1260 pulled left by 480 moves only 300 and becomes 0 to 960.
            offset = juce::jmax (offset, -drag.initialStart);
            drag.previewStart = addTicks (drag.initialStart, offset);
            drag.previewEnd = addTicks (drag.initialEnd, offset);
            break;
        }
        default:
            break;
    }
}

// The right edge stays fixed while start, clipStart and length change by the same distance. With
// start 3840, clipStart 960, length 1920 and minLength 240, the start may lie from 2880 to 5520;
// tick 4800 gives start 4800, clipStart 1920 and length 960.
ArrangeClipPreview dragPatternLeftEdge (juce::int64 start, juce::int64 clipStart, juce::int64 length,
                                        juce::int64 tick, juce::int64 minLength)
{
    const auto lowest = juce::jmax<juce::int64> (0, subtractTicks (start, clipStart));
    // A clip already shorter than minLength may keep its length but not get shorter.
    const auto shortest = juce::jmin (minLength, length);
    const auto highest = juce::jmax (lowest, subtractTicks (addTicks (start, length), shortest));
    ArrangeClipPreview preview;
    preview.start = juce::jlimit (lowest, highest, tick);
    const auto moved = subtractTicks (preview.start, start);
    preview.clipStart = addTicks (clipStart, moved);
    preview.length = subtractTicks (length, moved);
    return preview;
}

// Returns a length, not a position. With start 960, clipStart 480 and a pattern of 1920 ticks,
// 1440 remain, so a drag to tick 3000 stops at 2400 and returns 1440. With alt the clip can shrink
// to one tick, otherwise to one step or to what remains if that is less.
juce::int64 dragPatternRightEdge (juce::int64 start, juce::int64 clipStart, juce::int64 patternLength,
                                  juce::int64 tick, juce::int64 step, bool alt)
{
    const auto longest = juce::jmax<juce::int64> (1, subtractTicks (patternLength, clipStart));
    const auto shortest = alt ? 1 : juce::jmin (step, longest);
    return subtractTicks (juce::jlimit (addTicks (start, shortest), addTicks (start, longest), tick), start);
}

std::optional<ArrangeClipPreview> dragAudioRightEdge (juce::int64 start, juce::int64 clipStart,
                                                      juce::int64 clipLength, juce::int64 sourceFrames,
                                                      juce::int64 tick, const AudioTimeConverter& converter)
{
    // The last test subtracts instead of adding clipStart and clipLength, as that sum could
    // overflow for damaged values.
    if (start < 0 || clipStart < 0 || clipLength <= 0 || sourceFrames <= 0 || clipStart >= sourceFrames ||
        clipLength > sourceFrames - clipStart)
        return std::nullopt;
    const auto available = sourceFrames - clipStart;
    const auto end = juce::jmax (start, tick);
    // Remains in force if the tick distance can't be converted to frames.
    auto newLength = clipLength;
    const auto availableTicks = converter.framesToTicks (start, available);
    // Past the end of the source, or when its tick length is unknown, the clip takes all the
    // remaining frames.
    if (availableTicks && end - start <= *availableTicks)
    {
        if (const auto frames = converter.ticksToFrames (start, end - start))
            newLength = juce::jlimit<juce::int64> (1, available, *frames);
    }
    else
    {
        newLength = available;
    }
    // The tick length is 1 until the conversion below succeeds, so the preview is never empty.
    ArrangeClipPreview preview { start, clipStart, 1, newLength };
    if (const auto ticks = converter.framesToTicks (start, newLength))
        preview.length = juce::jmax<juce::int64> (1, *ticks);
    return preview;
}

// Rows are tested from the top. A header at y 96 and 72 high has its middle at 132: y 131 drops
// before it, y 132 goes on to the next row.
int arrangeReorderDropIndex (const std::vector<ArrangeTrackRow>& tracks, int y)
{
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].header.getY() + tracks[i].header.getHeight() / 2 > y)
            return static_cast<int> (i);
    return static_cast<int> (tracks.size());
}

int arrangeReorderTarget (int from, int dropIndex, int rows)
{
    // Taking the track out moves the later rows up by one. From row 1, a drop before row 3 lands
    // at 2, while drops before row 1 or 2 leave it where it is.
    const int target = dropIndex > from ? dropIndex - 1 : dropIndex;
    return juce::jlimit (0, juce::jmax (0, rows - 1), target);
}
} // namespace mirelo
