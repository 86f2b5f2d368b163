/*
 * Builds small project trees by hand, runs layoutArrangement on them and compares the resulting
 * rectangles, labels, colours and scroll limits in pixels. The helpers add tracks, items and
 * automation lanes to the sections made by emptyProject, and inputFor wraps the tree with fixed
 * bounds. Tree handles share their data, so a test can change the project after making the input
 * and lay it out again. The hit tests then query a finished layout for tracks, resize handles and
 * automation points.
 */
#include "app/views/arrange/ArrangeLayout.h"

#include "app/project/document/ProjectIds.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
juce::ValueTree emptyProject()
{
    juce::ValueTree project (ids::PROJECT);
    // The helpers below find their section by type, so the sections must exist before anything is
    // added.
    for (const auto& section : { ids::PATTERNS, ids::ASSETS, ids::ARRANGEMENT, ids::AUTOMATION })
        project.appendChild (juce::ValueTree (section), nullptr);
    return project;
}

// Passing the tree by value copies only the handle, so the track lands in the caller's project.
// Without a name the property is left out altogether, which is what makes the layout number the
// track.
juce::ValueTree addTrack (juce::ValueTree project, const juce::String& strip, const juce::String& name = {})
{
    juce::ValueTree track (ids::ARRTRACK);
    track.setProperty (ids::mixer, strip, nullptr);
    if (name.isNotEmpty())
        track.setProperty (ids::name, name, nullptr);
    project.getChildWithName (ids::ARRANGEMENT).appendChild (track, nullptr);
    return track;
}

// Neither type nor reference is checked, so tests can add items that point nowhere or have an
// unknown type.
juce::ValueTree addItem (juce::ValueTree track, const char* type, const juce::String& ref, juce::int64 start)
{
    juce::ValueTree item (ids::ITEM);
    item.setProperty (ids::itemType, type, nullptr);
    item.setProperty (ids::ref, ref, nullptr);
    item.setProperty (ids::start, start, nullptr);
    track.appendChild (item, nullptr);
    return item;
}

void addLane (juce::ValueTree project, const juce::String& target)
{
    juce::ValueTree lane (ids::LANE);
    lane.setProperty (ids::target, target, nullptr);
    project.getChildWithName (ids::AUTOMATION).appendChild (lane, nullptr);
}

// A 1000 pixel wide, 400 pixel high lane area below the 96 pixel top band and above the footer.
ArrangeLayoutInput inputFor (juce::ValueTree project)
{
    ArrangeLayoutInput input;
    input.project = project;
    // The 172 pixel header column plus 1000 gives the width.
    input.bounds = { 0, 0, 1172, 96 + 400 + 40 };
    input.missingPatternColour = juce::Colours::violet;
    // Palette entries differ only in red, in steps of 30, so a clip's colour tells which entry it
    // took.
    for (size_t i = 0; i < input.palette.size(); ++i)
        input.palette[i] = juce::Colour ((juce::uint8) (i * 30), 0, 0);
    return input;
}

