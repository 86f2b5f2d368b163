/*
 * Checks how the arrange view moves: the smallest zoom, what a wheel turn does to zoom and scroll,
 * and paging after the playhead. The wheel function changes the scroll state in place, and the
 * pointer position and modifiers decide between zooming, horizontal and vertical scrolling. Limits
 * hold in each direction, so a turn at the end leaves the value where it is.
 */
#include "app/views/arrange/ArrangeNavigation.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
const juce::Rectangle<int> ruler { 172, 42, 1200, 30 };
const juce::Rectangle<int> laneArea { 172, 96, 1200, 400 };
// Ten tracks and the free 28 pixels make 748, so with 400 visible the vertical scroll ends at 348.
constexpr int contentHeight = 28 + 10 * 72;

TEST (ArrangeNavigation, SmallestZoomFitsTenMinutes)
{
    // Ten minutes at 120 bpm are 1200 quarter notes, one pixel each; at 60 bpm only 600, so two.
    EXPECT_DOUBLE_EQ (smallestArrangeZoom (1200, TempoMap (960, { { 0, 120.0 } })), 1.0);
    EXPECT_DOUBLE_EQ (smallestArrangeZoom (1200, TempoMap (960, { { 0, 60.0 } })), 2.0);
    // A width of 0 counts as one pixel, which keeps the zoom above zero.
    EXPECT_DOUBLE_EQ (smallestArrangeZoom (0, TempoMap (960, { { 0, 120.0 } })), 1.0 / 1200.0);
    EXPECT_DOUBLE_EQ (smallestArrangeZoom (10000000, TempoMap()), arrangeMaxZoom);
}

TEST (ArrangeNavigation, WheelZoomsAndScrolls)
{
    struct Case
    {
        const char* what;
        ArrangeScroll before;
        ArrangeWheel wheel;
        ArrangeScroll after;
    };
    // Over the ruler the wheel zooms without a modifier; over the lanes it needs ctrl. One unit is
    // a factor of 1.12, so 10 becomes 11.2.
    const Case cases[] = {
        { "zoom in stops at 384", { 0, 384.0, 0 }, { 1.0f, { 600, 50 } }, { 0, 384.0, 0 } },
        { "zoom out stops at the minimum", { 0, 1.0, 0 }, { -1.0f, { 600, 50 } }, { 0, 1.0, 0 } },
        { "ctrl over the headers anchors at the lane edge",
          { 9600, 10.0, 0 },
          { 1.0f, { 50, 200 }, true },
          { 9600, 11.200000000000001, 0 } },
        // 2000 ticks under the pointer before, 1786 after the zoom: 9600 + 2000 - 1786.
        { "zoom keeps the tick under the pointer",
          { 9600, 96.0, 0 },
          { 1.0f, { 372, 50 } },
          { 9814, 107.52, 0 } },
        { "shift scrolls two quarters per unit",
          { 9600, 10.0, 0 },
          { -1.0f, { 600, 200 }, false, true },
          { 11520, 10.0, 0 } },
        { "shift at 0 keeps 0", { 0, 10.0, 0 }, { 1.0f, { 600, 200 }, false, true }, { 0, 10.0, 0 } },
        { "above the top keeps 0", { 0, 10.0, 30 }, { 1.0f, { 600, 200 } }, { 0, 10.0, 0 } },
        { "below the bottom keeps the end", { 0, 10.0, 300 }, { -1.0f, { 600, 200 } }, { 0, 10.0, 348 } },
        { "halves round to even", { 0, 10.0, 200 }, { 0.0125f, { 600, 200 } }, { 0, 10.0, 198 } },
    };
    for (const auto& c : cases)
    {
        auto scroll = c.before;
        // The result is true even when a limit leaves the scroll unchanged.
        EXPECT_TRUE (applyArrangeWheel (scroll, c.wheel, ruler, laneArea, contentHeight, 960, 1.0)) << c.what;
        EXPECT_EQ (scroll.scrollTick, c.after.scrollTick) << c.what;
        EXPECT_DOUBLE_EQ (scroll.pixelsPerBeat, c.after.pixelsPerBeat) << c.what;
        EXPECT_EQ (scroll.scrollY, c.after.scrollY) << c.what;
    }

    // A turn of zero is refused although ctrl is held over the ruler, and no field may change.
    ArrangeScroll untouched { 500, 20.0, 40 };
    EXPECT_FALSE (
        applyArrangeWheel (untouched, { 0.0f, { 600, 50 }, true }, ruler, laneArea, contentHeight, 960, 1.0));
    EXPECT_EQ (untouched.scrollTick, 500);
    EXPECT_EQ (untouched.pixelsPerBeat, 20.0);
    EXPECT_EQ (untouched.scrollY, 40);
}

TEST (ArrangeNavigation, FollowMovesWholePages)
{
    // 1000 pixels at 125 pixels per quarter note: a page of 7680 ticks.
    struct Case
    {
        juce::int64 scrollTick;
        double playTicks;
        juce::int64 expected;
    };
    // The scroll lands on a multiple of the page: 16000 lies in the third page, which starts at
    // 15360. Going back works the same way, and a negative position stays at 0.
    const Case cases[] = {
        { 0, 16000.0, 15360 }, { 15360, 16000.0, 15360 }, { 15360, 100.0, 0 },
        { 0, 7679.9, 0 },      { 0, -50.0, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (followPlayheadScroll (c.scrollTick, c.playTicks, 1000, 125.0, 960), c.expected)
            << c.scrollTick << " " << c.playTicks;
}
} // namespace
} // namespace mirelo
