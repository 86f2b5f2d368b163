/*
 * Tests the processor around the engine: both ways of bypassing, the meters, and the chart history
 * that a second thread reads. Blocks go in through process, and the results are read from atomics,
 * as a display would read them. Published points are numbered from 1, and each history record
 * carries its number as a stamp. A reader accepts a record only if the stamp matches both before
 * and after it has read the values. Most figures follow from a point lasting 10 ms, which is 480
 * samples at 48 kHz and 80 at 8 kHz.
 */
#include "effects/dynamics/transient/TransientProcessor.h"

#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace corvane::transient
{
namespace
{
// Takes the value in the parameter's own units and converts it to the 0 to 1 range that the host
// call expects.
void set (Processor& processor, const char* id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void process (Processor& processor, juce::AudioBuffer<float>& buffer, bool hostBypass = false)
{
    juce::MidiBuffer midi;
    if (hostBypass)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
}

TEST (TransientProcessor, EitherBypassPassesTheAudioWhileMetersAndChartKeepComing)
{
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        Processor processor;
        set (processor, "attack", 18.0f);
        set (processor, "output", -6.0f);
        // Exactly one bypass is active per round: the parameter in the first, the host's separate
        // callback in the second.
        set (processor, "bypass", hostBypass ? 0.0f : 1.0f);
        processor.prepareToPlay (48000.0, 4800);
        auto buffer = corvane::testing::noiseBuffer (2, 4800, 3);
        buffer.applyGain (0, 2400, 4800, 0.01f); // a loud first half then a quiet one
        const auto dry = buffer;
        process (processor, buffer, hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (buffer.getSample (c, i), dry.getSample (c, i)) << c << " " << i;
        const auto& m = processor.meters();
        // Bypassed audio is unchanged, so the dry buffer supplies the expected peak for the output
        // meter as well as for the input meter.
        EXPECT_EQ (m.inputPeakLeft.load(), dry.getMagnitude (0, 0, 4800));
        EXPECT_EQ (m.outputPeakRight.load(), dry.getMagnitude (1, 0, 4800));
        // The meter reports the change that is heard, which is none under bypass, although the
        // engine's own smoothed gain keeps moving.
        EXPECT_EQ (m.gainChangeDb.load(), 0.0f);
        // 4800 samples at 480 a point make 10. The first is record 1 here, whereas the engine's
        // own index starts at 0.
        EXPECT_EQ (processor.publishedPoints(), 10u);
        EXPECT_GT (processor.historyRecord (1).attackAmount.load(), 0.5f);
        EXPECT_NE (processor.engine().smoothedGainDb(), 0.0) << "the detector kept running";
    }
}

TEST (TransientProcessor, ShapingReportsTheGainChange)
{
    Processor processor;
    set (processor, "attack", 12.0f);
    // 240 samples are half a point, so these meters have to come from the block and cannot wait
    // for the chart.
    processor.prepareToPlay (48000.0, 240);
    auto buffer = corvane::testing::noiseBuffer (2, 240, 4);
    process (processor, buffer);
    EXPECT_GT (processor.meters().gainChangeDb.load(), 3.0f);
    EXPECT_GT (processor.meters().outputPeakLeft.load(), processor.meters().inputPeakLeft.load());
}

TEST (TransientProcessor, EmptyAndMonoBlocks)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    // Leaves non-zero meters behind, so the zeros after the empty block must have been written by
    // it. It also completes one point and leaves 32 samples towards the next.
    auto loud = corvane::testing::noiseBuffer (2, 512, 5);
    process (processor, loud);
    const auto before = processor.publishedPoints();

    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);
    const auto& m = processor.meters();
    for (const auto* meter : { &m.inputPeakLeft, &m.inputPeakRight, &m.outputPeakLeft, &m.outputPeakRight })
        EXPECT_EQ (meter->load(), 0.0f);
    EXPECT_EQ (processor.publishedPoints(), before);

    // A buffer narrower than the stereo layout: the engine must not reach for a second channel.
    auto mono = corvane::testing::noiseBuffer (1, 960, 6);
    const float peak = mono.getMagnitude (0, 0, 960);
    process (processor, mono);
    EXPECT_EQ (m.inputPeakLeft.load(), peak);
    // With a single channel, its peak is shown on both sides.
    EXPECT_EQ (m.inputPeakRight.load(), peak);
    EXPECT_EQ (m.outputPeakLeft.load(), m.outputPeakRight.load());
    EXPECT_GT (m.outputPeakLeft.load(), 0.0f);
    EXPECT_EQ (processor.publishedPoints(), before + 2);

    juce::AudioBuffer<float> cleared (2, 512);
    cleared.clear();
    process (processor, cleared);
    EXPECT_EQ (m.inputPeakLeft.load(), 0.0f);
}

TEST (TransientProcessor, ALongBlockHandsOverItsNewestPointsAndPrepareEmptiesTheChart)
{
    Processor processor;
    processor.prepareToPlay (8000.0, 40000); // 80 samples a point
    constexpr int points = 500;
    juce::AudioBuffer<float> buffer (2, points * 80);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, (float) (i / 80 + 1) / 1024.0f);
    // Each run of 80 samples holds one constant, so point n has the peak n / 1024, which a float
    // stores exactly. Point 500, for example, reads 500 / 1024.
    process (processor, buffer);

    ASSERT_EQ (processor.publishedPoints(), (std::uint64_t) points);
    // Checks the newest 400 points, 101 to 500. All 500 arrive in a single block, so the hand-over
    // must keep the latest ones and still count every one.
    for (std::uint64_t n = points - 399; n <= points; ++n)
    {
        const auto& record = processor.historyRecord (n);
        ASSERT_EQ (record.stamp.load(), n);
        EXPECT_EQ (record.inputPeak.load(), (float) n / 1024.0f) << n;
    }

    process (processor, buffer);
    processor.prepareToPlay (8000.0, 40000);
    EXPECT_EQ (processor.publishedPoints(), 0u);
    // A stamp of 0 marks a record without a point, as numbering starts at 1. One left over from
    // before would let a reader accept old data once the count reached that number again.
    for (std::uint64_t n = 1; n <= Processor::historySize; ++n)
        EXPECT_EQ (processor.historyRecord (n).stamp.load(), 0u);
    juce::AudioBuffer<float> onePoint (2, 80);
    onePoint.clear();
    process (processor, onePoint);
    EXPECT_EQ (processor.publishedPoints(), 1u);
    EXPECT_EQ (processor.historyRecord (1).stamp.load(), 1u);
}

