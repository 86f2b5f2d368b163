/*
 * Drives WheelControl with simulated mouse, wheel and key input and checks the value it holds, the
 * values it reports and the repaints it asks for. RecordedWheel collects the reports, with a drag
 * and its release as separate steps so that a test can look at the wheel while the button is down.
 * The spring-back runs on a timer, so the test that follows it to the end has to pump the message
 * loop through waitForRest().
 */
#include "instrument/faces/WheelControl.h"

#include "instrument/faces/tests/RepaintCounter.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::shell
{
namespace
{
namespace testing = corvane::testing;
using corvane::shell::testing::RepaintCounter;
using WheelKind = WheelControl::Kind;

/** A wheel that records its callbacks and counts the repaints it asks for. */
struct RecordedWheel
{
    explicit RecordedWheel (int kind, int height = 100)
        : wheel (kind)
    {
        wheel.setSize (30, height);
        // The callback keeps a pointer to this object, so a RecordedWheel must stay where it was
        // built and not be copied or moved.
        wheel.onChange = [this] (int v) { seen.push_back (v); };
    }

    // Leaves the button down: the value can be checked mid-drag, and a pitch wheel does not spring
    // back until release() is called with the same points.
    void drag (float fromY, float toY)
    {
        testing::mouseDown (wheel, { 10.0f, fromY });
        testing::mouseDrag (wheel, { 10.0f, fromY }, { 10.0f, toY });
    }
    void release (float fromY, float toY) { testing::mouseUp (wheel, { 10.0f, fromY }, { 10.0f, toY }); }

    WheelControl wheel;
    std::vector<int> seen;
};

/** Runs the message loop until the wheel's spring-back has stopped (generous timeout). */
bool waitForRest (WheelControl& wheel)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Timer callbacks arrive through the message loop, so merely sleeping here would never move
    // the wheel. Running it in 5 ms slices lets the wait end soon after the wheel stops.
    while (wheel.isSpringingBack() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    // Asked afresh, so false means that the timeout passed with the wheel still moving.
    return !wheel.isSpringingBack();
}

TEST (WheelControl, PitchWheelSpringsBackThroughEveryTickToTheCentre)
{
    RecordedWheel pitch (WheelKind::pitch);
    pitch.drag (100.0f, -10000.0f);
    ASSERT_EQ (pitch.wheel.getValue(), 16383);
    // Forgets the values reported by the drag; what follows comes from the spring-back alone.
    pitch.seen.clear();
    pitch.release (100.0f, -10000.0f);
    ASSERT_TRUE (pitch.wheel.isSpringingBack());
    ASSERT_TRUE (waitForRest (pitch.wheel));

    // Each tick takes off a third of the distance to 8192, rounded down: 16383 is 8191 away, a
    // third is 2730, giving 13653; then 5461 / 3 = 1820 gives 11833. Thirds alone would creep at
    // the end, so the last step jumps the remaining 29 from 8221 to the centre.
    const std::vector<int> expected { 13653, 11833, 10620, 9811, 9272, 8912, 8672, 8512,
                                      8406,  8335,  8288,  8256, 8235, 8221, 8192 };
    EXPECT_EQ (pitch.seen, expected);
    EXPECT_EQ (pitch.wheel.getValue(), 8192);
}

TEST (WheelControl, ReleaseAtRestOrOfTheModulationWheelStartsNoTimer)
{
    struct Case
    {
        int kind;
        float toY;
    };
    // The pitch case presses and releases without moving, so it is already at its centre. The
    // modulation cases end at rest and at about half way, and the wheel stays where it is left in
    // both.
    const Case cases[] { { WheelKind::pitch, 50.0f },
                         { WheelKind::modulation, 50.0f },
                         { WheelKind::modulation, 0.0f } };
    for (const auto& c : cases)
    {
        RecordedWheel w (c.kind);
        w.drag (50.0f, c.toY);
        w.release (50.0f, c.toY);
        EXPECT_FALSE (w.wheel.isSpringingBack()) << "kind " << c.kind << " to " << c.toY;
    }
}

TEST (WheelControl, DragsScaleByHeightAndClamp)
{
    struct Case
    {
        int kind, height;
        float fromY, toY;
        int expected;
    };
    // The change is the distance dragged up, divided by the height, times the maximum, added to
    // the value at the press. For pitch, 25 px down of 100 takes 4095.75 from 8192, which rounds
    // to 4096.
    const Case cases[] {
        { WheelKind::modulation, 100, 50.0f, 25.0f, 32 }, // a quarter of the height: 127 / 4, rounded
        { WheelKind::modulation, 100, 50.0f, -500.0f, 127 },
        { WheelKind::modulation, 100, 50.0f, 5000.0f, 0 },
        { WheelKind::pitch, 100, 50.0f, 5000.0f, 0 },
        { WheelKind::pitch, 100, 50.0f, -5000.0f, 16383 },
        { WheelKind::pitch, 100, 50.0f, 75.0f, 8192 - 4096 },
        { WheelKind::modulation, 0, 0.0f, -1.0f, 127 }, // height 0 counts as 1: one pixel spans the range
        { WheelKind::modulation, 1, 0.0f, -1.0f, 127 },
    };
    for (const auto& c : cases)
    {
        RecordedWheel w (c.kind, c.height);
        w.drag (c.fromY, c.toY);
        EXPECT_EQ (w.wheel.getValue(), c.expected)
            << "kind " << c.kind << " height " << c.height << " to " << c.toY;
        w.release (c.fromY, c.toY);
    }
}

TEST (WheelControl, UnchangedValueCallsNothingAndPaintsNothing)
{
    RecordedWheel w (WheelKind::modulation);
    // Resets its count once installed, so setting up the wheel is not counted.
    const RepaintCounter counter (w.wheel);
    w.wheel.setValue (0);
    w.wheel.setValue (-5); // clamps to the same 0
    EXPECT_TRUE (w.seen.empty());
    EXPECT_EQ (counter.repaints(), 0);

    w.wheel.setValue (64);
    EXPECT_EQ (w.seen, std::vector<int> { 64 });
    EXPECT_EQ (counter.repaints(), 1);
    // A mirrored value that changes nothing must not repaint either.
    w.wheel.setShownValue (64);
    EXPECT_EQ (counter.repaints(), 1);
}

TEST (WheelControl, MouseWheelMovesOnlyTheModulationWheel)
{
    RecordedWheel modulation (WheelKind::modulation), pitch (WheelKind::pitch);
    // A delta of 1 is worth 20 steps, so 0.5 adds 10.
    testing::wheel (modulation.wheel, { 10.0f, 10.0f }, 0.5f);
    EXPECT_EQ (modulation.wheel.getValue(), 10);
    testing::wheel (modulation.wheel, { 10.0f, 10.0f }, -0.13f); // -2.6 rounds to -3
    EXPECT_EQ (modulation.wheel.getValue(), 7);
    testing::wheel (pitch.wheel, { 10.0f, 10.0f }, 0.5f);
    EXPECT_EQ (pitch.wheel.getValue(), 8192);
    EXPECT_TRUE (pitch.seen.empty());
}

TEST (WheelControl, KeysStepAndReturnHome)
{
    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey),
        home (juce::KeyPress::homeKey), other (juce::KeyPress::leftKey);
    struct Case
    {
        int kind, start;
        juce::KeyPress key;
        bool handled;
        int expected;
    };
    // A key press moves pitch by 511 and modulation by 3, a 32nd of the maximum rounded down.
    // Steps past an end clamp: 16000 + 511 stops at 16383, and 1 - 3 at 0. Home goes to the rest
    // value, 8192 or 0.
    const Case cases[] {
        { WheelKind::pitch, 8192, up, true, 8703 },     { WheelKind::pitch, 8192, down, true, 7681 },
        { WheelKind::pitch, 16000, up, true, 16383 },   { WheelKind::pitch, 100, home, true, 8192 },
        { WheelKind::modulation, 10, up, true, 13 },    { WheelKind::modulation, 1, down, true, 0 },
        { WheelKind::modulation, 100, home, true, 0 },  { WheelKind::modulation, 10, other, false, 10 },
        { WheelKind::pitch, 8000, other, false, 8000 },
    };
    for (const auto& c : cases)
    {
        WheelControl wheel (c.kind);
        wheel.setShownValue (c.start);
        // An unused key must return false and leave the value alone, so that JUCE can offer it to
        // the parent component.
        EXPECT_EQ (wheel.keyPressed (c.key), c.handled) << c.key.getTextDescription();
        EXPECT_EQ (wheel.getValue(), c.expected) << c.key.getTextDescription() << " from " << c.start;
    }
}

TEST (WheelControl, KeysDoubleClickAndPressStopTheSpringBack)
{
    const auto stops = std::vector<std::function<void (RecordedWheel&)>> {
        [] (RecordedWheel& w) { w.wheel.keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
        [] (RecordedWheel& w) {
            testing::doubleClick (w.wheel, { 10.0f, 10.0f });
        },
        [] (RecordedWheel& w) {
            testing::mouseDown (w.wheel, { 10.0f, 10.0f });
        },
    };
    for (size_t i = 0; i < stops.size(); ++i)
    {
        RecordedWheel w (WheelKind::pitch);
        // Half the height upwards takes the pitch wheel from its centre to the top, so the release
        // has a distance to spring back over.
        w.drag (50.0f, 0.0f);
        w.release (50.0f, 0.0f);
        ASSERT_TRUE (w.wheel.isSpringingBack());
        stops[i](w);
        EXPECT_FALSE (w.wheel.isSpringingBack()) << "stop " << i;
    }
    RecordedWheel w (WheelKind::pitch);
    // The loop above checks only that the movement stops; this checks that a double-click also
    // brings the value to the centre, here from below.
    w.wheel.setShownValue (100);
    testing::doubleClick (w.wheel, { 10.0f, 10.0f });
    EXPECT_EQ (w.wheel.getValue(), 8192);
}

TEST (WheelControl, ShownValueNeverCallsBackAndWaitsOutADrag)
{
    RecordedWheel w (WheelKind::modulation);
    w.wheel.setShownValue (90);
    EXPECT_EQ (w.wheel.getValue(), 90);
    w.wheel.setShownValue (500);
    EXPECT_EQ (w.wheel.getValue(), 127);
    EXPECT_TRUE (w.seen.empty());

    // A press without movement is enough to count as dragging. The value stays 127, so nothing is
    // reported, and the mirrored 3 is ignored until the release.
    w.drag (50.0f, 50.0f);
    w.wheel.setShownValue (3);
    EXPECT_EQ (w.wheel.getValue(), 127);
    w.release (50.0f, 50.0f);
    w.wheel.setShownValue (3);
    EXPECT_EQ (w.wheel.getValue(), 3);
    EXPECT_TRUE (w.seen.empty());

    RecordedWheel pitch (WheelKind::pitch);
    pitch.drag (50.0f, 0.0f);
    pitch.release (50.0f, 0.0f);
    // Outside a drag the mirrored value wins over the spring-back: it stops the timer, or the next
    // tick would pull 9000 towards the centre.
    pitch.wheel.setShownValue (9000);
    EXPECT_FALSE (pitch.wheel.isSpringingBack());
    EXPECT_EQ (pitch.wheel.getValue(), 9000);
}

TEST (WheelControl, NormalisedValueAndTitles)
{
    WheelControl pitch (WheelKind::pitch), modulation (WheelKind::modulation);
    // The centre is slightly above one half, about 0.50003, because 0 to 16383 has no exact middle
    // value.
    EXPECT_FLOAT_EQ (pitch.normalisedValue(), 8192.0f / 16383.0f);
    EXPECT_FLOAT_EQ (modulation.normalisedValue(), 0.0f);
    modulation.setValue (127);
    EXPECT_FLOAT_EQ (modulation.normalisedValue(), 1.0f);
    EXPECT_EQ (pitch.getTitle(), "Pitch wheel");
    EXPECT_EQ (modulation.getTitle(), "Modulation wheel");
    EXPECT_TRUE (pitch.getWantsKeyboardFocus());
}
} // namespace
} // namespace corvane::shell
