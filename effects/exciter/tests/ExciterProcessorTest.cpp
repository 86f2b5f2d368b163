/*
 * Tests the processor directly, without a plug-in host around it. Parameters are moved through its
 * parameter state, blocks are run, and the results are read from the samples, the settings
 * snapshot, the engine's own settings or the peak meters. Several tests depend on order: what is
 * set before prepareToPlay holds from the first sample, while what is set between blocks has to be
 * noticed by the next one.
 */
#include "effects/exciter/ExciterProcessor.h"
#include "effects/exciter/ExciterParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

namespace corvane::exciter
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

void setPlain (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    // The host-facing setter takes 0 to 1, so the plain value is converted first: a mix of 50 goes
    // in as 0.5.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::MemoryBlock stateOf (Processor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

TEST (ExciterProcessor, TheSnapshotScalesPercentagesAndReadsTheSwitch)
{
    Processor processor;
    setPlain (processor, ids::mode, 3.0f);
    setPlain (processor, ids::low, 37.5f);
    setPlain (processor, ids::mix, 50.0f);
    setPlain (processor, ids::autoGain, 0.0f);
    // Percentages arrive as fractions, 37.5 as 0.375, while frequencies stay in Hz. Target and
    // bodyHz were not moved, so they show their defaults. No prepareToPlay is needed for this.
    const auto s = processor.readSettings();
    EXPECT_EQ (s.mode, 3);
    EXPECT_EQ (s.target, 2);
    EXPECT_DOUBLE_EQ (s.low, 0.375);
    EXPECT_DOUBLE_EQ (s.mix, 0.5);
    EXPECT_DOUBLE_EQ (s.bodyHz, 120.0);
    EXPECT_FALSE (s.autoGain);
}

TEST (ExciterProcessor, FloatParametersStepAndCentreAsTheirUnitSays)
{
    Processor processor;
    const struct
    {
        const char* id;
        float step, middle;
    } rows[] = { { ids::bodyHz, 1.0f, 200.0f },    { ids::airHz, 1.0f, 4000.0f },
                 { ids::low, 0.1f, 50.0f },        { ids::high, 0.1f, 50.0f },
                 { ids::excitement, 0.1f, 50.0f }, { ids::harmonics, 0.1f, 50.0f },
                 { ids::mix, 0.1f, 50.0f } };
    for (const auto& row : rows)
    {
        const auto& range = processor.parameterState().getParameter (row.id)->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.interval, row.step) << row.id;
        // The tolerance is a thousandth of the middle value: 0.2 Hz at 200 Hz, 4 Hz at 4000 Hz.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.middle, 1e-3f * row.middle) << row.id;
    }
}

// A block reads the parameters again only when one moved, so a move between blocks, and a move
// back to an earlier value, must still reach the engine, and so must the rate of a new prepare.
TEST (ExciterProcessor, ParametersMovedBetweenBlocksReachTheEngine)
{
    Processor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    // This block takes in the defaults, so the moves that follow have to be noticed as changes.
    processor.processBlock (buffer, midi);
    setPlain (processor, ids::mode, 4.0f);
    setPlain (processor, ids::airHz, 15000.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.currentEngine().settings().mode, 4);
    // 15000 Hz gets through unchanged because it lies below the limit at 48 kHz, where 0.35 of the
    // rate is 16800 and the cap of 16000 applies.
    EXPECT_DOUBLE_EQ (processor.currentEngine().settings().airHz, 15000.0);
    setPlain (processor, ids::mode, 0.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.currentEngine().settings().mode, 0);
    processor.prepareToPlay (32000.0, blockSize);
    processor.processBlock (buffer, midi);
    // No parameter moved since the last block, only the rate. The 15000 Hz still set is now above
    // 0.35 of 32000, so the engine must hold 11200.
    EXPECT_DOUBLE_EQ (processor.currentEngine().settings().airHz, 0.35 * 32000.0);
}

