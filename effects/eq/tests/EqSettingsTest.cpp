/*
 * Checks how raw parameter values become band and global settings, and how the tail length follows
 * from them. Each case describes handles as optional numbers; Raw turns these into pointers to
 * atomics or null, which go to readBand, readGlobals or tailSeconds. One more test carries the
 * result of readBand through applyBand into an engine.
 */
#include "effects/eq/EqSettings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

namespace corvane::eq
{
namespace
{
const float nan = std::numeric_limits<float>::quiet_NaN();

/** A handle that is there with a value, or missing. */
struct Raw
{
    // Empty stands for a missing handle, which differs from a handle that holds 0.
    std::optional<float> value;
    std::atomic<float> storage { 0.0f };

    // Copies value into storage on each call, so a later change of value needs another call to
    // show. The pointer leads into this object, which has to outlive every use of it.
    const std::atomic<float>* handle()
    {
        if (!value)
            return nullptr;
        storage = *value;
        return &storage;
    }
};

struct BandCase
{
    const char* what;
    // These follow the order of the handles given to readBand, while expected follows that of
    // BandSettings.
    std::optional<float> on, type, frequency, gain, q, channel;
    BandSettings expected;
};

// A switch is on above 0.5. A choice is rounded first and checked against its list afterwards:
// type 5.5 becomes 6, which is past the last index 5, and so reads as 0 instead of being held at
// 5. Frequency, gain and Q pass through unchanged, which is why the comparisons are exact.
TEST (EqSettings, BandReadingRules)
{
    const BandCase cases[] = {
        { "every handle missing: an enabled Stereo Bell at 1000 Hz, 0 dB, Q 0.707",
          {},
          {},
          {},
          {},
          {},
          {},
          { true, 0, 1000.0f, 0.0f, 0.707f, 0 } },
        { "only the type missing", 0.0f, {}, 80.0f, 3.0f, 2.0f, 1.0f, { false, 0, 80.0f, 3.0f, 2.0f, 1 } },
        { "values as they are",
          1.0f,
          4.0f,
          12000.0f,
          -24.0f,
          18.0f,
          2.0f,
          { true, 4, 12000.0f, -24.0f, 18.0f, 2 } },
        { "on needs more than a half",
          0.5f,
          0.0f,
          100.0f,
          0.0f,
          1.0f,
          0.0f,
          { false, 0, 100.0f, 0.0f, 1.0f, 0 } },
        { "halves round away from zero",
          0.51f,
          2.5f,
          100.0f,
          0.0f,
          1.0f,
          1.5f,
          { true, 3, 100.0f, 0.0f, 1.0f, 2 } },
        { "just below a half rounds down",
          1.0f,
          2.49f,
          100.0f,
          0.0f,
          1.0f,
          0.49f,
          { true, 2, 100.0f, 0.0f, 1.0f, 0 } },
        { "beyond the last choice is the first",
          1.0f,
          5.5f,
          100.0f,
          0.0f,
          1.0f,
          2.5f,
          { true, 0, 100.0f, 0.0f, 1.0f, 0 } },
        { "below the first choice is the first",
          1.0f,
          -0.6f,
          100.0f,
          0.0f,
          1.0f,
          -3.0f,
          { true, 0, 100.0f, 0.0f, 1.0f, 0 } },
        { "a choice that is not a number is the first",
          1.0f,
          nan,
          100.0f,
          0.0f,
          1.0f,
          nan,
          { true, 0, 100.0f, 0.0f, 1.0f, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Raw on { c.on }, type { c.type }, frequency { c.frequency }, gain { c.gain }, q { c.q },
            channel { c.channel };
        const auto read = readBand (
            { on.handle(), type.handle(), frequency.handle(), gain.handle(), q.handle(), channel.handle() });
        EXPECT_EQ (read.on, c.expected.on);
        EXPECT_EQ (read.type, c.expected.type);
        EXPECT_EQ (read.frequencyHz, c.expected.frequencyHz);
        EXPECT_EQ (read.gainDb, c.expected.gainDb);
        EXPECT_EQ (read.q, c.expected.q);
        EXPECT_EQ (read.channel, c.expected.channel);
    }
}

TEST (EqSettings, ABandWithoutHandlesPlaysAsTheDefaultBell)
{
    dsp::EqEngine engine;
    // The engine counts bands from 0, so 5 is band 6. Its own default is far from the bell
    // expected here, so a call that changed nothing would be noticed.
    applyBand (engine, 5, readBand ({})); // band 6 is a high shelf at 12 kHz until told otherwise
    // Comes after applyBand, so the current values checked below are already at their targets
    // without any audio having run.
    engine.prepare (48000.0, 512);
    const auto& band = engine.band (5);
    EXPECT_TRUE (band.enabled);
    EXPECT_EQ (band.type, dsp::EqEngine::bell);
    EXPECT_EQ (band.channel, dsp::EqEngine::channelStereo);
    // The engine keeps frequency and Q as base 2 logarithms, hence exp2. The Q check is looser
    // because 0.707 passes through a float, which differs from the double 0.707 by about 2e-8.
    EXPECT_NEAR (std::exp2 (band.logFrequency.current), 1000.0, 1e-9);
    EXPECT_EQ (band.gain.current, 0.0);
    EXPECT_NEAR (std::exp2 (band.logQ.current), 0.707, 1e-6);
}

// The same rules as for bands: switches need more than 0.5, and monitor is rounded before it is
// checked. 1.4 reads as 1, while 2.5 becomes 3, past the last index 2, and so reads as 0.
TEST (EqSettings, GlobalReadingRules)
{
    struct Case
    {
        const char* what;
        std::optional<float> bypass, output, saturation, width, autoGain, analog, monitor;
        GlobalSettings expected;
    };
    const Case cases[] = {
        { "every handle missing",
          {},
          {},
          {},
          {},
          {},
          {},
          {},
          { false, 0.0f, 0.0f, 100.0f, false, false, 0 } },
        { "values as they are",
          1.0f,
          -6.0f,
          40.0f,
          0.0f,
          1.0f,
          1.0f,
          2.0f,
          { true, -6.0f, 40.0f, 0.0f, true, true, 2 } },
        { "switches need more than a half",
          0.5f,
          0.0f,
          0.0f,
          100.0f,
          0.5f,
          0.5f,
          1.4f,
          { false, 0.0f, 0.0f, 100.0f, false, false, 1 } },
        { "a monitor beyond Delta is Stereo",
          0.0f,
          0.0f,
          0.0f,
          100.0f,
          0.0f,
          0.0f,
          2.5f,
          { false, 0.0f, 0.0f, 100.0f, false, false, 0 } },
        { "a monitor that is not a number is Stereo",
          0.0f,
          0.0f,
          0.0f,
          100.0f,
          0.0f,
          0.0f,
          nan,
          { false, 0.0f, 0.0f, 100.0f, false, false, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Raw bypass { c.bypass }, output { c.output }, saturation { c.saturation }, width { c.width },
            autoGain { c.autoGain }, analog { c.analog }, monitor { c.monitor };
        const auto read =
            readGlobals ({ bypass.handle(), output.handle(), saturation.handle(), width.handle(),
                           autoGain.handle(), analog.handle(), monitor.handle() });
        EXPECT_EQ (read.bypass, c.expected.bypass);
        EXPECT_EQ (read.outputDb, c.expected.outputDb);
        EXPECT_EQ (read.saturationPercent, c.expected.saturationPercent);
        EXPECT_EQ (read.widthPercent, c.expected.widthPercent);
        EXPECT_EQ (read.autoGain, c.expected.autoGain);
        EXPECT_EQ (read.analog, c.expected.analog);
        EXPECT_EQ (read.monitor, c.expected.monitor);
    }
}

// A ring fades as exp (-pi * f * t / Q), so it is down to a thousandth, or -60 dB, after Q / (pi *
// f) * ln 1000 seconds.
TEST (EqSettings, TailIsTheLongestRingOfTheBandsThatAreOn)
{
    struct Band
    {
        std::optional<float> on, frequency, q;
    };
    struct Case
    {
        const char* what;
        std::vector<Band> bands; // the others are off
        double expected;
    };
    const double ln1000 = std::log (1000.0);
    const Case cases[] = {
        { "20 Hz at Q 18, the longest the ranges allow, stays below the cap",
          { { 1.0f, 20.0f, 18.0f } },
          18.0 / (juce::MathConstants<double>::pi * 20.0) * ln1000 },
        { "every band off", {}, 0.0 },
        { "the longest of two",
          { { 1.0f, 100.0f, 2.0f }, { 1.0f, 50.0f, 1.0f } },
          2.0 / (juce::MathConstants<double>::pi * 100.0) * ln1000 },
        { "a band that is off does not count",
          { { 0.0f, 20.0f, 18.0f }, { 1.0f, 1000.0f, 1.0f } },
          1.0 / (juce::MathConstants<double>::pi * 1000.0) * ln1000 },
        { "capped at 2 seconds", { { 1.0f, 10.0f, 18.0f } }, 2.0 },
        { "missing handles: on, 1000 Hz, Q 0.707",
          { { {}, {}, {} } },
          0.707 / (juce::MathConstants<double>::pi * 1000.0) * ln1000 },
        { "a frequency or Q not above 0 rings for no time",
          { { 1.0f, 0.0f, 1.0f }, { 1.0f, 100.0f, nan } },
          0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Three values for each of six bands, found at b * 3. The size is fixed from the start
        // because the handles point into these elements, and Raw holds an atomic, which can be
        // neither copied nor moved.
        std::vector<Raw> raws (18);
        Raw off { 0.0f };
        AllBandHandles handles {};
        // An on handle left null would count as on, so every band first gets one that reads 0. The
        // bands of the case replace it below.
        for (auto& band : handles)
            band.on = off.handle();
        for (size_t b = 0; b < c.bands.size(); ++b)
        {
            raws[b * 3].value = c.bands[b].on;
            raws[b * 3 + 1].value = c.bands[b].frequency;
            raws[b * 3 + 2].value = c.bands[b].q;
            // With no value in the case this puts null in place of the off handle, which turns the
            // band on by default.
            handles[b].on = raws[b * 3].handle();
            handles[b].frequency = raws[b * 3 + 1].handle();
            handles[b].q = raws[b * 3 + 2].handle();
        }
        EXPECT_NEAR (tailSeconds (handles), c.expected, 1e-6);
    }
    // Ties the formula used for the expectations to a plain number, the same 1.98 s the
    // processor's tail test expects.
    EXPECT_NEAR (18.0 / (juce::MathConstants<double>::pi * 20.0) * ln1000, 1.98, 0.005);
}
} // namespace
} // namespace corvane::eq
