#include "effects/harmony/editor/DisplayPainters.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::harmony
{
namespace
{
/** The dark theme's chord strip, selection colours and the humanize slider entry of the table. */
juce::var darkTheme()
{
    return juce::JSON::parse (R"({
        "text": [212, 220, 229, 255], "muted": [146, 157, 169, 255], "arc": [71, 219, 203, 255],
        "selectedBg": [26, 51, 75, 255], "selectedInk": [233, 240, 245, 255],
        "chords": { "box": [460, 763, 606, 91], "background": [27, 37, 45, 255], "radius": 12,
            "cells": [[496, 773.5, 75.421875, 70], [571.421875, 773.5, 76.4375, 70],
                      [647.859375, 773.5, 76.421875, 70], [724.28125, 773.5, 76.4375, 70],
                      [800.71875, 773.5, 76.421875, 70], [877.140625, 773.5, 76.4375, 70],
                      [953.578125, 773.5, 76.421875, 70]],
            "arrows": [[466, 773.5, 30, 70], [1030, 773.5, 30, 70]],
            "roman": { "size": 22 }, "name": { "size": 18 } },
        "humanize": { "box": [46, 655, 351, 66], "slider": [46, 690, 281, 18], "groove": [46, 696.5, 281, 5],
            "thumb": [685, 28, 28], "value": [327, 687, 70, 24],
            "name": { "box": [46, 655, 351, 24], "text": "Humanize" },
            "nameStyle": { "size": 18, "fill": [212, 220, 229, 255] },
            "valueStyle": { "size": 18, "fill": [212, 220, 229, 255] },
            "grooveFill": [21, 31, 39, 255], "grooveBorder": [11, 18, 24, 255], "grooveRadius": 999,
            "filledFill": [71, 219, 203, 255], "thumbBorder": [8, 14, 19, 255],
            "thumbColour": [233, 240, 245, 255] } })");
}

TEST (HarmonyChordStrip, TheChosenCellIsMarked)
{
    const auto theme = darkTheme();
    juce::Image image (juce::Image::ARGB, 1100, 900, true);
    {
        juce::Graphics g (image);
        paintChordStrip (g, theme, 0, 0, 6);
    }
    const juce::Colour background (27, 37, 45), selected (26, 51, 75), arc (71, 219, 203);
    EXPECT_TRUE (testing::pixelMatches (image, 953 + 7, 773 + 7, selected));
    EXPECT_TRUE (testing::pixelMatches (image, 496 + 7, 773 + 7, background));
    EXPECT_TRUE (testing::pixelMatches (image, 953 + 30, 773 + 70 - 2, arc));
    EXPECT_TRUE (testing::pixelMatches (image, 496 + 30, 773 + 70 - 2, background));
    // The previous arrow's point is drawn in the text colour.
    EXPECT_TRUE (testing::pixelMatches (image, 481 - 3, 808, juce::Colour (212, 220, 229), 60));
}

TEST (HarmonySliders, TheThumbStandsAtTheValueOverTheFilledGroove)
{
    const auto entry = darkTheme()["humanize"];
    auto paint = [&] (bool faint)
    {
        juce::Image image (juce::Image::ARGB, 420, 740, true);
        juce::Graphics g (image);
        paintSlider (g, entry, 0.5f, "50 %", juce::Colour (71, 219, 203), faint);
        return image;
    };
    const auto image = paint (false);
    // 46 + (281 - 28) / 2 puts the thumb's centre at 186.5.
    EXPECT_TRUE (testing::pixelMatches (image, 186, 699, juce::Colour (233, 240, 245)));
    EXPECT_TRUE (testing::pixelMatches (image, 100, 699, juce::Colour (71, 219, 203)));
    EXPECT_TRUE (testing::pixelMatches (image, 260, 699, juce::Colour (21, 31, 39)));

    const auto faint = paint (true).getPixelAt (186, 699);
    EXPECT_NEAR (faint.getAlpha(), 102, 3);
    EXPECT_NEAR (faint.getRed(), 233, 3);
}
} // namespace
} // namespace corvane::harmony
