/*
 * Checks moveOntoScreen with a table of window bounds against two displays side by side, then with
 * an empty display list. Each table row carries a sentence that a failed comparison prints, so the
 * broken rule is named.
 */
#include "app/shell/windows/ScreenPlacement.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using R = juce::Rectangle<int>;

TEST (ScreenPlacement, BoundsLandInsideTheRightUserAreaShrunkWhenTooLarge)
{
    // A main display with a taskbar and a second one to its right.
    const std::vector<R> areas { { 0, 0, 1920, 1040 }, { 1920, 0, 1280, 984 } };
    struct Case
    {
        const char* what;
        R bounds, expected;
    };
    // The second area spans x 1920 to 3200, so a window 900 wide can start at 2300 at most. The
    // first ends at y 1040, so one 560 high starts at 480 at most.
    const Case cases[] = {
        { "fully inside stays", { 100, 100, 900, 560 }, { 100, 100, 900, 560 } },
        { "mostly on the second display goes there", { 1800, 50, 900, 560 }, { 1920, 50, 900, 560 } },
        { "hanging off the bottom is pulled up", { 100, 900, 900, 560 }, { 100, 480, 900, 560 } },
        { "off every display right goes to the nearest", { 4000, 100, 900, 560 }, { 2300, 100, 900, 560 } },
        { "off every display above-left", { -3000, -2000, 900, 560 }, { 0, 0, 900, 560 } },
        { "larger than its area is shrunk", { 1930, 10, 2000, 1200 }, { 1920, 0, 1280, 984 } },
        { "off-screen and too large", { 9000, 9000, 3000, 3000 }, { 1920, 0, 1280, 984 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (moveOntoScreen (c.bounds, areas), c.expected) << c.what;
}

TEST (ScreenPlacement, WithoutDisplaysTheBoundsStay)
{
    // There is no area to clamp against, so position and size come back unchanged.
    EXPECT_EQ (moveOntoScreen ({ 5, 6, 7, 8 }, {}), R (5, 6, 7, 8));
}
} // namespace
} // namespace mirelo
