/*
 * Turns the project tree, tempo map and view settings into the rectangles of the arrange view, and
 * answers hit tests on them. layoutArrangement splits the bounds into footer, top band, header
 * column and lanes, then walks the tracks with a running y that places each row, its clips and,
 * when expanded, its automation rows. The scale, scroll tick and lane area must be set before
 * clips are placed, because tickToX reads them. arrangeContentHeight adds up the same row heights
 * beforehand so that the vertical scroll can be limited.
 */
#include "app/views/arrange/ArrangeLayout.h"

#include "app/project/automation/AutomationTarget.h"
#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/ArrangeGeometry.h"

#include <cmath>

namespace mirelo
{
namespace
{
constexpr int headerWidth = 172;
constexpr int topBand = 96;
constexpr int footerBand = 40;
constexpr int automationRowHeight = 44;
constexpr int contentBase = 28;

juce::int64 roundHalfAway (double value)
{
    // Casting a value outside the 64-bit range is undefined, so such values and NaN become 0. The
    // limit lies just below the largest 64-bit integer.
    if (!std::isfinite (value) || std::abs (value) >= 9.2e18)
        return 0;
    return (juce::int64) std::llround (value);
}

int laneHeightFor (const std::map<juce::String, int>& heights, const juce::String& stripId)
{
    // The heights come from the input as they are; clamping happens where the setting is read.
    const auto found = heights.find (stripId);
    return found != heights.end() ? found->second : defaultArrangeLaneHeight;
}

int lanesOfTrack (const juce::ValueTree& automation, const juce::ValueTree& track)
{
    int count = 0;
    for (const auto& lane : automation)
        if (laneBelongsToTrack (lane, track))
            ++count;
    return count;
}

// These limits map values to heights in automationPointBounds and back in
// arrangeAutomationValueAt, so drawing and dragging agree.
std::pair<double, double> laneValueRange (const juce::String& target)
{
    switch (parseAutomationTarget (target.toStdString()).targetKind)
    {
        case AutomationTargetKind::mixerGain:
            return { -60.0, 6.0 };
        case AutomationTargetKind::mixerPan:
            return { -1.0, 1.0 };
        default:
            return { 0.0, 1.0 };
    }
}
} // namespace

juce::int64 ArrangeLayout::tickToX (juce::int64 tick) const
{
    // With the lanes at x 172, scrollTick 960 and 0.05 pixels per tick, tick 1920 lies at 172 + 48
    // = 220. The result is 64 bits wide because ticks far off screen exceed an int.
    return laneArea.getX() + roundHalfAway ((double) (tick - scrollTick) * pixelsPerTick);
}

juce::int64 ArrangeLayout::xToTick (int x) const
{
    // The inverse of tickToX to the nearest tick: x 220 in the same setting gives 960 + 960 =
    // 1920. Positions left of the lanes give ticks before scrollTick, possibly negative ones.
    return scrollTick + roundHalfAway ((double) (x - laneArea.getX()) / pixelsPerTick);
}

int ArrangeLayout::trackIndexAt (juce::Point<int> p) const
{
    // Looks at the clip lanes alone, so a point over a header or an automation row gives -1.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].lane.contains (p))
            return (int) i;
    return -1;
}

int ArrangeLayout::resizeHandleAt (juce::Point<int> p) const
{
    if (p.x > headerWidth)
        return -1;
    // The handle reaches 4 pixels above and below the bottom edge of a track header. Automation
    // rows have none.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (std::abs (tracks[i].header.getBottom() - p.y) < 5)
            return (int) i;
    return -1;
}

juce::Rectangle<int> ArrangeLayout::automationPointBounds (const ArrangeAutomationLaneRow& row, int i,
                                                           juce::int64 tick, double value) const
{
    if (i < 0 || i >= row.lane.getNumChildren())
        return {};
    // A negative tick asks for the stored point; otherwise the given tick and value are used,
    // which lets a caller place a point at a position not yet stored.
    if (tick < 0)
    {
        const auto point = row.lane.getChild (i);
        tick = (juce::int64) point.getProperty (ids::tick, 0);
        value = (double) point.getProperty (ids::value, 0.0);
    }
    const auto span = row.maxValue - row.minValue;
    // A value that isn't finite, or a row without a span, puts the point on the bottom line
    // instead of passing NaN into the rounding.
    const auto norm =
        std::isfinite (value) && span > 0.0 ? std::clamp ((value - row.minValue) / span, 0.0, 1.0) : 0.0;
    const auto& lane = row.laneBounds;
    // The box is 9 pixels wide and high, so subtracting 4 centres it on the point.
    return { (int) tickToX (tick) - 4, lane.getBottom() - (int) roundHalfAway (lane.getHeight() * norm) - 4,
             9, 9 };
}

int ArrangeLayout::automationPointAt (const ArrangeAutomationLaneRow& row, juce::Point<int> p) const
{
    // Runs backwards so that the later child wins where boxes overlap. The added 2 pixels a side
    // make the target 13 pixels wide.
    for (int i = row.lane.getNumChildren(); --i >= 0;)
        if (automationPointBounds (row, i, -1, 0.0).expanded (2).contains (p))
            return i;
    return -1;
}

// Gain, pan and insert lanes belong to the track whose mixer strip they name. A channel lane
// belongs to a track if the channel feeds its strip or a pattern clip on it has a part for that
// channel, so one lane can show under several tracks.
bool laneBelongsToTrack (const juce::ValueTree& lane, const juce::ValueTree& track)
{
    if (!lane.hasType (ids::LANE) || !track.hasType (ids::ARRTRACK))
        return false;
    const auto target = parseAutomationTarget (lane[ids::target].toString().toStdString());
    const auto id = juce::String::fromUTF8 (target.targetId.c_str());
    const auto stripId = track[ids::mixer].toString();
    switch (target.targetKind)
    {
        case AutomationTargetKind::mixerGain:
        case AutomationTargetKind::mixerPan:
        case AutomationTargetKind::insertParam:
            return id == stripId;
        case AutomationTargetKind::channelParam:
        {
            // Channels and patterns are looked up from the root, so a track detached from its
            // project finds neither.
            const auto project = track.getRoot();
            const auto channel = project.getChildWithName (ids::CHANNELS).getChildWithProperty (ids::id, id);
            if (channel.isValid() && channel[ids::mixer].toString() == stripId)
                return true;
            const auto patterns = project.getChildWithName (ids::PATTERNS);
            for (const auto& item : track)
            {
                if (!item.hasType (ids::ITEM) || item[ids::itemType].toString() != "pattern")
                    continue;
                // A clip whose pattern no longer exists yields an invalid tree, which the type
                // test skips.
                const auto pattern = patterns.getChildWithProperty (ids::id, item[ids::ref]);
                if (!pattern.hasType (ids::PATTERN))
                    continue;
                for (const auto& part : pattern)
                    if (part.hasType (ids::PART) && part[ids::channel].toString() == id)
                        return true;
            }
            return false;
        }
        case AutomationTargetKind::none:
        default:
            return false;
    }
}

juce::String arrangeTrackName (const juce::ValueTree& track, int number)
{
    const auto name = track[ids::name].toString();
    // A name that is present but empty is kept; the numbered one stands in only when the property
    // is missing.
    return track.hasProperty (ids::name) ? name : "Track " + juce::String (number);
}

juce::int64 audioClipLengthTicks (const TempoMap& tempo, juce::int64 start, juce::int64 frames,
                                  double sampleRate, bool& converted)
{
    // Each failure returns length 1 with converted still false, so the caller can draw something
    // yet tell it from a real length of one tick.
    converted = false;
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 1;
    double ticks = 0.0;
    // With tempo changes the length depends on where the clip starts, so its end is found in
    // seconds and turned back into ticks.
    if (tempo.getSegments().size() > 1)
        ticks =
            std::round (tempo.secondsToTicks (tempo.ticksToSeconds (start) + (double) frames / sampleRate)) -
            (double) start;
    else
    {
        const auto bpm = tempo.getSegments().empty() ? 0.0 : tempo.getSegments().front().bpm;
        // Written as a negation so that a NaN tempo is refused as well.
        if (!(bpm > 0.0) || tempo.getPpq() <= 0)
            return 1;
        // 48000 frames at 48000 Hz, 120 bpm and 960 ppq give 1920 ticks, two beats.
        ticks = std::round ((double) frames * bpm * tempo.getPpq() / (sampleRate * 60.0));
    }
    if (!std::isfinite (ticks) || std::abs (ticks) >= 9.2e18)
        return 1;
    converted = true;
    return std::max<juce::int64> (1, (juce::int64) ticks);
}

juce::Colour parseArrangeColour (const juce::String& text)
{
    const auto hex = text.startsWithChar ('#') ? text.substring (1) : text;
    // Six digits carry no alpha, so the colour is made opaque: "#ff8000" becomes 0xffff8000. Other
    // text goes to JUCE's own parser, which reads alpha first.
    if (hex.length() == 6 && hex.containsOnly ("0123456789abcdefABCDEF"))
        return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) hex.getHexValue32()));
    return juce::Colour::fromString (hex);
}

