/*
 * Runs the processor in blocks and checks what it adds around the engine: unit conversion, mono
 * output, meters, block peaks, analysers, bypass and freedom from allocation. The helper fixes
 * channels, rate and block size before the processor is prepared, and a renderer then works
 * through a buffer in place, so a case that still needs its input copies it first. Meters and
 * analysers gather samples across blocks, which is why the buffer lengths are chosen to fill or
 * just miss their windows.
 */
#include "effects/shimmer/ShimmerProcessor.h"
#include "effects/shimmer/ShimmerParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::shimmer
{
namespace
{
using testing::noiseBuffer;
using testing::setPlain;
constexpr double rate = 48000.0;

// The layout has to be set before prepareToPlay(), which sizes the processor for it. Inputs and
// outputs get the same number of channels.
std::unique_ptr<Processor> prepared (int channels, int block, double sampleRate = rate)
{
    auto processor = std::make_unique<Processor>();
    processor->setPlayConfigDetails (channels, channels, sampleRate, block);
    processor->prepareToPlay (sampleRate, block);
    return processor;
}

TEST (ShimmerProcessor, TheParametersReachTheEngineInItsUnits)
{
    Processor processor;
    setPlain (processor, ids::feedback, 85.0f);
    setPlain (processor, ids::mix, 25.0f);
    setPlain (processor, ids::algorithm, 3.0f);
    setPlain (processor, ids::modulation, 0.0f);
    setPlain (processor, ids::lowCut, 300.0f);
    const auto s = processor.makeSettings();
    // Percentages become fractions, 85 to 0.85, while a choice arrives as its index and a
    // frequency stays in Hz. The cut gets a wider tolerance because its skewed range loses some
    // float precision.
    EXPECT_NEAR (s.feedback, 0.85, 1e-6);
    EXPECT_NEAR (s.mix, 0.25, 1e-6);
    EXPECT_EQ (s.algorithm, 3);
    EXPECT_FALSE (s.modulation);
    EXPECT_NEAR (s.lowCut, 300.0, 1e-3);
    EXPECT_EQ (processor.getTailLengthSeconds(), 60.0);
}

TEST (ShimmerProcessor, OnlyTheAlgorithmCarriesVersionHintTwo)
{
    Processor processor;
    ASSERT_EQ (processor.getParameters().size(), 14);
    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        ASSERT_NE (withId, nullptr);
        // JUCE orders Audio Unit parameters by this hint first, so a changed hint would move a
        // parameter for hosts that find it by position.
        EXPECT_EQ (withId->getVersionHint(), withId->paramID == ids::algorithm ? 2 : 1) << withId->paramID;
    }
}

TEST (ShimmerProcessor, AMonoBufferGetsTheAverageOfBothOutputs)
{
    constexpr int block = 256;
    auto stereo = prepared (2, block);
    auto mono = prepared (1, block);
    auto input = noiseBuffer (1, 8 * block, 5);
    juce::AudioBuffer<float> both (2, input.getNumSamples());
    // Both sides get the mono signal, copied before the mono processor renders over it, so the two
    // processors hear the same thing.
    both.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    both.copyFrom (1, 0, input, 0, 0, input.getNumSamples());
    testing::renderInBlocks (*stereo, both, block);
    testing::renderInBlocks (*mono, input, block);
    double difference = 0.0;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float average = (both.getSample (0, i) + both.getSample (1, i)) * 0.5f;
        // Equality without tolerance: the mono path has to form its average from the same two
        // floats.
        ASSERT_EQ (input.getSample (0, i), average) << i;
        difference += std::abs (both.getSample (0, i) - both.getSample (1, i));
    }
    EXPECT_GT (difference, 0.0); // the sides differ, so the average is a real mix
}

