/*
 * Exercises the space effect through its processor: ranges, settings, bypass, channel handling,
 * levels, preset data and real-time behaviour. The audio tests take a processor already prepared
 * at 48 kHz from one helper, set parameters in plain units through another, process noise and then
 * inspect the buffer or the published levels. No processor is shared between tests, so their order
 * does not matter. The steps within a test do, because parameters and the reverb tail carry over
 * from one render to the next.
 */
#include "effects/space/SpaceProcessor.h"
#include "effects/space/SpaceParameters.h"
#include "effects/space/SpaceResources.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::space
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Takes the value in the parameter's own units and normalises it first, because
// setValueNotifyingHost expects 0 to 1. The id must name an existing parameter.
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<Processor> prepared (int channels = 2)
{
    auto processor = std::make_unique<Processor>();
    // The channel counts and rate are set before prepareToPlay, so the processor prepares for the
    // layout it will run with.
    processor->setPlayConfigDetails (channels, channels, rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

TEST (SpaceProcessor, FrequencySkewsPutTheGeometricMeanAtMidTravel)
{
    // The skew is ln 0.5 / ln ((m - start) / (end - start)), where m is the geometric mean. For
    // 1000 to 20000, m is 4472.1 and the ratio 0.18274, which gives 0.4078.
    EXPECT_NEAR (geometricSkew (1000.0f, 20000.0f), 0.407813f, 1e-6f);
    EXPECT_NEAR (geometricSkew (20.0f, 1000.0f), 0.331922f, 1e-6f);
    Processor processor;
    for (const auto* id : { ids::damping, ids::highHz, ids::lowHz })
    {
        const auto& range = processor.parameterState().getParameter (id)->getNormalisableRange();
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (range.start * range.end), 0.5f) << id;
    }
}

TEST (SpaceProcessor, TailBypassParameterAndSettings)
{
    auto processor = prepared();
    EXPECT_EQ (processor->getTailLengthSeconds(), 33.5);
    setPlain (*processor, ids::algorithm, 4.0f);
    EXPECT_EQ (processor->getTailLengthSeconds(), 125.0);
    // Returning to algorithm 3 shows that the tail follows the current choice and does not stick
    // at the longer value.
    setPlain (*processor, ids::algorithm, 3.0f);
    EXPECT_EQ (processor->getTailLengthSeconds(), 33.5);
    EXPECT_EQ (processor->getBypassParameter(), processor->parameterState().getParameter (ids::bypass));
    EXPECT_EQ (processor->getLatencySamples(), 0);

    setPlain (*processor, ids::size, 40.0f);
    setPlain (*processor, ids::damping, 5000.0f);
    setPlain (*processor, ids::lowCut, 1.0f);
    // Algorithm is still 3 from above. Size is scaled from 40 to 0.4 while damping stays in hertz,
    // and highCut was never set, so it shows that lowCut does not switch it too.
    const auto s = processor->makeSettings();
    EXPECT_NEAR (s.size, 0.4, 1e-6);
    EXPECT_NEAR (s.damping, 5000.0, 0.01);
    EXPECT_EQ (s.algorithm, 3);
    EXPECT_TRUE (s.lowCut);
    EXPECT_FALSE (s.highCut);
}

TEST (SpaceProcessor, BypassPassesTheInputAndTheTailComesBack)
{
    for (const bool byHost : { false, true })
    {
        SCOPED_TRACE (byHost ? "host routine" : "parameter");
        auto processor = prepared();
        setPlain (*processor, ids::mix, 100.0f);
        auto burst = testing::noiseBuffer (2, 4096, 3);
        testing::renderInBlocks (*processor, burst, block);

        if (!byHost)
            setPlain (*processor, ids::bypass, 1.0f);
        auto input = testing::noiseBuffer (2, 2048, 5);
        // One bad sample per channel: bypass must return finite samples exactly, yet turn NaN and
        // infinity into 0.
        input.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        input.setSample (1, 20, std::numeric_limits<float>::infinity());
        auto output = input;
        // No measured level can be -1, so finding a value above 0 later proves that the bypassed
        // render stored a new one.
        processor->outputLevel.store (-1.0f);
        testing::renderInBlocks (*processor, output, block, byHost);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float x = input.getSample (c, i);
                ASSERT_EQ (output.getSample (c, i), std::isfinite (x) ? x : 0.0f) << c << " " << i;
            }
        EXPECT_GT (processor->outputLevel.load(), 0.0f); // still fed while bypassed
        EXPECT_GT (processor->lateLevel.load(), 0.0f);

        // The room kept running: silence after bypass still carries the tail.
        if (!byHost)
            setPlain (*processor, ids::bypass, 0.0f);
        juce::AudioBuffer<float> silence (2, block);
        silence.clear();
        testing::renderInBlocks (*processor, silence, block);
        EXPECT_GT (silence.getRMSLevel (0, 0, block), 1e-4f);
    }
}

