#pragma once

#include "app/project/timebase/TempoMap.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <map>

namespace mirelo
{
/** One arrangement track as laid out: its header widgets in view coordinates and its lane. */
struct ArrangeTrackRow
{
    juce::ValueTree track;
    juce::String name;
    juce::String stripId;
    juce::Rectangle<int> header, nameBox, numberBox, levelBox, muteBox, soloBox, lane, menuBox;
};

struct ArrangeAutomationLaneRow
{
    juce::ValueTree lane, track;
    juce::String target, name;
    juce::Rectangle<int> header, laneBounds;
    double minValue = 0.0, maxValue = 1.0;
};

struct ArrangePlaceholderRow
{
    juce::ValueTree track;
    juce::Rectangle<int> header, lane;
};

struct ArrangeClipRow
{
    juce::ValueTree item;
    juce::Rectangle<int> bounds;
    juce::Colour colour;
    juce::String label;
    juce::int64 lengthTicks = 0;
    juce::int64 clipStart = 0, clipLength = 0, sourceFrames = 0;
    double sampleRate = 0.0;
    bool audioWindowValid = false;
};

/** What a layout needs besides the project: the view state it depends on. */
struct ArrangeLayoutInput
{
    juce::ValueTree project;
    TempoMap tempoMap;
    juce::Rectangle<int> bounds;
    juce::int64 scrollTick = 0;
    double pixelsPerBeat = 5.931818181818182;
    int scrollY = 0;
    std::map<juce::String, int> laneHeights;
    juce::StringArray expandedTracks;
    std::array<juce::Colour, 7> palette;
    juce::Colour missingPatternColour;
};

/** The rows and rectangles of one layout, and the scroll state it settled on. */
struct ArrangeLayout
{
    juce::Rectangle<int> headerColumn, ruler, laneArea, addTrackButton, scrollBar;
    std::vector<ArrangeTrackRow> tracks;
    std::vector<ArrangeAutomationLaneRow> automationLanes;
    std::vector<ArrangePlaceholderRow> automationPlaceholders;
    std::vector<ArrangeClipRow> clips;
    juce::int64 scrollTick = 0;
    int scrollY = 0;
    int contentHeight = 0;
    juce::int64 visibleTicks = 1;
    juce::int64 rangeEnd = 1; ///< the scroll bar's upper limit

    /** The first track whose lane holds p, else -1. */
    int trackIndexAt (juce::Point<int> p) const;

    /** The first track whose header bottom lies within 5 pixels of p.y, over the headers only. */
    int resizeHandleAt (juce::Point<int> p) const;

    /** The 9 x 9 handle of a lane point: the i-th POINT when tick is negative, else (tick, value);
        empty for an index the lane does not have. */
    juce::Rectangle<int> automationPointBounds (const ArrangeAutomationLaneRow& row, int i, juce::int64 tick,
                                                double value) const;

    /** The last point whose handle, grown by 2, holds p, else -1. */
    int automationPointAt (const ArrangeAutomationLaneRow& row, juce::Point<int> p) const;

    juce::int64 tickToX (juce::int64 tick) const;
    juce::int64 xToTick (int x) const;
    double pixelsPerTick = 0.0;
};

/** True when the lane's target drives the track's strip, or a channel the track plays. */
bool laneBelongsToTrack (const juce::ValueTree& lane, const juce::ValueTree& track);

/** The ARRTRACK's name, or "Track " and its 1-based number among the tracks. */
juce::String arrangeTrackName (const juce::ValueTree& track, int number);

/** Ticks an audio clip playing frames from start covers under the tempo map; at least 1, and 1
    when it cannot be worked out. */
juce::int64 audioClipLengthTicks (const TempoMap& tempo, juce::int64 start, juce::int64 frames,
                                  double sampleRate, bool& converted);

/** Colour text: "#RRGGBB" or "RRGGBB" with full alpha, else hexadecimal AARRGGBB. */
juce::Colour parseArrangeColour (const juce::String& text);

/** 28 plus every track's lane height and its expanded automation rows. */
int arrangeContentHeight (const juce::ValueTree& project, const std::map<juce::String, int>& laneHeights,
                          const juce::StringArray& expandedTracks);

/** Lays the arrangement out in bounds. */
ArrangeLayout layoutArrangement (const ArrangeLayoutInput& input);
} // namespace mirelo
