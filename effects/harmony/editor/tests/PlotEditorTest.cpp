/*
 * Checks the plot's geometry, its mouse handling and the display's texts without painting
 * anything. Fixture wires a PlotEditor to plain arrays through its callbacks, so a simulated drag
 * goes from the mouse event through onDrag into the intervals that intervalOf reads back. The
 * tests then compare the recorded calls.
 */
#include "effects/harmony/editor/PlotEditor.h"
#include "effects/harmony/editor/DisplayTexts.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace corvane::harmony
{
namespace
{
using corvane::testing::mouseDown;
using corvane::testing::mouseDrag;
using corvane::testing::mouseUp;

TEST (HarmonyPlot, IntervalsAndHandlesSitWhereThePlotDrawsThem)
{
    // Interval 0 lies at y 226.5 and a semitone is 16.07 pixels, so +12 gives 226.5 - 192.84 =
    // 33.66; y grows downwards.
    EXPECT_NEAR (plot::intervalY (12.0f), 33.66f, 1e-3f);
    EXPECT_NEAR (plot::intervalY (-12.0f), 419.34f, 1e-3f);
    EXPECT_EQ (plot::intervalAt (100.0f), 8);
    // Past either end the interval is held: y -50 works out at about 17 semitones and still gives
    // 12.
    EXPECT_EQ (plot::intervalAt (-50.0f), 12);
    EXPECT_EQ (plot::intervalAt (600.0f), -12);
    // A half semitone from 0 rounds away from zero either way.
    EXPECT_EQ (plot::intervalAt (226.5f - 0.5f * 16.07f), 1);
    EXPECT_EQ (plot::intervalAt (226.5f + 0.5f * 16.07f), -1);

    EXPECT_EQ (plot::handleX (0.0f, 7.0f), 248.0f);
    EXPECT_EQ (plot::handleX (50.0f, 50.0f), 248.0f);
    // A millisecond is 12 pixels here: 4 ms under the spread gives 248 - 48 = 200.
    EXPECT_EQ (plot::handleX (50.0f, 46.0f), 200.0f);
    // 10 ms under the spread would be 128: it stops at the plot's left.
    EXPECT_EQ (plot::handleX (50.0f, 40.0f), 178.0f);
}

/** A plot of `voices` voices whose drags are written down. */
struct Fixture
{
    // The callbacks capture this, so a Fixture must stay where it was built; a copy's editor would
    // go on using the first one's arrays.
    explicit Fixture (int voices)
    {
        editor.setBounds (0, 0, 606, 497);
        editor.voiceCount = [voices] { return voices; };
        editor.intervalOf = [this] (int i) { return intervals[(size_t) i]; };
        editor.handleX = [] (int) { return 248.0f; };
        editor.onDrag = [this] (int voice, int interval, bool start)
        {
            drags.push_back ({ voice, interval, start ? 1 : 0 });
            intervals[(size_t) voice] = (float) interval;
        };
        editor.onDragEnd = [this] { ++ends; };
    }

    PlotEditor editor;
    std::array<float, 3> intervals { 7.0f, -3.0f, -7.0f };
    std::vector<std::array<int, 3>> drags;
    int ends = 0;
};

TEST (HarmonyPlot, ADragMovesTheNearestHandleInOneGesture)
{
    Fixture f (3);
    const juce::Point<float> grab { 250.0f, plot::intervalY (-3.0f) + 3.0f };
    mouseDown (f.editor, grab);
    mouseDrag (f.editor, grab, { 250.0f, 100.0f });
    mouseDrag (f.editor, grab, { 250.0f, -40.0f });
    mouseUp (f.editor, grab, { 250.0f, -40.0f });
    // Each entry is voice, interval, start flag. Pressing reports the unchanged -3 with the flag
    // set, the moves follow without it, and releasing adds no entry, only the one onDragEnd.
    const std::vector<std::array<int, 3>> expected { { 1, -3, 1 }, { 1, 8, 0 }, { 1, 12, 0 } };
    EXPECT_EQ (f.drags, expected);
    EXPECT_EQ (f.ends, 1);
}

TEST (HarmonyPlot, OnlyClicksNearASoundingHandleReachThePlot)
{
    struct Case
    {
        int voices;
        float x, y;
        bool reaches;
    };
    const float third = plot::intervalY (-7.0f);
    // The reach is strictly under 26 pixels. With two voices the third handle takes no clicks, and
    // the second, 4 * 16.07 = 64 pixels above, is too far to take them instead.
    const Case cases[] = {
        { 3, 248.0f, third, true },          { 3, 248.0f + 25.9f, third, true },
        { 3, 248.0f + 26.0f, third, false }, { 3, 248.0f, third + 26.0f, false },
        { 2, 248.0f, third, false },         { 1, 248.0f, plot::intervalY (7.0f), true },
    };
    for (const auto& c : cases)
    {
        Fixture f (c.voices);
        EXPECT_EQ (f.editor.voiceAt (c.x, c.y) >= 0, c.reaches) << c.voices << " " << c.x << " " << c.y;
    }
    Fixture unwired (3);
    unwired.editor.intervalOf = nullptr;
    EXPECT_FALSE (unwired.editor.hitTest (248, (int) third));
}

TEST (HarmonyDisplayTexts, ReadoutsAndChordArrows)
{
    EXPECT_EQ (intervalText (-3.0f), "-3");
    EXPECT_EQ (intervalText (0.0f), "0");
    EXPECT_EQ (intervalText (12.0f), "+12");
    EXPECT_EQ (sliderValueText ("level1", -3.2f), "-3.2 dB");
    EXPECT_EQ (sliderValueText ("timing", 12.4f), "12 ms");
    EXPECT_EQ (sliderValueText ("humanize", 39.6f), "40 %");
    EXPECT_EQ (sliderValueText ("drift", 8.0f), "8 cents");
    // The seven chords wrap round at both ends.
    EXPECT_EQ (steppedChord (0.0f, -1), 6);
    EXPECT_EQ (steppedChord (6.0f, +1), 0);
    EXPECT_EQ (steppedChord (3.0f, +1), 4);
}
} // namespace
} // namespace corvane::harmony
