/*
 * Tests the processor in-process, as the layer between parameters, host and engine. Parameters are
 * set with setPlain(), audio goes through in blocks, and the result is read from the buffer, from
 * readSettings() or from the engine's own state. Settings made before prepareToPlay() are where
 * the engine starts, while those made afterwards have to reach it through the next blocks. The
 * last test checks the factory presets and needs no audio.
 */
#include "effects/filter/FilterProcessor.h"
#include "effects/filter/FilterParameters.h"
#include "effects/filter/tests/FilterTestSignals.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace corvane::filter
{
namespace
{
using testing::setPlain;
constexpr double rate = 48000.0;

using TempoHead = testing::TempoPlayHead;

// Each channel gets the same sine of amplitude 0.5, so differences between channels can only come
// from the processor.
juce::AudioBuffer<float> sineBuffer (int channels, double frequency, int samples)
{
    const auto x = test::sine (frequency, rate, samples);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, x.data(), samples);
    return buffer;
}

TEST (FilterProcessor, CutoffSitsAtOneKilohertzMidTravel)
{
    Processor processor;
    auto* cutoff = processor.parameterState().getParameter (ids::cutoff);
    EXPECT_NEAR (cutoff->convertFrom0to1 (0.5f), 1000.0f, 0.05f);
    // The skew that puts 1000 Hz in the middle is log 0.5 / log ((1000 - 20) / (20000 - 20)),
    // which is -0.6931 / -3.0149 = 0.2299.
    EXPECT_NEAR (cutoffSkew(), 0.2299f, 1e-4f);
}

TEST (FilterProcessor, TheHostTempoIsUsedOnlyBetweenTwentyAndFourHundred)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both limits count as valid. A tempo outside them is not clamped but replaced: 500 gives 120,
    // not 400, and so do NaN and a host that reports no tempo.
    const std::pair<std::optional<double>, double> cases[] = {
        { std::nullopt, 120.0 }, { 500.0, 120.0 }, { 19.9, 120.0 }, { nan, 120.0 },
        { 20.0, 20.0 },          { 400.0, 400.0 }, { 93.5, 93.5 },
    };
    for (const auto& [hostBpm, expected] : cases)
    {
        Processor processor;
        TempoHead head;
        head.bpm = hostBpm;
        processor.setPlayHead (&head);
        processor.prepareToPlay (rate, 64);
        auto buffer = sineBuffer (2, 100.0, 64);
        // The tempo is checked only after a block has run, because the play head is there to be
        // asked during processing.
        testing::renderInBlocks (processor, buffer, 64);
        EXPECT_EQ (processor.filterEngine().settings().bpm, expected) << hostBpm.value_or (-1.0);
    }
}

TEST (FilterProcessor, ModulationSwitchedOffHoldsTheCutoffAndKeepsTheChoice)
{
    Processor processor;
    setPlain (processor, ids::cutoff, 1000.0f);
    setPlain (processor, ids::modulation, 1.0f);
    setPlain (processor, ids::depth, 100.0f);
    setPlain (processor, ids::modEnabled, 0.0f);
    processor.prepareToPlay (rate, 512);
    // The base is read back rather than written as 1000, since the trip through the skewed 0 to 1
    // scale may round it by more than the tight tolerance below.
    const double base = processor.readSettings().cutoff;
    auto buffer = sineBuffer (2, 100.0, 512);
    // Forty blocks of 512 are about 0.43 s, most of the LFO's 0.5 s period at the default rate, so
    // a running LFO would show.
    for (int block = 0; block < 40; ++block)
    {
        testing::renderInBlocks (processor, buffer, 512);
        ASSERT_NEAR (processor.filterEngine().cutoffHz(), base, base * 1e-9) << block;
    }
    EXPECT_EQ (testing::plainValue (processor, ids::modulation), 1.0f);
    // The parameter keeps the user's choice of LFO, and only the settings passed on to the engine
    // say Off. That is why switching modulation back on brings the same mode back.
    EXPECT_EQ (processor.readSettings().modulation, 0);
    setPlain (processor, ids::modEnabled, 1.0f);
    testing::renderInBlocks (processor, buffer, 512);
    EXPECT_GT (std::abs (processor.filterEngine().cutoffHz() - base), 1.0);
}

TEST (FilterProcessor, BothBypassesFadeToTheInputInBothRoutings)
{
    for (const bool host : { false, true })
        for (const float routing : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (::testing::Message() << "host " << host << " routing " << routing);
            Processor processor;
            setPlain (processor, ids::cutoff, 300.0f);
            setPlain (processor, ids::routing, routing);
            processor.prepareToPlay (rate, 480);
            auto buffer = sineBuffer (2, 2000.0, 24000);
            const auto dry = buffer;
            testing::renderInBlocks (processor, buffer, 480);
            if (!host)
                setPlain (processor, ids::bypass, 1.0f);
            // The first run holds 1000 whole periods of 2 kHz, so a fresh sine from phase zero
            // carries on without a jump that would stir the filter.
            auto faded = sineBuffer (2, 2000.0, 4800);
            const auto input = faded;
            testing::renderInBlocks (processor, faded, 480, host);
            // The filtered part is about the dry sine in "Main" (the low pass takes it out) and
            // the low pass's small output in "Parallel"; after 50 ms less than 1 % of it is left.
            double residual = 0.0;
            for (int c = 0; c < 2; ++c)
                for (int i = 2400; i < 2448; ++i)
                    residual = std::max (residual,
                                         (double) std::abs (faded.getSample (c, i) - input.getSample (c, i)));
            // 1 % of the sine's amplitude of 0.5, measured over two periods that start 50 ms after
            // the bypass.
            EXPECT_LT (residual, 0.01 * 0.5);
            EXPECT_LT (std::abs (faded.getSample (0, 4799) - input.getSample (0, 4799)), 1e-4f);
            // The host's bypass comes in with the call to render and must leave the plug-in's own
            // parameter at 0.
            EXPECT_EQ (testing::plainValue (processor, ids::bypass), host ? 0.0f : 1.0f);
        }
}

