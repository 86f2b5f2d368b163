#include "plugin/parameters/ExactValues.h"
#include "plugin/parameters/ParameterBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::plugin
{
namespace
{
struct RangeCase
{
    const char* what;
    float minimum, maximum, interval, skew;
};

// Wide skewed ranges whose upper positions are sparser than their step, and plain ones beside.
const RangeCase wideRanges[] = {
    { "cut-off 1 kHz to 20 kHz, centred", 1000.0f, 20000.0f, 0.001f, geometricSkew (1000.0f, 20000.0f) },
    { "time 1 to 8000 ms", 1.0f, 8000.0f, 0.001f, 0.4f },
    { "frequency 20 Hz to 20 kHz", 20.0f, 20000.0f, 0.01f, 0.2f },
    { "continuous position", 0.001f, 1.0f, 0.0f, 1.0f },
    { "continuous depth", 0.0f, 100.0f, 0.0f, 1.0f },
    { "decay, square-root skew", 0.1f, 8.0f, 0.001f, 0.5f },
    { "gain in dB", -24.0f, 24.0f, 0.01f, 1.0f },
};

/** Positions over the whole travel, every fifth float in the top eighth where the steps are
    sparsest, and the very top. */
template <typename Visit>
void visitPositions (Visit&& visit)
{
    for (float position = 0.875f; position < 1.0f;)
    {
        visit (position);
        for (int skip = 0; skip < 5; ++skip)
            position = std::nextafter (position, 2.0f);
    }
    visit (1.0f);
    for (int i = 0; i <= 20000; ++i)
        visit ((float) i / 20000.0f * 0.875f);
}
} // namespace

TEST (ExactValues, EveryValueAPositionGivesFindsItsWayBackExactly)
{
    for (const auto& c : wideRanges)
    {
        SCOPED_TRACE (c.what);
        const juce::NormalisableRange<float> plain (c.minimum, c.maximum, c.interval, c.skew);
        const auto exact = exactRange (plain);
        EXPECT_EQ (exact.interval, plain.interval);
        EXPECT_EQ (exact.skew, plain.skew);
        int moved = 0;
        visitPositions (
            [&] (float position)
            {
                const float value = exact.snapToLegalValue (exact.convertFrom0to1 (position));
                // The positions give the values JUCE gives them, so saved automation plays the same.
                ASSERT_EQ (value, plain.snapToLegalValue (plain.convertFrom0to1 (position))) << position;
                const float back =
                    exact.snapToLegalValue (exact.convertFrom0to1 (exact.convertTo0to1 (value)));
                if (back != value && ++moved < 5)
                    ADD_FAILURE() << value << " came back as " << back;
            });
        EXPECT_EQ (moved, 0);
    }
}

TEST (ExactValues, ValuesSavedByTheSingleStepMappingLoadUnchanged)
{
    // What states saved before hold: JUCE's step of a position, after a trip to the position and
    // back as the parameter state took it.
    for (const auto& c : wideRanges)
    {
        SCOPED_TRACE (c.what);
        const juce::NormalisableRange<float> plain (c.minimum, c.maximum, c.interval, c.skew);
        const auto exact = exactRange (plain);
        const auto juceStep = [&plain] (float position)
        { return plain.snapToLegalValue (plain.convertFrom0to1 (position)); };
        int moved = 0;
        visitPositions (
            [&] (float position)
            {
                const float saved = juceStep (plain.convertTo0to1 (juceStep (position)));
                const float loaded = exact.snapToLegalValue (
                    exact.convertFrom0to1 (exact.convertTo0to1 (exact.snapToLegalValue (saved))));
                if (loaded != saved && ++moved < 5)
                    ADD_FAILURE() << saved << " loaded as " << loaded;
            });
        EXPECT_EQ (moved, 0);
    }
}

TEST (ExactValues, TextsShownReadBackAsTheSameText)
{
    for (const auto& c : wideRanges)
    {
        SCOPED_TRACE (c.what);
        Base::ParameterList list;
        addFloatParameter (list, "value", "Value", c.minimum, c.maximum, c.minimum, "", c.skew, c.interval);
        auto& parameter = *list.front();
        auto* number = dynamic_cast<juce::AudioParameterFloat*> (&parameter);
        ASSERT_NE (number, nullptr);
        number->range = exactRange (number->range);
        int moved = 0;
        visitPositions (
            [&] (float position)
            {
                const auto text = parameter.getText (position, 0);
                const auto again = parameter.getText (parameter.getValueForText (text), 0);
                if (again != text && ++moved < 5)
                    ADD_FAILURE() << text << " came back as " << again;
            });
        EXPECT_EQ (moved, 0);
    }
}

TEST (ExactValues, DigitsFollowTheStepWhereEveryStepIsReachable)
{
    Base::ParameterList list;
    addFloatParameter (list, "cut", "Cut", 1000.0f, 20000.0f, 12000.0f, "Hz",
                       geometricSkew (1000.0f, 20000.0f));
    addFloatParameter (list, "depth", "Depth", 0.0f, 100.0f, 50.0f, "%", 1.0f, 0.0f);
    addFloatParameter (list, "gain", "Gain", -24.0f, 24.0f, 0.0f, "dB", 1.0f, 0.01f);
    const auto textOf = [&list] (int index, float value)
    {
        const auto& parameter = *list[(size_t) index];
        return parameter.getText (parameter.convertTo0to1 (value), 0);
    };
    // Low on the range every step is reachable; high on it only every other, so a digit less.
    EXPECT_EQ (textOf (0, 2000.123f), "2000.123");
    EXPECT_EQ (textOf (0, 15000.0f), "15000.00");
    // Without a step the digits stop where neighbouring positions lie closer than the last one.
    EXPECT_EQ (textOf (1, 37.5f), "37.5000");
    // A range that keeps every step keeps JUCE's texts.
    EXPECT_EQ (textOf (2, -3.5f), "-3.50");
}
} // namespace corvane::plugin