TEST (ArrangeLayout, RectanglesAndTrackRows)
{
    auto project = emptyProject();
    auto layout = layoutArrangement (inputFor (project));
    EXPECT_TRUE (layout.tracks.empty());
    // The 28 pixels are there even without tracks; they are the space kept free below the last
    // one.
    EXPECT_EQ (layout.contentHeight, 28);
    EXPECT_EQ (layout.laneArea, juce::Rectangle<int> (172, 96, 1000, 400));
    EXPECT_EQ (layout.ruler, juce::Rectangle<int> (172, 42, 1000, 30));
    EXPECT_EQ (layout.addTrackButton, juce::Rectangle<int> (10, 500, 152, 22));
    EXPECT_EQ (layout.scrollBar, juce::Rectangle<int> (0, 526, 1172, 10));

    addTrack (project, "s1", "Drums");
    addTrack (project, "s2");
    // The marker sits between tracks to show that only tracks are numbered: the next one is the
    // fourth child but is called Track 3.
    project.getChildWithName (ids::ARRANGEMENT).appendChild (juce::ValueTree (ids::MARKER), nullptr);
    addTrack (project, "s1");
    addTrack (project, "s9");
    auto input = inputFor (project);
    // Heights belong to the mixer strip, so both tracks on s1 are 46 high. No height is given for
    // s9, which gets the default of 72.
    input.laneHeights = { { "s1", 46 }, { "s2", 220 } };
    layout = layoutArrangement (input);
    ASSERT_EQ (layout.tracks.size(), 4u);
    const std::pair<const char*, int> expected[] = {
        { "Drums", 46 }, { "Track 2", 220 }, { "Track 3", 46 }, { "Track 4", 72 }
    };
    auto y = 96;
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (layout.tracks[i].name, expected[i].first);
        EXPECT_EQ (layout.tracks[i].lane, juce::Rectangle<int> (172, y, 1000, expected[i].second)) << i;
        EXPECT_EQ (layout.tracks[i].nameBox, juce::Rectangle<int> (68, y + 12, 72, 24)) << i;
        y += expected[i].second;
    }
    EXPECT_EQ (layout.contentHeight, 28 + 46 + 220 + 46 + 72);
}

TEST (ArrangeLayout, VerticalScrollStopsAtTheLastTrack)
{
    auto project = emptyProject();
    for (int i = 0; i < 10; ++i)
        addTrack (project, "s" + juce::String (i));
    // Ten tracks of 72 plus 28 make 748 pixels; 400 are visible, so scrolling ends at 348.
    // Negative values become 0.
    for (const auto& [asked, kept] :
         { std::pair { 10000, 348 }, std::pair { -5, 0 }, std::pair { 100, 100 } })
    {
        auto input = inputFor (project);
        input.scrollY = asked;
        const auto layout = layoutArrangement (input);
        EXPECT_EQ (layout.scrollY, kept) << asked;
        if (kept == 348)
        {
            // At the end of the scroll range the free 28 pixels show below the last track.
            EXPECT_EQ (layout.tracks.back().lane.getBottom(), layout.laneArea.getBottom() - 28);
        }
    }
}

TEST (ArrangeLayout, ExpandedTracksShowTheirLanes)
{
    auto project = emptyProject();
    addTrack (project, "bare");
    addTrack (project, "busy");
    // The first three targets belong to the strip busy; the other two match no track here and must
    // not add a row.
    for (const auto* target : { "mixer/busy/gain", "mixer/busy/pan", "mixer/busy/insert/0/param/2",
                                "mixer/other/gain", "nonsense" })
        addLane (project, target);
    auto input = inputFor (project);
    input.expandedTracks = { "bare", "busy" };
    const auto layout = layoutArrangement (input);
    // An expanded track without lanes still takes one 44 pixel placeholder row, while busy takes
    // three rows of 44.
    EXPECT_EQ (layout.contentHeight, 28 + 72 + 44 + 72 + 132);
    ASSERT_EQ (layout.automationPlaceholders.size(), 1u);
    EXPECT_EQ (layout.automationPlaceholders[0].lane, juce::Rectangle<int> (172, 96 + 72, 1000, 44));
    ASSERT_EQ (layout.automationLanes.size(), 3u);
    // A curve area is inset by 5 pixels above and below in its row, so 44 becomes 34.
    EXPECT_EQ (layout.automationLanes[0].laneBounds,
               juce::Rectangle<int> (172, 96 + 72 + 44 + 72 + 5, 1000, 34));
    // The value range follows the target: gain starts at -60, pan at -1, and an insert parameter
    // ends at 1.
    EXPECT_EQ (layout.automationLanes[0].minValue, -60.0);
    EXPECT_EQ (layout.automationLanes[1].minValue, -1.0);
    EXPECT_EQ (layout.automationLanes[2].maxValue, 1.0);
    EXPECT_EQ (layout.automationLanes[1].name, "mixer/busy/pan");
}

