/*
 * Pins down how attribute text becomes numbers, booleans, time units, colours and names on import,
 * and how ticks and seconds convert under a stepped tempo. The attribute readers return a success
 * flag and hand the value or an error text back through reference arguments, so flag, value and
 * message are checked together. Tables pair a text with a std::optional, where an empty optional
 * means the text must be refused. The tempo test fills a TimeBase directly and needs no XML.
 */
#include "app/interchange/dawproject/ImportValues.h"
#include "app/interchange/dawproject/TimeBase.h"

#include <gtest/gtest.h>

namespace mirelo::dawproject
{
namespace
{
/** An element with one attribute "v", or none when value is null. */
juce::XmlElement element (const char* value, const char* tag = "Note")
{
    juce::XmlElement e (tag);
    // Absent and empty are separate inputs: null leaves the element bare, while an empty string
    // still sets v.
    if (value != nullptr)
        e.setAttribute ("v", juce::String::fromUTF8 (value));
    return e;
}

TEST (DawProjectValues, IntegersAreDigitsWithAnOptionalMinus)
{
    // The lowest int is written as a subtraction because the literal 2147483648 does not fit in
    // int before the minus applies.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "2147483647", 2147483647 },
        { "-2147483648", -2147483647 - 1 },
        { " 42 ", 42 },
        { "0", 0 },
        { "2147483648", {} },
        { "+5", {} },
        { "5.0", {} },
        { "0x10", {} },
        { "", {} },
        { "-", {} },
        { nullptr, {} },
        { "00000000001", 1 },
    };
    for (const auto& [text, expected] : cases)
    {
        const auto e = element (text);
        // No row expects -7, so a reader that reports success without storing a result fails the
        // comparison below.
        int value = -7;
        juce::String error;
        EXPECT_EQ (readRequiredInt (e, "v", value, error), expected.has_value()) << (text ? text : "absent");
        if (expected.has_value())
        {
            EXPECT_EQ (value, *expected);
        }
        else
        {
            EXPECT_EQ (error, "<Note> has an invalid v value.");
        }
    }
}

TEST (DawProjectValues, DoublesAreWholeFiniteNumbers)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "1e3", 1000.0 }, { " -0.25 ", -0.25 }, { "1.5x", {} }, { "inf", {} }, { "nan", {} },
        { "1e999", {} },   { "", {} },           { "   ", {} },  { "1,5", {} },
    };
    for (const auto& [text, expected] : cases)
    {
        double value = 0.0;
        EXPECT_EQ (parseStrictDouble (text, value), expected.has_value()) << text;
        if (expected.has_value())
        {
            EXPECT_DOUBLE_EQ (value, *expected);
        }
    }
    juce::String error;
    double value = 0.0;
    EXPECT_FALSE (readRequiredDouble (element (nullptr, "Clip"), "v", value, error));
    EXPECT_EQ (error, "<Clip> has an invalid v value.");
    // Absence is an error for the required reader above but a success here, with the fallback 3.5
    // stored in value.
    EXPECT_TRUE (readDoubleAttribute (element (nullptr), "v", 3.5, value, error));
    EXPECT_EQ (value, 3.5);
}

TEST (DawProjectValues, BooleansAndTimeUnitsAreKeywords)
{
    const std::pair<const char*, std::optional<bool>> booleans[] = {
        { " TRUE ", true }, { "1", true }, { "0", false },
        { "false", false }, { "yes", {} }, { nullptr, true },
    };
    for (const auto& [text, expected] : booleans)
    {
        // Starts opposite to the fallback, so the absent row passes only if true is really stored.
        bool value = false;
        juce::String error;
        EXPECT_EQ (readBoolAttribute (element (text), "v", true, value, error), expected.has_value());
        if (expected.has_value())
        {
            EXPECT_EQ (value, *expected) << (text ? text : "absent");
        }
        else
        {
            EXPECT_EQ (error, "<Note> has an invalid v value.");
        }
    }

    juce::XmlElement clip ("Clip");
    auto unit = TimeUnit::Beats;
    juce::String error;
    clip.setAttribute ("timeUnit", "Seconds");
    EXPECT_TRUE (readTimeUnit (clip, "timeUnit", TimeUnit::Beats, unit, error));
    EXPECT_EQ (unit, TimeUnit::Seconds);
    // unit holds Seconds from the read above, so Beats has to come from the inherited argument.
    EXPECT_TRUE (readTimeUnit (clip, "contentTimeUnit", TimeUnit::Beats, unit, error));
    EXPECT_EQ (unit, TimeUnit::Beats) << "absent: inherited";
    clip.setAttribute ("timeUnit", "bars");
    EXPECT_FALSE (readTimeUnit (clip, "timeUnit", TimeUnit::Beats, unit, error));
    EXPECT_EQ (error, "<Clip> uses an unsupported timeUnit value.");
}

