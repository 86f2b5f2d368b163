/*
 * Tests the shaper's processor directly, without a host or an editor. Blocks go through runBlock,
 * whose second argument selects the bypass, and the results are read from the buffer, the scope
 * ring and the meter snapshot. Layouts and most parameters are set before prepareToPlay, so the
 * first block already runs with them.
 */
#include "effects/stereo-shaper/ShaperProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::shaper
{
namespace
{
using testing::setPlain;
constexpr double sampleRate = 48000.0;

// Returns void because gtest's ASSERT macros can only be used in functions that do. Call it before
// prepareToPlay.
void useLayout (Processor& processor, const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

// The cases fit one scope point per rate / 4000 samples, in whole samples and at least 1: 44100 /
// 4000 = 11.025 gives 11, and 1000 / 4000 = 0.25 gives 1.
TEST (ShaperProcessor, ScopeDecimationFollowsTheRate)
{
    const struct
    {
        double rate;
        int decimation;
    } cases[] = { { 48000.0, 12 }, { 44100.0, 11 }, { 8000.0, 2 }, { 1000.0, 1 }, { 96000.0, 24 } };
    for (const auto& c : cases)
    {
        Processor processor;
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.scopeDecimation(), c.decimation) << c.rate;
    }
}

TEST (ShaperProcessor, TheScopeRingFillsOnceAndIsCopiedInStorageOrder)
{
    Processor processor;
    // At 100 % the expected points below equal the input exactly, so the ramp can be read straight
    // from the ring.
    setPlain (processor, "width", 100.0f);
    processor.prepareToPlay (sampleRate, 512);
    Processor::ScopePoints points {};
    EXPECT_EQ (processor.copyScope (points), 0);

    // A ramp, so each point tells when it was taken: point k is sample 12·k (the first at once).
    const int decimation = processor.scopeDecimation();
    // That is 2148 points, 100 more than the ring holds, from 25776 samples. Whole numbers of this
    // size are exact in a float.
    const int total = (2048 + 100) * decimation;
    juce::AudioBuffer<float> buffer (2, total);
    for (int i = 0; i < total; ++i)
    {
        buffer.setSample (0, i, (float) i);
        buffer.setSample (1, i, (float) -i);
    }
    // A copy, because runBlock works in place and the full ramp is needed again further down.
    auto first = buffer;
    first.setSize (2, 7 * decimation, true);
    processor.runBlock (first, false);
    ASSERT_EQ (processor.copyScope (points), 7);
    // 84 samples give 7 points, taken at samples 0, 12 and so on up to 72.
    EXPECT_EQ (points[6].left, (float) (6 * decimation));

    processor.reset();
    processor.runBlock (buffer, false);
    ASSERT_EQ (processor.copyScope (points), 2048);
    // The newest 100 points overwrote the oldest at the front of the ring.
    for (int k = 0; k < 2048; ++k)
    {
        // Slot 0 was written again by point 2048, which is sample 24576, while slot 100 still
        // holds point 100, sample 1200. Readers therefore get storage order, not time order.
        const int taken = k < 100 ? 2048 + k : k;
        ASSERT_EQ (points[(size_t) k].left, (float) (taken * decimation)) << k;
        ASSERT_EQ (points[(size_t) k].right, (float) (-taken * decimation)) << k;
    }
    processor.reset();
    EXPECT_EQ (processor.copyScope (points), 0);
    EXPECT_FALSE (processor.meterSnapshot().valid);
}

TEST (ShaperProcessor, AZeroChannelBufferKeepsTheSnapshot)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 512);
    auto buffer = testing::noiseBuffer (2, 512, 3);
    processor.runBlock (buffer, false);
    const auto before = processor.meterSnapshot();
    // Without a valid reading first, the comparisons below could pass on an empty snapshot.
    ASSERT_TRUE (before.valid);
    juce::AudioBuffer<float> empty (0, 512);
    processor.runBlock (empty, false);
    const auto after = processor.meterSnapshot();
    EXPECT_EQ (after.rmsLeft, before.rmsLeft);
    EXPECT_EQ (after.peakRight, before.peakRight);
    EXPECT_EQ (after.correlation, before.correlation);
    EXPECT_TRUE (after.valid);
}

