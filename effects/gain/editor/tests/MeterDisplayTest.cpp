/*
 * Checks the level meter at three depths: the mapping from decibels to a height, the pixels
 * painted from a processor's levels, and the decision whether a repaint is due. Levels reach the
 * meter by playing constant blocks through a real processor, which has to happen before the meter
 * is painted or asked to follow. Heights are in the meter's view units, with 0 at the top.
 */
#include "effects/gain/editor/MeterDisplay.h"
#include "effects/gain/editor/GainFace.h"
#include "effects/gain/editor/tests/GainFixture.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace corvane::gain
{
namespace
{
using testing::playLevels;

// Takes no theme, so a test that compares colours holds a ScopedTheme of the theme it paints in.
juce::Colour role (const char* name)
{
    return drawing::Scene::themeRole (gainScene().root, name);
}

/** The input meter painted at one view unit per pixel in the dark theme. */
juce::Image paintMeter (const GainProcessor& processor)
{
    // The first display belongs to the input side, which the flag selects as well. The two must
    // agree.
    MeterDisplay meter (drawing::themeOf (gainScene().root)["displays"][0], processor, true);
    meter.setSize (120, 350);
    return corvane::testing::paintInTheme (meter, 1);
}

TEST (GainMeter, LevelsMapThroughTheScaleTable)
{
    // Levels above the top of the scale stay at y 11, as 6 and 12 dB show. Below -60 dB the scale
    // is squeezed: -90 dB lies halfway between 269 and the 274 that -200 dB gets.
    const std::pair<float, float> cases[] = { { 6.0f, 11.0f },    { 12.0f, 11.0f },   { 0.0f, 54.0f },
                                              { -3.0f, 75.5f },   { -24.0f, 183.0f }, { -48.0f, 247.5f },
                                              { -60.0f, 269.0f }, { -90.0f, 271.5f }, { -200.0f, 274.0f } };
    for (const auto& [db, y] : cases)
        EXPECT_FLOAT_EQ (MeterDisplay::levelY (db), y) << db;
}

TEST (GainMeter, BarsRiseToTheirPeakWithAGoldCap)
{
    const corvane::testing::ScopedTheme theme (1);
    const auto gold = role ("--value-arc-gold"), bar = role ("--knob-dark-pointer"),
               track = role ("--knob-dark-high");
    // A peak of 1.0 is 0 dB, so the cap starts at y 54: track at 50, gold at 56. A peak of 2.0 is
    // just over 6 dB and stops at 11. At 0.001, which is -60 dB, no bar is drawn, while 0.0011 is
    // just above that and shows gold.
    const struct
    {
        float peak;
        std::vector<std::pair<int, juce::Colour>> rows; // y in the view box and its colour at the left bar
    } cases[] = {
        { 1.0f, { { 50, track }, { 56, gold }, { 84, gold }, { 90, bar }, { 272, bar }, { 276, track } } },
        { 2.0f, { { 9, track }, { 13, gold }, { 41, gold }, { 47, bar } } },
        { 0.001f, { { 262, track }, { 270, track }, { 273, track } } },
        { 0.0011f, { { 264, track }, { 270, gold }, { 273, gold } } },
        { 0.0f, { { 56, track }, { 273, track } } },
    };
    for (const auto& c : cases)
    {
        // A new processor for each case, so no level from the case before can linger.
        GainProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        playLevels (processor, { c.peak, c.peak });
        const auto image = paintMeter (processor);
        for (const auto& [y, colour] : c.rows)
            EXPECT_TRUE (corvane::testing::pixelMatches (image, 56, y, colour, 3))
                << c.peak << " at y " << y << ": " << image.getPixelAt (56, y).toDisplayString (true);
    }
}

TEST (GainMeter, AMonoBusShowsTheSameBarTwice)
{
    const corvane::testing::ScopedTheme theme (1);
    GainProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout has to be settled before prepareToPlay.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    processor.prepareToPlay (48000.0, 512);
    playLevels (processor, { 0.5f });
    const auto image = paintMeter (processor);
    for (int y = 4; y < 282; y += 7)
        EXPECT_EQ (image.getPixelAt (56, y), image.getPixelAt (84, y)) << y;
    // Two empty bars would also match each other, so this checks that the second one is really
    // drawn.
    EXPECT_TRUE (corvane::testing::pixelMatches (image, 84, 100, role ("--value-arc-gold"), 3));
}

TEST (GainMeter, TheScaleRendersOncePerThemeAndScale)
{
    GainProcessor processor;
    MeterDisplay meter (drawing::themeOf (gainScene().root)["displays"][1], processor, false);
    meter.setSize (132, 337);
    corvane::testing::paintInTheme (meter, 1);
    playLevels (processor, { 0.3f, 0.7f });
    corvane::testing::paintInTheme (meter, 1);
    // New levels move the bars but leave the cached scale alone. Only the theme and the size
    // changes below render it again.
    EXPECT_EQ (meter.scaleCache().renders, 1);
    corvane::testing::paintInTheme (meter, 0);
    EXPECT_EQ (meter.scaleCache().renders, 2);
    meter.setSize (66, 170);
    corvane::testing::paintInTheme (meter, 0);
    EXPECT_EQ (meter.scaleCache().renders, 3);
}

TEST (GainMeter, FollowsOnlyAChangedPairOfItsSide)
{
    GainProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto displays = drawing::themeOf (gainScene().root)["displays"];
    MeterDisplay input (displays[0], processor, true), output (displays[1], processor, false);
    EXPECT_TRUE (input.follow()); // nothing drawn yet
    EXPECT_TRUE (output.follow());
    EXPECT_FALSE (input.follow());
    testing::set (processor, "gain", -60.0f);
    // Four blocks last 2048 / 48000 s, about 43 ms. With the ramp still moving, the next block
    // would change the output pair and the last output check would fail.
    playLevels (processor, { 0.5f, 0.25f }, 4); // past the 20 ms gain ramp
    EXPECT_TRUE (input.follow());
    EXPECT_TRUE (output.follow());
    playLevels (processor, { 0.5f, 0.25f });
    EXPECT_FALSE (input.follow());
    EXPECT_FALSE (output.follow());
    // The input side reads the levels before the gain, so -60 dB leaves them untouched.
    EXPECT_EQ (input.readings(), std::make_pair (0.5f, 0.25f));
}
} // namespace
} // namespace corvane::gain