TEST (DawProjectValues, ColoursAndNames)
{
    const std::pair<const char*, bool> colours[] = {
        { "#a1b2c3", true }, { "#A1B2C3FF", true }, { "a1b2c3", false },
        { "#a1b2c", false }, { "#a1b2cg", false },
    };
    for (const auto& [text, ok] : colours)
        EXPECT_EQ (isHexColour (text), ok) << text;

    EXPECT_EQ (trimmedOrFallback ("  Bass  ", "x"), "Bass");
    EXPECT_EQ (trimmedOrFallback (" \t ", "Fallback"), "Fallback");

    // 1,100 bytes of two-byte characters after one ASCII letter: a cut at 1024 bytes would split one.
    juce::String name ("a");
    // The text grows to 1 + 550 * 2 = 1101 bytes. Keeping 511 pairs gives 1023 bytes and one more
    // would give 1025, so a whole-character cut lands on 1023.
    for (int i = 0; i < 550; ++i)
        name += juce::String::fromUTF8 ("\xc3\xa9");
    const auto cut = trimmedOrFallback (name, {});
    EXPECT_LE (cut.getNumBytesAsUTF8(), 1024u);
    EXPECT_EQ (cut.getNumBytesAsUTF8(), 1023u);
    EXPECT_TRUE (cut.getCharPointer().isValidString (cut.toRawUTF8(), 2000));
    EXPECT_TRUE (name.startsWith (cut));
}

TEST (DawProjectTimeBase, StepsOfConstantTempoConvertBothWays)
{
    TimeBase held;
    // Steps pair a beat with a BPM, at 960 ticks to the beat. The first four beats at 120 BPM last
    // 2 s, so tick 3840 is 2.0 s; one more beat at 60 BPM adds a full second.
    held.steps = { { 0.0, 120.0 }, { 4.0, 60.0 } };
    EXPECT_DOUBLE_EQ (held.ticksToSeconds (3840.0), 2.0);
    EXPECT_DOUBLE_EQ (held.ticksToSeconds (4800.0), 3.0);
    EXPECT_DOUBLE_EQ (held.secondsToTicks (3.0), 4800.0);
    EXPECT_DOUBLE_EQ (held.secondsToTicks (1.0), 960.0 * 2.0);
    // A duration in seconds depends on where it starts. From tick 3360, 480 ticks at 120 BPM use
    // up 0.25 s, and the other 0.75 s at 60 BPM gives 720 more.
    EXPECT_DOUBLE_EQ (held.durationToTicks (TimeUnit::Seconds, 3360.0, 1.0), 1200.0);

    TimeBase constant;
    constant.initialBpm = 90.0;
    EXPECT_DOUBLE_EQ (constant.secondsToTicks (2.0), 2880.0);
    TimelineScope scope;
    scope.originTicks = 100.0;
    // The origin is added after conversion: 2 s at 90 BPM is 3 beats, 2880 ticks, plus 100.
    EXPECT_DOUBLE_EQ (constant.timeToTicks (scope, TimeUnit::Seconds, 2.0), 2980.0);
    EXPECT_DOUBLE_EQ (constant.timeToTicks (scope, TimeUnit::Beats, 2.0), 2020.0);
}
} // namespace
} // namespace mirelo::dawproject