TEST (SpaceProcessor, MonoFeedsBothInputsAndWritesTheAverage)
{
    auto mono = prepared (1);
    auto stereo = prepared (2);
    auto monoBuffer = testing::noiseBuffer (1, 1024, 8);
    juce::AudioBuffer<float> stereoBuffer (2, 1024);
    // Both stereo inputs get the mono noise, so the two processors should compute the same result
    // and differ only in that the mono one folds left and right to their half sum.
    stereoBuffer.copyFrom (0, 0, monoBuffer, 0, 0, 1024);
    stereoBuffer.copyFrom (1, 0, monoBuffer, 0, 0, 1024);
    testing::renderInBlocks (*mono, monoBuffer, 1024);
    testing::renderInBlocks (*stereo, stereoBuffer, 1024);
    for (int i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ (monoBuffer.getSample (0, i),
                         (stereoBuffer.getSample (0, i) + stereoBuffer.getSample (1, i)) * 0.5f)
            << i;
    // The block size passed above equals the buffer length, so the level is compared with the RMS
    // of all 1024 samples.
    EXPECT_NEAR (mono->outputLevel.load(), monoBuffer.getRMSLevel (0, 0, 1024), 1e-5f);
}

TEST (SpaceProcessor, AnEmptyBlockChangesNoLevel)
{
    auto processor = prepared();
    auto noise = testing::noiseBuffer (2, block, 1);
    testing::renderInBlocks (*processor, noise, block);
    // Noise runs first so that there are real readings to preserve. A block of no samples has no
    // mean to take, and the comparisons are exact.
    const float early = processor->earlyLevel.load(), late = processor->lateLevel.load(),
                out = processor->outputLevel.load();
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    EXPECT_EQ (processor->earlyLevel.load(), early);
    EXPECT_EQ (processor->lateLevel.load(), late);
    EXPECT_EQ (processor->outputLevel.load(), out);
}

TEST (SpaceProcessor, TheFirstFactoryPresetHoldsTheDefaults)
{
    int size = 0;
    const char* data = findResource ("presets_json", size);
    ASSERT_NE (data, nullptr);
    const auto list = juce::JSON::parse (juce::String::fromUTF8 (data, size));
    const auto first = list["presets"][0];
    EXPECT_EQ (first["name"].toString(), "Large Hall");
    Processor processor;
    int checked = 0;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged->getParameterID() == ids::bypass)
            continue;
        const auto value = first["values"][juce::Identifier (ranged->getParameterID())];
        // A missing key yields a void value, which converts to 0 and would pass unnoticed for a
        // parameter whose default is 0.
        ASSERT_FALSE (value.isVoid()) << ranged->getParameterID();
        // getDefaultValue is normalised while the preset holds plain units, so the default is
        // converted back before the comparison.
        EXPECT_NEAR ((double) value, ranged->convertFrom0to1 (ranged->getDefaultValue()), 1e-3)
            << ranged->getParameterID();
        ++checked;
    }
    // Bypass is skipped above and not counted. A fixed total makes the test fail when a parameter
    // is added or removed without a look at the preset.
    EXPECT_EQ (checked, 17);
}

TEST (SpaceProcessor, ProcessingAllocatesNothing)
{
    auto processor = prepared();
    auto buffer = testing::noiseBuffer (2, block, 2);
    juce::MidiBuffer midi;
    // Applied in turn to one processor, so each change builds on those before it. Bypass goes on
    // and then off to cover both transitions.
    const std::pair<const char*, float> changes[] = {
        { ids::size, 10.0f },   { ids::listenerX, 0.0f }, { ids::algorithm, 4.0f }, { ids::lowCut, 1.0f },
        { ids::highCut, 1.0f }, { ids::bypass, 1.0f },    { ids::bypass, 0.0f },    { ids::predelay, 250.0f },
    };
    for (const auto& [id, value] : changes)
    {
        setPlain (*processor, id, value);
        // Counting starts after the parameter is set, so only block processing is measured and not
        // the host notification.
        const testing::CountingScope counting;
        for (int i = 0; i < 4; ++i)
            processor->processBlock (buffer, midi);
        processor->processBlockBypassed (buffer, midi);
        EXPECT_EQ (counting.counts().allocations, 0) << id;
        EXPECT_EQ (counting.counts().locks, 0) << id;
    }
}
} // namespace
} // namespace corvane::space
