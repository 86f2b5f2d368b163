/*
 * Drives the processor directly, without a host, and compares its output with the input, with a
 * second processor or with recordings. Parameter values go in through one helper in plain units,
 * and the tests look at the settings read back, the rendered samples and the scope. Most tests set
 * values before preparing, since they check a steady state; one moves them between renders to
 * check that each change reaches the engine. The comparisons are exact except where a value has
 * been converted or a filter has to settle.
 */
#include "effects/width/WidthProcessor.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace corvane::width
{
namespace
{
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;

// Takes plain units and converts them, because the parameter itself is set in 0 to 1: balance 0 in
// a linear range of -100 to 100 becomes 0.5. The map hands the values over in id order, not in the
// order written. A missing id ends this helper at once, leaving the remaining values unset, but
// the calling test runs on.
void apply (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// Compares exactly, with no tolerance. The length comes from the first buffer, so the second must
// be at least as long; empty buffers count as equal.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}

// Far from neutral in width, mode, low end and level, so any processing that leaks into a
// pass-through shows up.
const Values& wide()
{
    static const Values values {
        { "width", 180.0f }, { "mode", 2.0f }, { "lowEnd", 0.0f }, { "output", -6.0f }
    };
    return values;
}

TEST (WidthProcessor, BypassPassesBitExactWhileTheScopeKeepsUpdating)
{
    for (bool hostBypass : { false, true })
    {
        Processor processor;
        apply (processor, wide());
        // One round bypasses through the host's call, the other through the parameter; both must
        // give the same result.
        if (!hostBypass)
            apply (processor, { { "bypass", 1.0f } });
        processor.prepareToPlay (sampleRate, 512);
        const auto input = testing::noiseBuffer (2, 4096, 8);
        auto output = input;
        testing::renderInBlocks (processor, output, 512, hostBypass);
        EXPECT_TRUE (sameSamples (input, output, 0) && sameSamples (input, output, 1)) << hostBypass;
        const auto shown = processor.scope.snapshot();
        EXPECT_EQ (shown.count, 512) << hostBypass;
        // The newest scope point is the last input sample, 4095, so the scope follows the signal
        // up to the end of the final block.
        EXPECT_EQ (shown.x.back(), input.getSample (0, 4095)) << hostBypass; // the input, as it passed
    }
    Processor processor;
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterState().getParameter ("bypass"));
}

TEST (WidthProcessor, AMonoBusPassesUnchangedAndDrivesTheScope)
{
    Processor processor;
    apply (processor, wide());
    processor.prepareToPlay (sampleRate, 2048);
    const auto input = testing::noiseBuffer (1, 2048, 12);
    auto output = input;
    juce::MidiBuffer midi;
    processor.processBlock (output, midi);
    EXPECT_TRUE (sameSamples (input, output, 0));
    // The scope counts points after decimation, in whole divisions: a decimation of 4 would give
    // 512 points from the 2048 samples.
    EXPECT_EQ (processor.scope.written.load(), 2048u / (unsigned) processor.scope.decimation());
    // A single channel can only agree with itself, hence a correlation of exactly 1.
    EXPECT_EQ (processor.scope.correlation.load(), 1.0f);
}

TEST (WidthProcessor, NearlyNeutralValuesAreReadAsNeutral)
{
    Processor processor;
    apply (processor, { { "width", 99.996f }, { "balance", 0.004f }, { "output", 0.0004f } });
    processor.prepareToPlay (sampleRate, 512);
    const auto s = processor.readSettings();
    // Width is read as a factor, so 99.996 % must give exactly 1.0 and not 0.99996. The render
    // below needs that exactness to return the input bit for bit.
    EXPECT_EQ (s.width, 1.0);
    EXPECT_EQ (s.balance, 0.0);
    EXPECT_EQ (s.outputDb, 0.0);
    const auto input = testing::noiseBuffer (2, 2048, 4);
    auto output = input;
    testing::renderInBlocks (processor, output, 512);
    EXPECT_TRUE (sameSamples (input, output, 0) && sameSamples (input, output, 1));

    // Just past the limits. For balance the edge lies between 0.004 and 0.006, for output between
    // 0.0004 and 0.0006 dB.
    apply (processor, { { "width", 99.99f }, { "balance", 0.006f }, { "output", 0.0006f } });
    const auto moved = processor.readSettings();
    EXPECT_NE (moved.width, 1.0);
    EXPECT_NE (moved.balance, 0.0);
    EXPECT_NE (moved.outputDb, 0.0);
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

TEST (WidthProcessor, ASettingMovedBetweenBlocksActsAndMovingItBackUndoesIt)
{
    // Blocks whose settings did not move skip the reading: every move must still reach the engine.
    // Mode and bass focus change nothing at neutral, so they are moved under a width.
    const Values neutral {};
    const Values widened { { "width", 150.0f }, { "lowEnd", 1.0f } };
    // The base is held by reference, so the two value sets must outlive the table.
    struct Move
    {
        const char* id;
        float value;
        const Values& base;
    };
    const Move moves[] = {
        { "width", 0.0f, neutral },       { "balance", -100.0f, neutral }, { "output", -24.0f, neutral },
        { "lowEnd", 0.0f, neutral },      { "monoCheck", 1.0f, neutral },  { "mode", 2.0f, widened },
        { "bassFocus", 400.0f, widened },
    };
    // Half a second at 48 kHz, giving smoothing and filters time to settle within a render.
    const auto settle = testing::noiseBuffer (2, 24000, 5);
    for (const auto& move : moves)
    {
        // Both processors get the same base and the same audio throughout; only one is moved, so
        // any difference comes from the move.
        Processor moved, kept;
        for (auto* p : { &moved, &kept })
        {
            apply (*p, move.base);
            p->prepareToPlay (sampleRate, 512);
        }
        // Renders fresh copies of the same noise, but both processors keep their state from one
        // call to the next.
        const auto renderBoth = [&]
        {
            auto a = settle, b = settle;
            testing::renderInBlocks (moved, a, 512);
            testing::renderInBlocks (kept, b, 512);
            return largestDifference (a, b);
        };
        EXPECT_EQ (renderBoth(), 0.0f) << move.id;
        auto* parameter = moved.parameterState().getParameter (move.id);
        // This is already the normalised value, so it goes back below without conversion.
        const float before = parameter->getValue();
        apply (moved, { { move.id, move.value } });
        EXPECT_GT (renderBoth(), 0.01f) << move.id;
        parameter->setValueNotifyingHost (before);
        // The result is dropped: this render still holds the transition back. The next one is
        // compared, with a small tolerance for what remains in the filters.
        renderBoth();
        EXPECT_LT (renderBoth(), 1.0e-6f) << move.id;
    }
}

TEST (WidthProcessor, ChoicesAreReadAsTheirIndex)
{
    Processor processor;
    apply (processor,
           { { "mode", 1.0f }, { "lowEnd", 1.0f }, { "monoCheck", 1.0f }, { "bassFocus", 333.0f } });
    const auto s = processor.readSettings();
    EXPECT_EQ (s.mode, midSide);
    EXPECT_EQ (s.lowEnd, reduce);
    EXPECT_TRUE (s.monoCheck);
    // The frequency has been through a normalised float and back, so it is compared with a
    // tolerance, unlike the choices.
    EXPECT_NEAR (s.bassFocus, 333.0, 0.001);
    const auto fresh = Processor().readSettings();
    EXPECT_EQ (fresh.mode, stereo);
    EXPECT_EQ (fresh.lowEnd, keep);
    EXPECT_NEAR (fresh.bassFocus, 120.0, 0.001);
}

TEST (WidthProcessor, OnlyTheFirstTwoChannelsAreProcessedAndMidiIsCleared)
{
    Processor processor;
    apply (processor, { { "width", 0.0f } });
    processor.prepareToPlay (sampleRate, 512);
    const auto input = testing::noiseBuffer (4, 512, 21);
    auto output = input;
    juce::MidiBuffer midi;
    // Gives the buffer an event to lose; an empty one would pass the check below whatever the
    // processor did.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor.processBlock (output, midi);
    EXPECT_TRUE (sameSamples (input, output, 2));
    EXPECT_TRUE (sameSamples (input, output, 3));
    EXPECT_FALSE (sameSamples (input, output, 0));
    // At width 0 only the mid is left, so both sides must be identical.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
    EXPECT_TRUE (midi.isEmpty());
}

TEST (WidthProcessor, ProcessesBeforePrepareAndBlocksOfAnyLength)
{
    Processor processor;
    apply (processor, wide());
    juce::MidiBuffer midi;
    // There is no prepareToPlay before these blocks. Length 0 has no samples to check and only has
    // to return; 3000 follows much shorter blocks without warning.
    for (const int length : { 0, 1, 7, 3000 })
    {
        auto buffer = testing::noiseBuffer (2, length, 30 + length);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << length << " at " << i;
    }
    // The rate the engine has when nobody has prepared it.
    EXPECT_EQ (processor.engineRate(), 48000.0);
}

TEST (WidthProcessor, ProcessingAllocatesNothing)
{
    Processor processor;
    apply (processor, wide());
    processor.prepareToPlay (sampleRate, 1300);
    auto stereo = testing::noiseBuffer (2, 1300, 2);
    auto mono = testing::noiseBuffer (1, 1300, 3);
    juce::MidiBuffer midi;
    // Counting starts here, after the buffers are made and the processor is prepared, so only the
    // stereo, mono and bypassed processing calls are measured.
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

// Recorded before the crossover and the all-pass sections moved into the shared library.
TEST (WidthProcessor, OutputAndSavedStatesStayWithTheRecordings)
{
    // Each case sets its values on top of the defaults, and the empty one runs on them alone.
    // Together the three cover every low-end choice: Keep, Mono and Reduce.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (
        __FILE__, "width-",
        { { "defaults", {} },
          { "mono-low", { { "width", 150.0f }, { "bassFocus", 250.0f }, { "lowEnd", 0.0f } } },
          { "natural-reduce", { { "width", 180.0f }, { "mode", 2.0f }, { "lowEnd", 1.0f } } } });
}
} // namespace
} // namespace corvane::width