TEST (ArrangeLayout, ClipRows)
{
    auto project = emptyProject();
    juce::ValueTree pattern (ids::PATTERN);
    pattern.setProperty (ids::id, "p1", nullptr);
    pattern.setProperty (ids::name, "Verse", nullptr);
    project.getChildWithName (ids::PATTERNS).appendChild (pattern, nullptr);
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, "a1", nullptr);
    asset.setProperty (ids::kind, "audio", nullptr);
    asset.setProperty (ids::frames, 96000, nullptr);
    project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);

    auto track = addTrack (project, "s1", "Keys");
    addItem (track, "pattern", "p1", 0);
    addItem (track, "pattern", "gone", 3840);
    addItem (track, "audio", "a1", 7680);
    // An unknown item type gives no clip, hence three clips from four items.
    addItem (track, "video", "x", 0);
    auto input = inputFor (project);
    input.pixelsPerBeat = 96.0; // 0.1 px per tick
    auto layout = layoutArrangement (input);
    ASSERT_EQ (layout.clips.size(), 3u);
    EXPECT_EQ (layout.clips[0].label, "Verse");
    EXPECT_EQ (layout.clips[0].colour, input.palette[0]);
    // The pattern has no length of its own here and gets 3840 ticks, which is 384 pixels. The clip
    // starts 5 pixels below the track's top and ends 6 above its bottom.
    EXPECT_EQ (layout.clips[0].bounds, juce::Rectangle<int> (172, 101, 384, 61));
    // A missing pattern keeps its clip, labelled with the raw reference, so the user can still see
    // and remove it.
    EXPECT_EQ (layout.clips[1].label, "gone");
    EXPECT_EQ (layout.clips[1].colour, juce::Colours::violet);
    // No sample rate: one tick, drawn at the minimum width.
    EXPECT_EQ (layout.clips[2].lengthTicks, 1);
    EXPECT_EQ (layout.clips[2].bounds.getWidth(), 6);
    EXPECT_FALSE (layout.clips[2].audioWindowValid);
    // The asset has no name, so the clip takes the track's.
    EXPECT_EQ (layout.clips[2].label, "Keys");

    // The asset handle still refers to the node inside the project, so the same input gives a new
    // result.
    asset.setProperty (ids::sampleRate, 48000, nullptr);
    asset.setProperty (ids::color, "#00ff80", nullptr);
    layout = layoutArrangement (input);
    EXPECT_EQ (layout.clips[2].lengthTicks, 3840); // two seconds at 120 bpm
    EXPECT_TRUE (layout.clips[2].audioWindowValid);
    EXPECT_EQ (layout.clips[2].colour, juce::Colour (0xff00ff80));
}

TEST (ArrangeLayout, ScrollRangeReachesAudioAfterTempoChanges)
{
    // 60 bpm for one beat, then 120 bpm: 200 seconds of audio end at tick 960 + 199 * 1920.
    auto project = emptyProject();
    juce::ValueTree asset (ids::ASSET);
    asset.setProperty (ids::id, "a1", nullptr);
    asset.setProperty (ids::kind, "audio", nullptr);
    asset.setProperty (ids::sampleRate, 48000, nullptr);
    asset.setProperty (ids::frames, 48000 * 200, nullptr);
    project.getChildWithName (ids::ASSETS).appendChild (asset, nullptr);
    addItem (addTrack (project, "s1"), "audio", "a1", 0);

    auto input = inputFor (project);
    input.tempoMap = TempoMap (960, { { 0, 60.0 }, { 960, 120.0 } });
    const auto layout = layoutArrangement (input);
    ASSERT_EQ (layout.clips.size(), 1u);
    EXPECT_EQ (layout.clips[0].lengthTicks, 960 + 199 * 1920);
    // One visible width is added after the last clip's end. With the first tempo alone, 200
    // seconds would be 192000 ticks, and the range would end long before the audio does.
    EXPECT_EQ (layout.rangeEnd, 960 + 199 * 1920 + layout.visibleTicks);
}