// Must count rows just as layoutArrangement places them, or the scroll limit would cut off the
// last rows or leave a gap. One expanded track of height 72 without lanes gives 28 + 72 + 44 =
// 144.
int arrangeContentHeight (const juce::ValueTree& project, const std::map<juce::String, int>& laneHeights,
                          const juce::StringArray& expandedTracks)
{
    const auto automation = project.getChildWithName (ids::AUTOMATION);
    int height = contentBase;
    for (const auto& track : project.getChildWithName (ids::ARRANGEMENT))
    {
        if (!track.hasType (ids::ARRTRACK))
            continue;
        const auto stripId = track[ids::mixer].toString();
        height += laneHeightFor (laneHeights, stripId);
        if (expandedTracks.contains (stripId))
            height += automationRowHeight * std::max (1, lanesOfTrack (automation, track));
    }
    return height;
}

namespace
{
// Needs the layout's lane area, scale and scroll tick already set. Items of other types, and clips
// with no positive length, get no row, so positions in layout.clips can differ from those in the
// track.
void appendClips (ArrangeLayout& layout, const ArrangeLayoutInput& input, const ArrangeTrackRow& row,
                  int trackIndex, int laneHeight)
{
    const auto patterns = input.project.getChildWithName (ids::PATTERNS);
    const auto assets = input.project.getChildWithName (ids::ASSETS);
    for (const auto& item : row.track)
    {
        if (!item.hasType (ids::ITEM))
            continue;
        ArrangeClipRow clip;
        clip.item = item;
        const auto itemType = item[ids::itemType].toString();
        const auto ref = item[ids::ref].toString();
        const auto start = (juce::int64) item.getProperty (ids::start, 0);
        if (itemType == "pattern")
        {
            const auto pattern = patterns.getChildWithProperty (ids::id, ref);
            clip.label = pattern.isValid() ? pattern.getProperty (ids::name, ref).toString() : ref;
            // A missing pattern has its own colour; otherwise the stored colour wins, and then the
            // palette by the pattern's position in the list, wrapping after 7.
            if (!pattern.isValid())
                clip.colour = input.missingPatternColour;
            else if (pattern[ids::color].toString().isNotEmpty())
                clip.colour = parseArrangeColour (pattern[ids::color].toString());
            else
                clip.colour = input.palette[(size_t) (patterns.indexOf (pattern) % 7)];
            clip.lengthTicks = (juce::int64) item.getProperty (ids::length, 3840);
        }
        else if (itemType == "audio")
        {
            // A missing asset leaves the rate and frame count at 0, so the clip gets length 1 and
            // an invalid window but is still listed.
            const auto asset = assets.getChildWithProperty (ids::id, ref);
            clip.sampleRate = (double) asset.getProperty (ids::sampleRate, 0);
            clip.sourceFrames = (juce::int64) asset.getProperty (ids::frames, 0);
            clip.clipStart = (juce::int64) item.getProperty (ids::clipStart, 0);
            clip.clipLength = (juce::int64) item.getProperty (ids::clipLength, clip.sourceFrames);
            const auto available = std::max<juce::int64> (0, clip.sourceFrames);
            // Counts the frames that really exist in the window: of 1000 source frames, clipStart
            // 800 and clipLength 500 leave 200. The inner clamp keeps the upper limit from going
            // below 0.
            const auto played = std::clamp<juce::int64> (
                clip.clipLength, 0, available - std::clamp<juce::int64> (clip.clipStart, 0, available));
            bool converted = false;
            clip.lengthTicks =
                audioClipLengthTicks (input.tempoMap, start, played, clip.sampleRate, converted);
            // Uses the stored values rather than the clamped ones, so a window that runs past the
            // source is drawn but marked invalid. The frame conditions match those
            // dragAudioRightEdge demands.
            clip.audioWindowValid = asset.hasType (ids::ASSET) && asset[ids::kind].toString() == "audio" &&
                                    converted && clip.clipStart >= 0 && clip.clipLength >= 1 &&
                                    clip.sourceFrames >= 1 && clip.clipStart < clip.sourceFrames &&
                                    clip.sourceFrames - clip.clipStart >= clip.clipLength;
            clip.label = asset.getProperty (ids::name, row.name).toString();
            clip.colour = asset.hasProperty (ids::color)
                              ? parseArrangeColour (asset[ids::color].toString())
                              : input.palette[(size_t) (trackIndex % 7)].brighter (0.1f);
        }
        else
            continue;
        if (clip.lengthTicks <= 0)
            continue;
        const auto x1 = layout.tickToX (start);
        const auto x2 = layout.tickToX (start + clip.lengthTicks);
        // At least 6 pixels wide, so a very short clip can still be seen and hit when zoomed out.
        clip.bounds = { (int) x1, row.lane.getY() + 5, (int) std::max<juce::int64> (6, x2 - x1),
                        laneHeight - 11 };
        layout.clips.push_back (clip);
    }
}
} // namespace