TEST (ShimmerProcessor, ABlockLongerThanPreparedIsProcessedWholeAndFeedsTheAnalysersOnlyThePreparedLength)
{
    constexpr int preparedBlock = 64, longBlock = 256;
    auto longer = prepared (2, preparedBlock);
    auto reference = prepared (2, preparedBlock);
    auto signal = noiseBuffer (2, 16 * longBlock, 9);
    auto expected = signal;
    // The same 4096 samples go through one processor in 16 blocks of 256, four times the prepared
    // length, and through the other in 64 blocks of 64. Equal output shows that no sample past the
    // prepared length is dropped.
    testing::renderInBlocks (*longer, signal, longBlock);
    testing::renderInBlocks (*reference, expected, preparedBlock);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (c, i), expected.getSample (c, i)) << c << " " << i;

    // 16 blocks of 256 would fill the 4096-sample window; 16 x 64 do not.
    std::vector<float> bands (32);
    for (auto& analyser : longer->analysers)
        EXPECT_FALSE (analyser.computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 }, 0.0));
    // Here 64 blocks of 64 add up to exactly the 4096 samples a window needs.
    for (auto& analyser : reference->analysers)
        EXPECT_TRUE (analyser.computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 }, 0.0));
}

TEST (ShimmerProcessor, AMeterEntryEveryTwentyMilliseconds)
{
    struct Case
    {
        double rate;
        int window;
    };
    for (const auto& c : { Case { 48000.0, 960 }, Case { 44100.0, 882 } })
    {
        SCOPED_TRACE (c.rate);
        auto processor = prepared (2, 100, c.rate);
        EXPECT_EQ (processor->meterWindow(), c.window);
        // One sample short of three windows, so two entries are complete and the single sample
        // rendered next finishes the third. Blocks of 100 do not divide 960 or 882, so entries
        // also have to end inside a block.
        auto signal = noiseBuffer (2, 3 * c.window - 1, 2);
        testing::renderInBlocks (*processor, signal, 100);
        EXPECT_EQ (processor->meterCount.load(), 2u);
        auto one = noiseBuffer (2, 1, 4);
        testing::renderInBlocks (*processor, one, 1);
        EXPECT_EQ (processor->meterCount.load(), 3u);
        for (int entry = 0; entry < 3; ++entry)
        {
            // Noise of +-0.5 has an RMS of about 0.29.
            EXPECT_NEAR (processor->meters[(size_t) entry].input.load(), 0.289f, 0.02f) << entry;
        }
        EXPECT_GT (processor->meters[2].wet.load(), 0.0f);
        // The slot after the third entry is still untouched.
        EXPECT_EQ (processor->meters[3].input.load(), 0.0f);
    }
}

TEST (ShimmerProcessor, TheMeterHistoryRunsOldestFirstWithZerosUntilTheRingIsFull)
{
    // A steady level per window, so each entry's input RMS tells which window it was.
    constexpr double slow = 8000.0;
    // A window is 160 samples at this rate, and each buffer below fills exactly one, so no entry
    // mixes two levels.
    auto processor = prepared (2, 160, slow);
    const int window = processor->meterWindow();
    const auto level = [] (int written) { return 0.001f * (float) (written + 1); };
    const auto fill = [&] (int from, int to)
    {
        for (int k = from; k < to; ++k)
        {
            juce::AudioBuffer<float> buffer (2, window);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level (k), window);
            testing::renderInBlocks (*processor, buffer, window);
        }
    };
    fill (0, 3);
    auto rows = processor->copyMeterHistory();
    ASSERT_EQ (rows.size(), (size_t) Processor::meterRingSize);
    // The three entries take the last rows, 497 to 499, and the rows before them read zero.
    EXPECT_EQ (rows[496], (Processor::MeterRow {}));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR (rows[(size_t) (497 + k)][0], level (k), 1e-6f) << k;

    fill (3, 502);
    rows = processor->copyMeterHistory();
    // After 502 windows the ring of 500 has lost the two oldest, 0 and 1, so the history runs from
    // window 2 to window 501.
    EXPECT_NEAR (rows.front()[0], level (2), 1e-6f);
    EXPECT_NEAR (rows.back()[0], level (501), 1e-6f);
    for (size_t i = 1; i < rows.size(); ++i)
        ASSERT_GT (rows[i][0], rows[i - 1][0]) << i;
}

