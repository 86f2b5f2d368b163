/*
 * Drives the Processor directly, without a plugin host, and checks its meters, latency, bypass,
 * mono handling and freedom from allocation. Most tests prepare it, set parameters through
 * setPlain, render noise or a sine in blocks, then compare samples or read the meters. Output is
 * compared with input shifted by the latency, 240 samples at 48 kHz. Because delay and meter state
 * carry over between renders, the order of the steps within a test matters.
 */
#include "effects/dynamics/limiter/LimiterProcessor.h"
#include "effects/dynamics/limiter/LimiterParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::limiter
{
namespace
{
// Takes a value in the parameter's own units and converts it, since setValueNotifyingHost expects
// 0 to 1. A failed assertion leaves only this helper; the calling test carries on.
void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

TEST (LimiterProcessor, MetersReadSilenceAndNoReductionBeforeAudio)
{
    Processor processor;
    EXPECT_EQ (processor.meters().inputDb.load(), -120.0f);
    EXPECT_EQ (processor.meters().outputDb.load(), -120.0f);
    EXPECT_EQ (processor.meters().reductionDb.load(), 0.0f);
    // Latency and tail are reported before prepareToPlay has been called.
    EXPECT_EQ (processor.getLatencySamples(), 240);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.006);
    EXPECT_EQ (processor.getParameters().size(), 11);
}

TEST (LimiterProcessor, LatencyChangesOnlyWhenPrepared)
{
    Processor processor;
    const std::pair<double, int> rates[] = { { 48000.0, 240 }, { 44100.0, 221 }, { 96000.0, 480 } };
    for (const auto& [rate, latency] : rates)
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
        auto buffer = testing::noiseBuffer (2, 512, 1);
        // Changing a parameter and rendering must leave the latency as prepared; only the next
        // pass, with its new rate, may move it.
        setPlain (processor, ids::release, 1000.0f);
        testing::renderInBlocks (processor, buffer, 512);
        EXPECT_EQ (processor.getLatencySamples(), latency) << rate;
    }
}

TEST (LimiterProcessor, HostBypassAndTheBypassParameterGiveTheDelayedInput)
{
    for (const bool host : { false, true })
    {
        Processor processor;
        processor.prepareToPlay (48000.0, 256);
        setPlain (processor, ids::drive, 18.0f);
        auto loud = testing::noiseBuffer (2, 4800, 5);
        testing::renderInBlocks (processor, loud, 256);
        const float reduction = processor.meters().reductionDb.load();
        // The bypassed render below lets the meter fall by 1.2 dB, so the reduction must start
        // well above that or it would stop at zero.
        ASSERT_GT (reduction, 6.0f);

        // The two passes differ here: one sets the parameter, the other has renderInBlocks use the
        // host's bypass.
        if (!host)
            setPlain (processor, ids::bypass, 1.0f);
        const auto input = testing::noiseBuffer (2, 2400, 6);
        auto output = input;
        testing::renderInBlocks (processor, output, 256, host);
        for (int c = 0; c < 2; ++c)
            for (int i = 240; i < 2400; ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - 240))
                    << host << " " << c << " " << i;
        // 2400 samples at 24 dB a second.
        EXPECT_NEAR (processor.meters().reductionDb.load(), reduction - 1.2f, 1e-3f) << host;
        // The input meter must go on following the signal under bypass.
        EXPECT_GT (processor.meters().inputDb.load(), -20.0f);
    }
}

TEST (LimiterProcessor, AMonoBusIsLimitedOnItsOwn)
{
    Processor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The mono layout is set before preparing, so the processor is prepared for one channel.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    processor.prepareToPlay (48000.0, 512);
    // A host's spare second channel holds loud junk; the bus's own quiet channel must pass untouched.
    juce::AudioBuffer<float> buffer (2, 1024);
    for (int i = 0; i < 1024; ++i)
    {
        buffer.setSample (0, i, 0.25f * (float) std::sin (0.03 * i));
        buffer.setSample (1, i, 8.0f);
    }
    const auto input = buffer;
    testing::renderInBlocks (processor, buffer, 512);
    for (int i = 240; i < 1024; ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i - 240)) << i;
    EXPECT_EQ (buffer.getSample (1, 500), 8.0f);
    // Had the junk at 8.0 reached the detector, the meter would show reduction.
    EXPECT_EQ (processor.meters().reductionDb.load(), 0.0f);
}

TEST (LimiterProcessor, BlocksAllocateNothingInAnyMode)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const char* switches[] = { ids::truePeak, ids::autoRelease, ids::softClip,
                               ids::delta,    ids::bypass,      ids::knee };
    juce::Random random (4);
    for (int block = 0; block < 64; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() * 4.0f - 2.0f);
        // Each switch is set once every six blocks and alternates: delta goes off at block 3, on
        // at block 9 and off again at block 15, so different combinations overlap.
        setPlain (processor, switches[block % 6], (float) ((block / 6) % 2));
        setPlain (processor, ids::drive, random.nextFloat() * 48.0f - 24.0f);
        setPlain (processor, ids::outputTrim, random.nextFloat() * 12.0f - 12.0f);
        // Gives 1 to 512 samples, never more than the prepared block size.
        const int size = 1 + random.nextInt (512);
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, 0, size);
        // Counting starts after the parameter changes and the buffer view, so only the process
        // call is measured.
        testing::CountingScope scope;
        if (block % 7 == 3)
            processor.processBlockBypassed (part, midi);
        else
            processor.processBlock (part, midi);
        ASSERT_EQ (scope.counts().allocations, 0) << block;
    }
}
} // namespace
} // namespace corvane::limiter
