/*
 * Checks the display's geometry helpers as plain functions, without a processor or a component:
 * ruler labels, the wave's path, meter fill and decay, the playhead's step and the hash that tells
 * displays apart. Expected positions are in the well's own coordinates, where y 123 is the middle
 * and y 226 the bottom.
 */
#include "effects/tremolo/display/DisplayGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::tremolo
{
namespace
{
TEST (TremoloDisplay, RulerLabelsTheStepsThatStartOnABeat)
{
    struct Case
    {
        int division;
        juce::StringArray labels; // steps 1 .. 16, empty where skipped
    };
    // Labels read bar.beat with four beats to a bar. Division 0 puts four steps on a beat, so only
    // every fourth is labelled; division 3 makes a step two beats long, so step index 15 starts
    // after 30 beats, at 8.3.
    const Case cases[] = {
        { 0, { "1.1", "", "", "", "1.2", "", "", "", "1.3", "", "", "", "1.4", "", "", "" } },
        { 1, { "1.1", "", "1.2", "", "1.3", "", "1.4", "", "2.1", "", "2.2", "", "2.3", "", "2.4", "" } },
        { 3,
          { "1.1", "1.3", "2.1", "2.3", "3.1", "3.3", "4.1", "4.3", "5.1", "5.3", "6.1", "6.3", "7.1", "7.3",
            "8.1", "8.3" } },
        { 4,
          { "1.1", "2.1", "3.1", "4.1", "5.1", "6.1", "7.1", "8.1", "9.1", "10.1", "11.1", "12.1", "13.1",
            "14.1", "15.1", "16.1" } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray labels;
        for (int step = 0; step < 16; ++step)
            labels.add (rulerLabel (step, c.division));
        EXPECT_EQ (labels, c.labels) << "division " << c.division;
    }
}

TEST (TremoloDisplay, TheWaveSitsOnTheMiddleAtNoDepthAndNeverRisesAboveIt)
{
    // With no depth the other settings must not show: the path stays a level line at y 123, from x
    // 12 to 1260.
    const auto flat = wavePath ({ 0.0f, 40.0f, 90.0f, 4.0f }, 0.0, false);
    EXPECT_NEAR (flat.getBounds().getY(), 123.0f, 1e-3f);
    EXPECT_NEAR (flat.getBounds().getHeight(), 0.0f, 1e-3f);
    EXPECT_NEAR (flat.getBounds().getX(), 12.0f, 1e-3f);
    EXPECT_NEAR (flat.getBounds().getRight(), 1260.0f, 1e-3f);

    for (const float shape : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
    {
        // At full depth each shape has to reach the bottom at y 226, yet none may rise above the
        // middle, whatever the second and third settings are.
        const auto full = wavePath ({ 100.0f, -70.0f, 30.0f, shape }, 0.25, true);
        EXPECT_GE (full.getBounds().getY(), 123.0f - 1e-3f) << shape;
        EXPECT_NEAR (full.getBounds().getBottom(), 226.0f, 1e-3f) << shape;
    }
    // Full depth on the square: unity on its high half, silence on its low half.
    const auto square = wavePath ({ 100.0f, 0.0f, 0.0f, 2.0f }, 0.0, false);
    EXPECT_NEAR (square.getBounds().getY(), 123.0f, 1e-3f);
    EXPECT_NEAR (square.getBounds().getBottom(), 226.0f, 1e-3f);
}

TEST (TremoloDisplay, MetersShowSixtyDecibelsAndThePlayheadTheNearestStep)
{
    // The scale is linear in decibels from -60 to 0: 0.031622776 is -30 dB and fills half. Levels
    // of -80 dB and +6 dB clamp to the ends.
    const std::pair<double, float> levels[] = {
        { 0.0, 0.0f }, { 0.001, 0.0f }, { 0.0001, 0.0f }, { 1.0, 1.0f }, { 2.0, 1.0f }, { 0.031622776, 0.5f },
    };
    for (const auto& [level, fill] : levels)
        EXPECT_NEAR (meterFill (level), fill, 1e-5f) << level;

    // Ties go to the even step, so 2.5 shows 2 but 3.5 shows 4. Positions outside the pattern
    // clamp to 0 or 15, and NaN shows step 0.
    const std::pair<double, int> steps[] = {
        { 3.0, 3 },  { 2.5, 2 },   { 3.5, 4 },
        { -2.0, 0 }, { 20.0, 15 }, { std::numeric_limits<double>::quiet_NaN(), 0 },
    };
    for (const auto& [step, shown] : steps)
        EXPECT_EQ (playheadStep (step), shown) << step;
}
TEST (TremoloDisplay, SilentMetersFallAndTheKeyMovesOnlyWithWhatIsShown)
{
    double meter = 1.0;
    for (int tick = 1; tick <= 10; ++tick)
    {
        // Each silent tick keeps 88 per cent, leaving about 0.28 after ten.
        meter = decayedMeter (meter, 0.0);
        EXPECT_NEAR (meter, std::pow (0.88, tick), 1e-12) << tick;
    }
    // A louder input is taken at once; only the fall is gradual.
    EXPECT_EQ (decayedMeter (0.2, 0.5), 0.5);

    // Levels are compared in coarse decibel steps: a factor of 1.001 is about 0.009 dB and keeps
    // the key, 1.03 is about 0.26 dB and changes it.
    const auto key = displayHash (0.5, 0.25, 3.0);
    EXPECT_EQ (displayHash (0.5 * 1.001, 0.25, 3.0), key);                  // under an eighth of a decibel
    EXPECT_NE (displayHash (0.5 * 1.03, 0.25, 3.0), key);                   // a quarter decibel and more
    EXPECT_NE (displayHash (0.5, 0.25, 4.0), key);                          // the playhead moved
    EXPECT_NE (displayHash (0.25, 0.5, 3.0), key);                          // the channels are told apart
    EXPECT_EQ (displayHash (0.0, 1e-9, 0.0), displayHash (1e-7, 0.0, 0.0)); // both at the floor
}
} // namespace
} // namespace corvane::tremolo