TEST (FilterProcessor, AMonoBufferRunsOneChannelAndAThirdChannelIsCleared)
{
    Processor processor;
    processor.prepareToPlay (rate, 512);
    auto mono = sineBuffer (1, 19000.0, 512);
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    // Only the last sample is read, when the filter's response to the sudden start has died away.
    EXPECT_LT (std::abs (mono.getSample (0, 511)), 0.05f);
    // The input peak is the level before filtering: 0.5 here, although the low pass leaves almost
    // nothing of 19 kHz in the output.
    EXPECT_NEAR (processor.inputPeak.load(), 0.5, 1e-3);

    auto three = sineBuffer (3, 100.0, 512);
    processor.processBlock (three, midi);
    // The filter handles two channels, so the third is silenced instead of passing its input on.
    // The second, at 100 Hz, comes through nearly whole.
    EXPECT_EQ (three.getMagnitude (2, 0, 512), 0.0f);
    EXPECT_GT (three.getMagnitude (1, 0, 512), 0.4f);
    EXPECT_GT (processor.outputPeak.load(), 0.4);

    juce::AudioBuffer<float> none (0, 512);
    processor.processBlock (none, midi);
    EXPECT_GT (processor.outputPeak.load(), 0.4); // no channel keeps the last peaks
}

TEST (FilterProcessor, TailAndBypassAsTheHostSeesThem)
{
    Processor processor;
    EXPECT_EQ (processor.getTailLengthSeconds(), 2.0);
    setPlain (processor, ids::type, 5.0f);
    setPlain (processor, ids::resonance, 4.0f);
    // The tail reported to the host is a fixed two seconds, not worked out from the type or the
    // resonance.
    EXPECT_EQ (processor.getTailLengthSeconds(), 2.0);
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterState().getParameter (ids::bypass));
}

TEST (FilterProcessor, BlocksAllocateAndLockNothing)
{
    Processor processor;
    setPlain (processor, ids::modulation, 1.0f);
    setPlain (processor, ids::depth, 100.0f);
    TempoHead head;
    head.bpm = 130.0;
    processor.setPlayHead (&head);
    processor.prepareToPlay (rate, 512);
    auto buffer = sineBuffer (3, 200.0, 2048);
    // The buffer and the preparation come before the scope because they may allocate. The second
    // run takes the host's bypass path, which has to meet the same rule.
    testing::CountingScope scope;
    testing::renderInBlocks (processor, buffer, 512);
    testing::renderInBlocks (processor, buffer, 512, true);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

TEST (FilterPresets, FourFactoryPresetsCreativeFilterFirstWithoutBypass)
{
    Processor processor;
    const auto presets = processor.buildPresets();
    ASSERT_NE (presets.library, nullptr);
    ASSERT_NE (presets.compare, nullptr);
    const auto& entries = presets.library->entries;
    // Asserted rather than expected, because the loop and the checks after it index all four
    // entries.
    ASSERT_EQ (entries.size(), 4u);
    const char* names[] = { "Creative Filter", "Slow sweep", "Envelope opening", "Telephone" };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (entries[i].name, names[i]);
        EXPECT_TRUE (entries[i].isFactory);
        // Ten values are the plug-in's eleven parameters without the bypass.
        EXPECT_EQ (entries[i].values.size(), 10u);
        EXPECT_EQ (entries[i].values.count (ids::bypass), 0u);
    }
    EXPECT_EQ (presets.library->current, 0);
    const auto& sweep = entries[1].values;
    EXPECT_EQ (sweep.at (ids::cutoff), 800.0f);
    EXPECT_EQ (sweep.at (ids::resonance), 2.0f);
    // Presets store plain values: depth is in percent, and choices are indices, so modulation 1 is
    // the LFO and division 4 is one bar.
    EXPECT_EQ (sweep.at (ids::depth), 55.0f);
    EXPECT_EQ (sweep.at (ids::modulation), 1.0f);
    EXPECT_EQ (sweep.at (ids::division), 4.0f);
    EXPECT_EQ (entries[2].values.at (ids::modulation), 2.0f);
    EXPECT_EQ (entries[2].values.at (ids::resonance), 1.5f);
    EXPECT_EQ (entries[3].values.at (ids::type), 2.0f);
    EXPECT_EQ (entries[3].values.at (ids::cutoff), 1800.0f);
    EXPECT_EQ (entries[0].values.at (ids::modEnabled), 1.0f);
}
} // namespace
} // namespace corvane::filter