TEST (ShimmerProcessor, BypassPassesTheInputWhileMetersPeaksAndAnalysersKeepUpdating)
{
    constexpr int block = 512;
    // Bypass can come from the plug-in's own parameter or from the host's separate bypass call;
    // both have to behave alike.
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        auto processor = prepared (2, block);
        setPlain (*processor, ids::mix, 100.0f);
        setPlain (*processor, ids::output, -12.0f);
        if (!hostBypass)
            setPlain (*processor, ids::bypass, 1.0f);
        // Nine blocks are 4608 samples: four full meter windows of 960, and more than the 4096 the
        // analysers need.
        const auto input = noiseBuffer (2, 9 * block, 11);
        auto signal = input;
        testing::renderInBlocks (*processor, signal, block, hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (c, i), input.getSample (c, i)) << c << " " << i;
        EXPECT_EQ (processor->meterCount.load(), 4u);
        EXPECT_GT (processor->meters[3].wet.load(), 0.0f);
        EXPECT_GT (processor->meters[3].shimmer.load(), 0.0f);
        // The peak covers the last block alone, which starts at 8 * 512, and under bypass the
        // output there is the input.
        EXPECT_NEAR (processor->peakLeft.load(), input.getMagnitude (0, 8 * block, block), 1e-6f);
        std::vector<float> bands (32);
        EXPECT_TRUE (
            processor->analysers[1].computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 }, 0.0));
    }
}

TEST (ShimmerProcessor, TheBlockPeaksAreTheLargestOutputMagnitudes)
{
    // Dry only, so the output is the input and a spike decides each peak: the left's on the block's
    // last sample, past any group of four, the right's inside one.
    const std::pair<int, int> layouts[] { { 2, 203 }, { 1, 203 }, { 2, 64 } };
    // 203 is 50 groups of four and three samples over, so a spike on the last sample falls into
    // the remainder; 64 leaves no remainder.
    for (const auto& [channels, block] : layouts)
    {
        SCOPED_TRACE (::testing::Message() << channels << " channels, blocks of " << block);
        auto processor = std::make_unique<Processor>();
        setPlain (*processor, ids::mix, 0.0f); // before prepare, so no glide from the default mix
        processor->setPlayConfigDetails (channels, channels, rate, block);
        processor->prepareToPlay (rate, block);
        auto signal = noiseBuffer (channels, 3 * block, 9);
        // The negative spike shows that the peak is taken from magnitudes. Both spikes lie in the
        // third block and exceed the noise; with one channel they share it, and both peaks must
        // then read 0.9.
        signal.setSample (0, 3 * block - 1, -0.9f);
        signal.setSample (channels - 1, 2 * block + 5, 0.7f);
        testing::renderInBlocks (*processor, signal, block, false);
        const float left = signal.getMagnitude (0, 2 * block, block),
                    right = signal.getMagnitude (channels - 1, 2 * block, block);
        EXPECT_EQ (processor->peakLeft.load(), left);
        EXPECT_EQ (processor->peakRight.load(), right);
        // Makes sure that a spike and not the noise decided the peak.
        EXPECT_GE (std::max (left, right), 0.7f);
    }
}

TEST (ShimmerProcessor, ProcessingAllocatesNothingInAnyAlgorithm)
{
    constexpr int block = 256;
    // One processor serves the whole loop, so the blocks that switch from one algorithm to the
    // next are counted too.
    auto processor = prepared (2, block);
    for (int algorithm = 0; algorithm <= 4; ++algorithm)
    {
        setPlain (*processor, ids::algorithm, (float) algorithm);
        setPlain (*processor, ids::modulation, algorithm % 2 == 0 ? 1.0f : 0.0f);
        auto signal = noiseBuffer (2, 4 * block, algorithm);
        // Opened after the parameters are set and the buffer is built, so that their allocations
        // stay out of the count.
        testing::CountingScope scope;
        testing::renderInBlocks (*processor, signal, block, algorithm == 4);
        EXPECT_EQ (scope.counts().allocations, 0) << algorithm;
    }
}

// What the shifted tail gave before the shifter heads' read moved to the shared one: the defaults and
// a fifth up in a long feedback.
TEST (ShimmerProcessor, OutputStaysWithTheRecordings)
{
    // The first case changes no parameter. The second raises the tail by 7 semitones, a factor of
    // about 1.498, on each pass and feeds 0.8 of it back, so a small deviation in the shifter is
    // carried through many passes.
    testing::expectCasesMatchRecordings<Processor> (
        __FILE__, "shimmer-",
        { { "defaults", {} }, { "fifth", { { ids::interval, 7.0f }, { ids::feedback, 80.0f } } } }, 24000,
        1e-6f);
}
} // namespace
} // namespace corvane::shimmer