ArrangeLayout layoutArrangement (const ArrangeLayoutInput& input)
{
    ArrangeLayout layout;
    auto r = input.bounds;
    const auto width = r.getWidth();
    // Keeps the divisor below at 1 or more.
    const auto ppq = input.tempoMap.getPpq() < 2 ? 1 : input.tempoMap.getPpq();
    layout.pixelsPerTick = input.pixelsPerBeat / ppq;

    // The footer is taken off before the top band, so in a very low view it gets its space first
    // and the lanes may have no height left.
    const auto footer = std::min (r.getHeight(), footerBand);
    const auto bottom = r.getBottom();
    const auto footerArea = r.removeFromBottom (footer);
    layout.addTrackButton = { r.getX() + 10, footerArea.getY() + 4, 152, footer >= 11 ? footer - 18 : 0 };
    layout.scrollBar = { r.getX(), bottom - std::min (footer, 10), width, std::min (footer, 10) };

    // At least one tick, even when the view is narrower than the header column.
    layout.visibleTicks =
        std::max<juce::int64> (1, (juce::int64) ((width - headerWidth) / layout.pixelsPerTick));

    r.removeFromTop (std::min (r.getHeight(), topBand));
    layout.headerColumn = r.removeFromLeft (std::min (width, headerWidth));
    layout.laneArea = r;
    layout.ruler = { headerWidth, 42, std::max (0, width - headerWidth), 30 };

    layout.contentHeight = arrangeContentHeight (input.project, input.laneHeights, input.expandedTracks);
    layout.scrollTick = std::max<juce::int64> (0, input.scrollTick);
    // Needs contentHeight from above. If the rows fit in the lanes the upper limit is 0 and a
    // stored scroll position is dropped.
    layout.scrollY =
        std::clamp (input.scrollY, 0, std::max (0, layout.contentHeight - layout.laneArea.getHeight()));

    const auto automation = input.project.getChildWithName (ids::AUTOMATION);
    // Rows are placed in scrolled coordinates, so those above the visible part lie higher than the
    // lane area and may have a negative y.
    auto y = layout.headerColumn.getY() - layout.scrollY;
    int number = 0;
    for (const auto& track : input.project.getChildWithName (ids::ARRANGEMENT))
    {
        if (!track.hasType (ids::ARRTRACK))
            continue;
        ArrangeTrackRow row;
        row.track = track;
        // Counts track nodes alone, so number - 1 equals the row's index in layout.tracks, as
        // appendClips expects for its palette choice.
        row.name = arrangeTrackName (track, ++number);
        row.stripId = track[ids::mixer].toString();
        const auto laneHeight = laneHeightFor (input.laneHeights, row.stripId);
        row.header = { 0, y, layout.headerColumn.getWidth(), laneHeight };
        row.lane = { layout.laneArea.getX(), y, layout.laneArea.getWidth(), laneHeight };
        row.nameBox = { 68, y + 12, 72, 24 };
        row.numberBox = { 8, y + 18, 18, 20 };
        row.levelBox = { 92, y + 39, 65, 18 };
        row.muteBox = { 30, y + 38, 20, 20 };
        row.soloBox = { 56, y + 38, 20, 20 };
        row.menuBox = { 142, y + 12, 18, 18 };
        appendClips (layout, input, row, number - 1, laneHeight);
        layout.tracks.push_back (row);
        y += laneHeight;

        if (!input.expandedTracks.contains (row.stripId))
            continue;
        bool anyLane = false;
        for (const auto& lane : automation)
        {
            if (!laneBelongsToTrack (lane, track))
                continue;
            anyLane = true;
            ArrangeAutomationLaneRow laneRow;
            laneRow.lane = lane;
            laneRow.track = track;
            laneRow.target = lane[ids::target].toString();
            laneRow.name = lane.getProperty (ids::name, laneRow.target).toString();
            laneRow.header = { 0, y, layout.headerColumn.getWidth(), automationRowHeight };
            laneRow.laneBounds = { layout.laneArea.getX(), y + 5, layout.laneArea.getWidth(), 34 };
            // Taken from the target's kind, as the lane node isn't asked for limits.
            std::tie (laneRow.minValue, laneRow.maxValue) = laneValueRange (laneRow.target);
            layout.automationLanes.push_back (laneRow);
            y += automationRowHeight;
        }
        // Gives an expanded track without lanes an empty row, matching the single row that
        // arrangeContentHeight counts for it.
        if (!anyLane)
        {
            layout.automationPlaceholders.push_back (
                { track,
                  { 0, y, layout.headerColumn.getWidth(), automationRowHeight },
                  { layout.laneArea.getX(), y, layout.laneArea.getWidth(), automationRowHeight } });
            y += automationRowHeight;
        }
    }

    // Each clip ends where its row does, so clips after tempo changes stay inside the range.
    auto songEnd = (juce::int64) ppq * 176;
    // The range starts from 176 times ppq, 168960 ticks at 960 ppq, and grows only when a clip
    // ends later.
    for (const auto& clip : layout.clips)
        songEnd = std::max (songEnd, (juce::int64) clip.item.getProperty (ids::start, 0) + clip.lengthTicks);
    // Adds one view width after the end, so the song's end can be scrolled to the left edge.
    layout.rangeEnd = std::max (songEnd + layout.visibleTicks, layout.visibleTicks);
    return layout;
}
} // namespace mirelo