/** Point n's input peak, distinct for any two points less than 4096 apart. */
float pointValue (std::uint64_t n)
{
    // The values run from 0.25 to just under 0.75 in steps of 1 / 8192, all exact in a float, so
    // the reader can compare without a tolerance.
    return 0.25f + (float) (n % 4096) / 8192.0f;
}

TEST (TransientProcessor, AReaderNeverAcceptsARecordOfAnotherPoint)
{
    Processor processor;
    set (processor, "bypass", 1.0f); // the output peak is the input peak, a second witness
    processor.prepareToPlay (8000.0, 2048);

    std::atomic<bool> done { false };
    // The reader only counts, and the expectations run on the main thread after the join.
    std::atomic<int> accepted { 0 }, wrong { 0 };
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                const auto newest = processor.publishedPoints();
                // Covers the newest 400 points, or all of them while there are fewer. Before the
                // first point the loop does not run at all.
                for (std::uint64_t n = newest > 400 ? newest - 399 : 1; n <= newest; ++n)
                {
                    const auto& record = processor.historyRecord (n);
                    if (record.stamp.load() != n)
                        continue;
                    const float in = record.inputPeak.load(), out = record.outputPeak.load();
                    const float attack = record.attackAmount.load(), sustain = record.sustainAmount.load();
                    // The second look at the stamp rejects a record that was rewritten while its
                    // values were being read. Without it, fields of two different points could be
                    // counted as one.
                    if (record.stamp.load() != n)
                        continue;
                    accepted.fetch_add (1);
                    // Point numbers start at 1 but the signal counts from 0, so record n holds the
                    // value for n - 1.
                    if (in != pointValue (n - 1) || out != in || attack < 0.0f || sustain > 1.0f)
                        wrong.fetch_add (1);
                }
            }
        });

    std::mt19937 random (7);
    std::uniform_int_distribution<int> length (1, 2048);
    juce::AudioBuffer<float> buffer (2, 2048);
    std::uint64_t sample = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (2);
    // Runs until the reader has accepted 20000 records and 40000 points have been played. The
    // deadline ends a run that makes no progress, which then fails on the accepted count instead
    // of hanging.
    while ((accepted.load() < 20000 || sample < 80u * 40000u) && std::chrono::steady_clock::now() < deadline)
    {
        const int n = length (random);
        buffer.setSize (2, n, false, false, true);
        // The sample count carries on across blocks of random length, so points often begin in one
        // block and end in another. The right side is negated, which leaves the absolute peak the
        // same.
        for (int i = 0; i < n; ++i, ++sample)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, pointValue (sample / 80) * (c == 0 ? 1.0f : -1.0f));
        process (processor, buffer);
    }
    // Must come before the join, because the reader loops until it sees this flag.
    done.store (true);
    reader.join();
    EXPECT_GE (accepted.load(), 20000);
    EXPECT_EQ (wrong.load(), 0);
}
} // namespace
} // namespace corvane::transient