TEST (ShaperProcessor, MonoLayoutsFeedBothEngineInputs)
{
    // Balance +24 dB makes the two engine outputs differ, so the average shows; at width 120 %
    // "Stereo" the mid comes out at 0.8.
    const float quiet = std::pow (10.0f, -24.0f / 20.0f);
    // Balance +24 dB turns the left side down to about 0.063. An input of 0.5 gives 0.4 on each
    // side, so stereo ends at about 0.025 and 0.4, and mono at their mean, about 0.213.
    const struct
    {
        juce::AudioChannelSet out;
        bool stereo;
    } cases[] = { { juce::AudioChannelSet::mono(), false }, { juce::AudioChannelSet::stereo(), true } };
    for (const auto& c : cases)
    {
        Processor processor;
        useLayout (processor, juce::AudioChannelSet::mono(), c.out);
        setPlain (processor, "balance", 24.0f);
        processor.prepareToPlay (sampleRate, 64);
        juce::AudioBuffer<float> buffer (c.stereo ? 2 : 1, 64);
        buffer.clear();
        for (int i = 0; i < 64; ++i)
            buffer.setSample (0, i, 0.5f);
        processor.runBlock (buffer, false);
        EXPECT_TRUE (processor.monoInput());
        EXPECT_EQ (processor.stereoOutput(), c.stereo);
        if (c.stereo)
        {
            EXPECT_NEAR (buffer.getSample (0, 63), 0.4f * quiet, 1e-6f);
            EXPECT_NEAR (buffer.getSample (1, 63), 0.4f, 1e-6f);
        }
        else
            EXPECT_NEAR (buffer.getSample (0, 63), 0.2f * (1.0f + quiet), 1e-6f);
    }
}

TEST (ShaperProcessor, ChannelsBeyondTheSecondAreSilenced)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 64);
    // Four channels of noise go in, so channels 2 and 3 must be cleared actively. Channel 0 is
    // checked too, as clearing everything would otherwise pass.
    auto buffer = testing::noiseBuffer (4, 64, 9);
    processor.runBlock (buffer, false);
    for (int c = 2; c < 4; ++c)
        EXPECT_EQ (buffer.getMagnitude (c, 0, 64), 0.0f) << c;
    EXPECT_GT (buffer.getMagnitude (0, 0, 64), 0.0f);
}

TEST (ShaperProcessor, SettingsFromTheParameters)
{
    Processor processor;
    auto s = processor.parameterRefs().read();
    // The parameter is a percentage and the setting a factor: 120 % reads as 1.2.
    EXPECT_FLOAT_EQ (s.width, 1.2f);
    EXPECT_EQ (s.mode, 0);
    EXPECT_FLOAT_EQ (s.focus, 120.0f);
    EXPECT_TRUE (s.active);
    EXPECT_FALSE (s.lowEnd || s.monoCheck);
    setPlain (processor, "mode", 2.0f);
    EXPECT_EQ (processor.parameterRefs().read().mode, 2);
    // The mode parameter still stands at 2 here: stereoise overrides it and reads as mode 3.
    setPlain (processor, "stereoise", 1.0f);
    EXPECT_EQ (processor.parameterRefs().read().mode, 3);
}

TEST (ShaperProcessor, BypassPassesTheSanitisedInputAndMeasuresIt)
{
    Processor processor;
    // Width 0 would cancel these opposite sides and -12 dB would lower them, so either setting
    // leaking into the bypass changes the samples checked below.
    setPlain (processor, "width", 0.0f);
    setPlain (processor, "output", -12.0f);
    processor.prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, i == 10 ? std::numeric_limits<float>::quiet_NaN() : -0.5f);
    }
    processor.runBlock (buffer, true);
    EXPECT_EQ (buffer.getSample (0, 63), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 63), -0.5f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
    const auto reading = processor.meterSnapshot();
    EXPECT_TRUE (reading.valid);
    // Opposite sides correlate at -1. The one sample replaced by 0 is why the limit is looser.
    EXPECT_LT (reading.correlation, -0.9f);
    Processor::ScopePoints points {};
    ASSERT_GT (processor.copyScope (points), 0);
    EXPECT_EQ (points[0].left, 0.5f);
}

TEST (ShaperProcessor, ProcessingAllocatesNothing)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 512);
    auto buffer = testing::noiseBuffer (2, 512, 1);
    processor.runBlock (buffer, false); // first touch outside the count
    const char* changes[][2] = {
        { "stereoise", "1" }, { "lowEnd", "1" }, { "mode", "2" }, { "monoCheck", "1" }
    };
    // The settings add up, since one processor serves all passes: stereoise stays on while the
    // others follow.
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change[0]);
        // Set before the counting scope opens, so the string conversion and the parameter change
        // are not counted.
        setPlain (processor, change[0], juce::String (change[1]).getFloatValue());
        const corvane::testing::CountingScope scope;
        for (int block = 0; block < 4; ++block)
        {
            processor.runBlock (buffer, false);
            processor.runBlock (buffer, true);
        }
        // Still inside the scope, so reset has to do without allocations and locks as well.
        processor.reset();
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
    }
}
} // namespace
} // namespace corvane::shaper