TEST (ExciterProcessor, TheHostsBypassGivesTheDelayedInputAndKeepsTheLatency)
{
    Processor processor;
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // The channels differ in position, size and sign, so swapped or mixed channels would show.
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 20, -0.25f);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (processor.getLatencySamples(), Engine::latencySamples);
    // With a latency of 32 the impulses come out at 42 and 52, inside this same block. A later
    // impulse or a shorter block could push them out of the part that is checked.
    for (int i = 0; i < blockSize; ++i)
    {
        EXPECT_EQ (buffer.getSample (0, i), i == 10 + Engine::latencySamples ? 0.5f : 0.0f) << i;
        EXPECT_EQ (buffer.getSample (1, i), i == 20 + Engine::latencySamples ? -0.25f : 0.0f) << i;
    }
}

TEST (ExciterProcessor, ARestoreMidStreamStartsTheNextBlockFromResetFilters)
{
    Processor fresh, used;
    setPlain (used, ids::mode, 2.0f);
    setPlain (used, ids::harmonics, 90.0f);
    // Taken before anything has run, so it holds the defaults, unlike the mode and harmonics set
    // on the used processor.
    const auto state = stateOf (fresh);
    for (auto* processor : { &fresh, &used })
        processor->prepareToPlay (rate, blockSize);
    auto noise = corvane::testing::noiseBuffer (2, 8 * blockSize, 5);
    corvane::testing::renderInBlocks (used, noise, blockSize);

    // There is no new prepareToPlay after this, so the restore alone must bring back the
    // parameters and drop the filter history left by the eight blocks. Any remainder, or a glide
    // from the old settings, would break the exact match with the fresh processor.
    used.setStateInformation (state.getData(), (int) state.getSize());
    auto a = corvane::testing::noiseBuffer (2, 4 * blockSize, 6);
    auto b = a;
    corvane::testing::renderInBlocks (used, a, blockSize);
    corvane::testing::renderInBlocks (fresh, b, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
}

TEST (ExciterProcessor, PeaksRiseWithTheOutputAndClearWhenTaken)
{
    Processor processor;
    // A mix of 0 leaves only the delayed input, so the peaks are known exactly. Being set before
    // prepareToPlay, it does not glide.
    setPlain (processor, ids::mix, 0.0f);
    processor.prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 1, -0.75f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    buffer.clear();
    processor.processBlock (buffer, midi); // a quieter block never lowers a peak
    EXPECT_EQ (processor.takeOutputPeak (0), 0.5f);
    // A peak is a magnitude, so the sample of -0.75 reads as 0.75.
    EXPECT_EQ (processor.takeOutputPeak (1), 0.75f);
    // The first take cleared the left peak, so a second one with no block in between gives 0.
    EXPECT_EQ (processor.takeOutputPeak (0), 0.0f);
}

TEST (ExciterProcessor, AirLimitFollowsTheRate)
{
    Processor processor;
    EXPECT_EQ (processor.airLimitHz(), 16000.0);
    // The limit is 0.35 of the rate, capped at 16000: 44100 gives 15435, 8000 gives 2800, and
    // 96000 would give 33600 but stops at the cap. Going from 8000 up to 96000 also shows that a
    // low limit does not stick.
    for (const auto& [given, limit] :
         { std::pair { 44100.0, 15435.0 }, std::pair { 8000.0, 2800.0 }, std::pair { 96000.0, 16000.0 } })
    {
        processor.prepareToPlay (given, blockSize);
        EXPECT_DOUBLE_EQ (processor.airLimitHz(), limit) << given;
    }
}

TEST (ExciterProcessor, BlocksAllocateAndLockNothingInAnyMode)
{
    Processor processor;
    processor.prepareToPlay (rate, blockSize);
    auto buffer = corvane::testing::noiseBuffer (2, blockSize, 9);
    juce::MidiBuffer midi;
    const auto state = stateOf (processor);
    for (int mode = 0; mode < modeCount; ++mode)
    {
        setPlain (processor, ids::mode, (float) mode);
        // This pass measures the first block after a restore, where the processor has filters to
        // reset as well as settings to read.
        if (mode == 2)
            processor.setStateInformation (state.getData(), (int) state.getSize());
        // Opened only after the parameter move and the restore, so the counts cover just the two
        // processing calls.
        const corvane::testing::CountingScope scope;
        processor.processBlock (buffer, midi);
        processor.processBlockBypassed (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0) << mode;
        EXPECT_EQ (scope.counts().locks, 0) << mode;
    }
}
} // namespace
} // namespace corvane::exciter
