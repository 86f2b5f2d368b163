/*
 * Drives the processor directly, without a plug-in host. The rendering tests set plain parameter
 * values before prepareToPlay, run noise through in blocks and compare the result sample for
 * sample, either with the input or with an ImagerEngine fed by hand. Others read back the
 * settings, the scopes and the engine rate, count allocations and locks during processing, or
 * compare output and saved state with recordings.
 */
#include "effects/imager/ImagerProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace corvane::imager
{
namespace
{
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;

void apply (Processor& processor, const Values& values)
{
    // The map is walked in key order, not in the order written at the call. An unknown id fails
    // the assertion and returns from this helper only, so later values stay unset while the
    // calling test carries on.
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    // Exact comparison with no tolerance; a NaN in either buffer counts as a difference. The
    // length comes from a, so b must be at least as long.
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}

TEST (ImagerProcessor, NearlyNeutralValuesCountAsNeutral)
{
    // The last case moves crossovers alone: with the widths at their default, the split must leave
    // no trace in the output.
    const Values cases[] = { {},
                             { { "width2", 100.004f } },
                             { { "output", 0.0004f } },
                             { { "xover1", 300.0f }, { "xover3", 2500.0f } } };
    for (const auto& values : cases)
    {
        // A new processor for each case, so no value from the case before remains set.
        Processor processor;
        apply (processor, values);
        processor.prepareToPlay (sampleRate, 512);
        const auto input = testing::noiseBuffer (2, 2048, 4);
        auto output = input;
        testing::renderInBlocks (processor, output, 512);
        EXPECT_TRUE (sameSamples (input, output, 0) && sameSamples (input, output, 1)) << values.size();
    }
    Processor processor;
    apply (processor, { { "width1", 100.004f }, { "output", -0.0004f } });
    const auto s = processor.readSettings();
    // Widths are read as ratios, so 100 % is 1.0. An offset of 0.004 % must become exactly 1.0
    // while 0.006 % must not, which puts the limit between the two.
    EXPECT_EQ (s.width[0], 1.0);
    EXPECT_EQ (s.outputDb, 0.0);
    apply (processor, { { "width1", 100.006f } });
    EXPECT_NE (processor.readSettings().width[0], 1.0);
}

TEST (ImagerProcessor, BypassLeavesTheAudioAndBothScopesShowIt)
{
    // Runs once with the bypass parameter on and once with it off and the flag handed to
    // renderInBlocks instead.
    for (bool hostBypass : { false, true })
    {
        Processor processor;
        apply (processor, { { "width1", 0.0f }, { "width4", 200.0f }, { "output", -6.0f } });
        if (!hostBypass)
            apply (processor, { { "bypass", 1.0f } });
        processor.prepareToPlay (sampleRate, 512);
        const auto input = testing::noiseBuffer (2, 4096, 8);
        auto output = input;
        testing::renderInBlocks (processor, output, 512, hostBypass);
        EXPECT_TRUE (sameSamples (input, output, 0) && sameSamples (input, output, 1)) << hostBypass;
        // The settings would change the audio if they were applied, so equal scopes show that the
        // output scope received the bypassed signal. 4096 samples at one point per eight give the
        // 512 points.
        const auto in = processor.inputScope.snapshot(), out = processor.outputScope.snapshot();
        EXPECT_EQ (in.count, 512);
        EXPECT_EQ (in.x, out.x);
        EXPECT_EQ (in.y, out.y);
        EXPECT_EQ (processor.inputScope.peakL.load(), processor.outputScope.peakL.load());
    }
    Processor processor;
    // The host's own bypass control and the "bypass" parameter must be one object, or the two
    // could disagree.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterState().getParameter ("bypass"));
}

TEST (ImagerProcessor, AMonoBlockRunsInChunksAndWritesTheAverage)
{
    const Values values { { "width1", 40.0f }, { "width3", 170.0f }, { "output", -3.0f }, { "solo2", 0.0f } };
    Processor processor;
    apply (processor, values);
    processor.prepareToPlay (sampleRate, 2048);
    auto mono = testing::noiseBuffer (1, 1300, 12);
    const auto input = mono;
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);

    // The reference result: the mono input goes to both sides of a separate engine. The match is
    // exact, so the chunk lengths count as well as the settings.
    ImagerEngine engine;
    engine.setSettings (processor.readSettings());
    engine.prepare (sampleRate);
    int start = 0;
    // 1300 samples split into 512 + 512 + 276, although the processor was prepared for blocks of
    // 2048.
    for (int length : { 512, 512, 276 })
    {
        std::vector<float> left (input.getReadPointer (0) + start, input.getReadPointer (0) + start + length);
        auto right = left;
        engine.setSettings (processor.readSettings());
        engine.process (left.data(), right.data(), length, false);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (mono.getSample (0, start + i), (left[(size_t) i] + right[(size_t) i]) * 0.5f)
                << start + i;
        start += length;
    }
    // Integer division gives 162 points; the last four samples do not complete another.
    EXPECT_EQ (processor.outputScope.written.load(), 1300u / 8u);
    // A mono result is the same on both sides, hence a correlation of exactly 1.
    EXPECT_EQ (processor.outputScope.correlation.load(), 1.0f);
}

TEST (ImagerProcessor, OnlyTheFirstTwoChannelsAreProcessedAndMidiIsCleared)
{
    Processor processor;
    apply (processor, { { "width1", 0.0f }, { "width2", 0.0f }, { "width3", 0.0f }, { "width4", 0.0f } });
    processor.prepareToPlay (sampleRate, 512);
    const auto input = testing::noiseBuffer (3, 512, 21);
    auto output = input;
    juce::MidiBuffer midi;
    // Without an event in the buffer, the check that it ends up empty would pass even if nothing
    // cleared it.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor.processBlock (output, midi);
    EXPECT_TRUE (sameSamples (input, output, 2));
    EXPECT_FALSE (sameSamples (input, output, 0));
    EXPECT_TRUE (midi.isEmpty());
}

TEST (ImagerProcessor, ClampsTheRateItRunsAt)
{
    // Rates outside the range go to its nearest end. NaN has no nearest end, since comparisons
    // with it are false, so it needs a fallback of its own, here 48000.
    const std::pair<double, double> cases[] = { { 4000.0, 8000.0 },
                                                { 500000.0, 384000.0 },
                                                { std::numeric_limits<double>::quiet_NaN(), 48000.0 } };
    for (const auto& [given, used] : cases)
    {
        Processor processor;
        processor.prepareToPlay (given, 512);
        EXPECT_EQ (processor.engineRate(), used) << given;
    }
}

TEST (ImagerProcessor, ProcessingAllocatesNothing)
{
    Processor processor;
    apply (processor, { { "width2", 150.0f }, { "mode", 3.0f }, { "monoCheck", 1.0f } });
    processor.prepareToPlay (sampleRate, 1300);
    auto stereo = testing::noiseBuffer (2, 1300, 2);
    auto mono = testing::noiseBuffer (1, 1300, 3);
    juce::MidiBuffer midi;
    // Counting starts after the buffers and prepareToPlay, which may allocate. The loop then
    // alternates stereo, mono and bypassed blocks, so changing between them is covered too.
    const testing::CountingScope counting;
    for (int i = 0; i < 4; ++i)
    {
        processor.processBlock (stereo, midi);
        processor.processBlock (mono, midi);
        processor.processBlockBypassed (stereo, midi);
    }
    EXPECT_EQ (counting.counts().allocations, 0);
    EXPECT_EQ (counting.counts().locks, 0);
}

// Recorded before the crossovers moved into the shared library.
TEST (ImagerProcessor, OutputAndSavedStatesStayWithTheRecordings)
{
    // Besides the defaults, the cases cover uneven widths, one of them negative, with all
    // crossovers moved, and then mode 1 with the second band soloed.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (
        __FILE__, "imager-",
        { { "defaults", {} },
          { "bands",
            { { "width1", 40.0f },
              { "width2", 160.0f },
              { "width4", -50.0f },
              { "xover1", 200.0f },
              { "xover2", 2000.0f },
              { "xover3", 10000.0f } } },
          { "tilt-solo",
            { { "mode", 1.0f }, { "width1", 0.0f }, { "width4", 200.0f }, { "solo2", 1.0f } } } });
}
} // namespace
} // namespace corvane::imager