TEST (ArrangeLayout, ColourTexts)
{
    // The leading # is optional and letter case does not matter. Six digits are opaque; with
    // eight, alpha comes first.
    const std::pair<const char*, juce::uint32> cases[] = { { "#12ab3C", 0xff12ab3c },
                                                           { "12ab3c", 0xff12ab3c },
                                                           { "8012ab3c", 0x8012ab3c },
                                                           { "#80ff0000", 0x80ff0000 } };
    for (const auto& [text, argb] : cases)
        EXPECT_EQ (parseArrangeColour (text), juce::Colour (argb)) << text;
}
} // namespace
} // namespace mirelo

namespace mirelo
{
namespace
{
TEST (ArrangeLayout, HitTests)
{
    auto project = emptyProject();
    addTrack (project, "s1");
    addTrack (project, "s2");
    addLane (project, "mixer/s1/gain");
    auto lane = project.getChildWithName (ids::AUTOMATION).getChild (0);
    // Values run from -60 to 6, so -27 is exactly halfway and sits at y 190. Two points share tick
    // 960 to test picking between them.
    for (const auto& [tick, value] :
         { std::pair { 0, -60.0 }, std::pair { 960, 6.0 }, std::pair { 960, -27.0 } })
    {
        juce::ValueTree point (ids::POINT);
        point.setProperty (ids::tick, tick, nullptr);
        point.setProperty (ids::value, value, nullptr);
        lane.appendChild (point, nullptr);
    }
    auto input = inputFor (project);
    input.pixelsPerBeat = 96.0;
    input.expandedTracks = { "s1" };
    const auto layout = layoutArrangement (input);

    struct Case
    {
        juce::Point<int> p;
        int track, handle;
    };
    // Track 0 spans y 96..168, its lane row 168..212, track 1 212..284.
    const Case cases[] = {
        { { 500, 100 }, 0, -1 }, { { 500, 250 }, 1, -1 }, { { 500, 190 }, -1, -1 }, { { 100, 164 }, -1, 0 },
        { { 172, 172 }, -1, 0 }, { { 173, 167 }, 0, -1 }, { { 50, 280 }, -1, 1 },   { { 50, 285 }, -1, 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (layout.trackIndexAt (c.p), c.track) << c.p.toString();
        EXPECT_EQ (layout.resizeHandleAt (c.p), c.handle) << c.p.toString();
    }

    ASSERT_EQ (layout.automationLanes.size(), 1u);
    const auto& row = layout.automationLanes[0];
    // Lane (172, 173, 1000, 34): -60 sits on the bottom edge, 6 on the top.
    EXPECT_EQ (layout.automationPointBounds (row, 0, -1, 0.0), juce::Rectangle<int> (168, 203, 9, 9));
    // Tick 960 is 96 pixels right of 172, so the 9 pixel handle is centred on 268. A tick of -1
    // means the stored position is used.
    EXPECT_EQ (layout.automationPointBounds (row, 1, -1, 0.0), juce::Rectangle<int> (264, 169, 9, 9));
    // A tick of 0 or more replaces the stored position, as while dragging; the value 100 is held
    // at the top of the range.
    EXPECT_EQ (layout.automationPointBounds (row, 1, 0, 100.0), juce::Rectangle<int> (168, 169, 9, 9));
    // The lane has three points, so index 3 is out of range and gives an empty rectangle.
    EXPECT_TRUE (layout.automationPointBounds (row, 3, -1, 0.0).isEmpty());
    EXPECT_EQ (layout.automationPointAt (row, { 268, 190 }), 2) << "the later of two points at one tick";
    // The drawn handle starts at x 168 and ends at y 212, so this point hits only because the hit
    // area is larger.
    EXPECT_EQ (layout.automationPointAt (row, { 166, 213 }), 0) << "within the grown handle";
    EXPECT_EQ (layout.automationPointAt (row, { 600, 190 }), -1);
}
} // namespace
} // namespace mirelo
