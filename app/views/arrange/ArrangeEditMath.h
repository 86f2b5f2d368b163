#pragma once

#include "app/interchange/audio/AudioExportJob.h"
#include "app/views/arrange/ArrangeLayout.h"
#include "app/views/arrange/AudioTimeConverter.h"

#include <optional>

namespace mirelo
{
/** The track level a slider position gives: -60 to +6 dB in 0.1 dB steps (ties to even). */
double arrangeLevelDbForX (juce::Rectangle<int> levelBox, int x);

/** The value at a height inside an automation row, rounded to the step of its target's kind. */
double arrangeAutomationValueAt (const ArrangeAutomationLaneRow& row, int y);

/** A 64-bit property of a node (a tick, a frame count), or fallback when it is absent. */
juce::int64 arrangeInt64 (const juce::ValueTree& node, const juce::Identifier& property,
                          juce::int64 fallback = 0);

/** True for an ITEM whose itemType is "pattern". */
bool isArrangePatternClip (const juce::ValueTree& item);

/** Saturating tick arithmetic: positions never wrap. */
juce::int64 addTicks (juce::int64 a, juce::int64 b);
juce::int64 subtractTicks (juce::int64 a, juce::int64 b);

/** The SONG loop band drag. Modes: 0 none, 1 create, 2 start edge, 3 end edge, 4 move. */
struct ArrangeLoopDrag
{
    int mode = 0;
    juce::int64 anchor = 0;
    juce::int64 initialStart = 0, initialEnd = 0;
    juce::int64 previewStart = 0, previewEnd = 0;
    bool previewShown = false;
};

/** What a press in the loop band sees: the pointer, the tick under it (not below 0) and the
    same tick on the grid; the current range and where its lines are drawn. */
struct ArrangeLoopPress
{
    int pointerX = 0;
    juce::int64 tick = 0, snappedTick = 0, step = 1;
    std::optional<LoopRangeTicks> range;
    int startLineX = 0, endLineX = 0;
};

bool isUsableLoopRange (const std::optional<LoopRangeTicks>& range);
ArrangeLoopDrag beginArrangeLoopDrag (const ArrangeLoopPress& press);

/** tick is the raw tick under the pointer, snappedTick the same on the grid. */
void dragArrangeLoop (ArrangeLoopDrag& drag, juce::int64 tick, juce::int64 snappedTick, juce::int64 step);

/** A preview of a clip whose edge is dragged. */
struct ArrangeClipPreview
{
    juce::int64 start = 0, clipStart = 0, length = 0, clipLength = 0;
};

/** Left edge of a pattern clip: never before the pattern's start, at least minLength long. */
ArrangeClipPreview dragPatternLeftEdge (juce::int64 start, juce::int64 clipStart, juce::int64 length,
                                        juce::int64 tick, juce::int64 minLength);

/** Right edge of a pattern clip: at most what the pattern has left after clipStart. */
juce::int64 dragPatternRightEdge (juce::int64 start, juce::int64 clipStart, juce::int64 patternLength,
                                  juce::int64 tick, juce::int64 step, bool alt);

/** Right edge of an audio clip: the frames it now plays and its tick length, or none when its
    window is not valid. */
std::optional<ArrangeClipPreview> dragAudioRightEdge (juce::int64 start, juce::int64 clipStart,
                                                      juce::int64 clipLength, juce::int64 sourceFrames,
                                                      juce::int64 tick, const AudioTimeConverter& converter);

/** The row a dragged track would land before: the first header whose middle lies below y, else
    the number of rows. */
int arrangeReorderDropIndex (const std::vector<ArrangeTrackRow>& tracks, int y);

/** The index a track at from moves to when dropped before row dropIndex. */
int arrangeReorderTarget (int from, int dropIndex, int rows);
} // namespace mirelo
