#pragma once

#include "app/project/timebase/TempoMap.h"

#include <juce_graphics/juce_graphics.h>

namespace mirelo
{
constexpr double arrangeMaxZoom = 384.0; ///< pixels per quarter note

/** The zoom at which ten minutes of the tempo map fill the lane area, at most the largest zoom. */
double smallestArrangeZoom (int laneWidth, const TempoMap& tempo);

/** The scroll and zoom state the wheel and the playhead move. */
struct ArrangeScroll
{
    juce::int64 scrollTick = 0;
    double pixelsPerBeat = 5.931818181818182;
    int scrollY = 0;
};

/** One wheel event: over the ruler or with Ctrl it zooms around the pointer, with Shift it
    scrolls sideways, else vertically. Returns false, changing nothing, for a zero delta. */
struct ArrangeWheel
{
    float delta = 0.0f;
    juce::Point<int> pointer;
    bool ctrl = false, shift = false;
};

bool applyArrangeWheel (ArrangeScroll& scroll, const ArrangeWheel& wheel, juce::Rectangle<int> ruler,
                        juce::Rectangle<int> laneArea, int contentHeight, int ppq, double smallestZoom);

/** The left edge tick that keeps the playhead in view: whole pages aligned to the page length. */
juce::int64 followPlayheadScroll (juce::int64 scrollTick, double playTicks, int laneWidth,
                                  double pixelsPerBeat, int ppq);
} // namespace mirelo
