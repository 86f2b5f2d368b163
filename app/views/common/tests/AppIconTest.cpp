/*
 * Checks the application icon from two sides: the image renderAppIcon paints for a pixel size, and
 * how often it is rendered when setAppWindowIcon serves several windows. The first test reads
 * single pixels; the second compares the render count before and after two windows are shown.
 */
#include "app/views/common/AppIcon.h"

#include <gtest/gtest.h>

namespace mirelo::testing
{
void ignoreXErrors();
}

namespace mirelo
{
namespace
{
TEST (AppIcon, RendersARoundedTileWithTheMark)
{
    EXPECT_FALSE (renderAppIcon (0).isValid());
    EXPECT_FALSE (renderAppIcon (-3).isValid());

    const auto icon = renderAppIcon (256);
    ASSERT_TRUE (icon.isValid());
    EXPECT_EQ (icon.getWidth(), 256);
    EXPECT_EQ (icon.getHeight(), 256);
    for (auto [x, y] : { std::pair { 0, 0 }, { 255, 0 }, { 0, 255 }, { 255, 255 } })
        EXPECT_EQ (icon.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    // The tile's own gradient near its edge, the mark somewhere in the middle.
    EXPECT_EQ (icon.getPixelAt (128, 4).getAlpha(), 255);
    bool markDrawn = false;
    const auto tile = icon.getPixelAt (128, 8);
    // Samples every second pixel of the middle and stops at the first whose green differs by more
    // than 40 from the tile's near the top edge, a gap meant to exceed the gradient's own drift.
    for (int x = 60; x < 200 && !markDrawn; x += 2)
        for (int y = 60; y < 200 && !markDrawn; y += 2)
            markDrawn = std::abs ((int) icon.getPixelAt (x, y).getGreen() - (int) tile.getGreen()) > 40;
    EXPECT_TRUE (markDrawn);
}

TEST (AppIcon, WindowsShareOneRenderedIcon)
{
    testing::ignoreXErrors();
    juce::DocumentWindow offscreen ("a", juce::Colours::black, 0, false);
    setAppWindowIcon (offscreen);
    const int first = appIconRenderCount();
    // Both 0 and 1 pass here, as this window is not on the desktop.
    EXPECT_LE (first, 1);

    juce::DocumentWindow shown ("b", juce::Colours::black, 0, true),
        other ("c", juce::Colours::black, 0, true);
    shown.setBounds (0, 0, 100, 100);
    other.setBounds (0, 0, 100, 100);
    setAppWindowIcon (shown);
    setAppWindowIcon (other);
    EXPECT_EQ (appIconRenderCount(), 1);
    EXPECT_NE (shown.getPeer(), nullptr);
}
} // namespace
} // namespace mirelo
