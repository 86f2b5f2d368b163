/*
 * Drives the Processor directly, without a host, and checks its audio and what it publishes for
 * the displays. Most tests follow one path: prepare, apply plain parameter values, render noise in
 * blocks, then compare samples. Pairs of processors given the same input show that freezing shuts
 * the input out and that block size leaves the output unchanged. Further tests cover bad or empty
 * input, the caller's denormal mode, allocations and locks during processing, and a peak read from
 * a second thread while blocks are processed.
 */
#include "effects/reverb/ReverbProcessor.h"
#include "effects/reverb/ReverbParameters.h"
#include "testing/AllocationCounter.h"
#include "testing/OutputRecordings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <thread>

namespace corvane::reverb
{
namespace
{
using corvane::testing::CountingScope;
using Values = std::map<juce::String, float>;

// Takes plain values such as seconds or percent and converts them to the 0 to 1 form that
// setValueNotifyingHost expects. The map is walked in the order of its ids, not in the order
// written. A failed ASSERT leaves this helper only; the calling test goes on, marked as failed.
void apply (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

// The same seed gives the same samples, and all lie from -0.5 up to but not including 0.5. A test
// that plants a larger sample therefore knows where the peak is.
juce::AudioBuffer<float> noise (int channels, int length, int seed)
{
    juce::AudioBuffer<float> buffer (channels, length);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** Processes the buffer in place in blocks of blockSize. */
void render (Processor& processor, juce::AudioBuffer<float>& buffer, int blockSize, int from = 0)
{
    juce::MidiBuffer midi;
    for (int start = from; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 3000 samples in blocks of 256 make 11 full blocks and one
        // of 184.
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // This buffer owns no samples. It points into the caller's, starting at start, which is
        // how the result ends up in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
    }
}

// Returns whether the processor accepted the layout. Call it before prepareToPlay, so that the
// preparation is done for one channel.
bool setMono (Processor& processor)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    return processor.setBusesLayout (mono);
}

TEST (ReverbProcessor, DiffusionPercentMapsOntoTheCore)
{
    // Two straight pieces meet at 70 %: below it the result is percent / 70, above it 1 + 0.2 *
    // (percent - 70) / 30, so 85 gives 1.1. The value 70.0004 has to snap to 70 first; taken as it
    // is, it would give about 1.0000027 and miss the tolerance.
    const std::pair<float, double> cases[] = {
        { 0.0f, 0.0 }, { 35.0f, 0.5 }, { 70.0f, 1.0 }, { 70.0004f, 1.0 }, { 85.0f, 1.1 }, { 100.0f, 1.2 },
    };
    Processor processor;
    for (const auto& [percent, expected] : cases)
    {
        apply (processor, { { "diffusion", percent } });
        EXPECT_NEAR (processor.readCoreSettings().diffusion, expected, 1e-6) << percent;
    }
}

TEST (ReverbProcessor, TailFollowsPredelayAndDecayAndIsInfiniteWhileFrozen)
{
    Processor processor;
    EXPECT_NEAR (processor.getTailLengthSeconds(), 8.52, 1e-6);
    apply (processor, { { "decay", 5.0f }, { "predelay", 100.0f } });
    // 0.1 s of predelay + 4 * 5.0 s of decay + 0.5 s = 20.6 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 20.6, 1e-4);
    apply (processor, { { "freeze", 1.0f } });
    EXPECT_TRUE (std::isinf (processor.getTailLengthSeconds()));
}

TEST (ReverbProcessor, BypassPassesTheInputExactlyWhileTheDisplaysRun)
{
    for (const bool byHost : { false, true })
    {
        SCOPED_TRACE (byHost ? "host's bypass" : "bypass parameter");
        Processor processor;
        processor.prepareToPlay (48000.0, 512);
        apply (processor, { { "mix", 0.8f }, { "toneOn", 1.0f }, { "earlyOn", 1.0f }, { "modOn", 1.0f } });
        // Fills the reverb first, so there is a tail that could leak into the bypassed output.
        auto warmUp = noise (2, 4096, 1);
        render (processor, warmUp, 512);
        if (!byHost)
            apply (processor, { { "bypass", 1.0f } });
        // take() returns the peak and clears it. Without these calls the warm-up could still count
        // in the peaks checked below.
        processor.inputPeak.take();
        processor.outputPeakLeft.take();

        auto buffer = noise (2, 8192, 2);
        buffer.setSample (0, 100, 0.9f);
        const auto input = buffer;
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 512);
            if (byHost)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ", " << i;

        EXPECT_FLOAT_EQ (processor.inputPeak.take(), 0.9f);
        EXPECT_FLOAT_EQ (processor.outputPeakLeft.take(), 0.9f);
        // 4096 + 8192 = 12288 samples have passed by now, a whole number of 1024s, so the newest
        // one sits in slot 1023.
        EXPECT_EQ (processor.scopeLeft[1023].load(), input.getSample (0, 8191));
        EXPECT_EQ (processor.scopeRight[1023].load(), input.getSample (1, 8191));
        std::vector<float> bands (64);
        EXPECT_TRUE (
            processor.spectrum.computeMagnitudes (bands.data(), bands.size(), { 20.0, 20000.0 }, 0.1));
    }
}

TEST (ReverbProcessor, FreezeStopsTakingInputWithin20Milliseconds)
{
    constexpr int rate = 48000;
    Processor fed, starved;
    for (auto* processor : { &fed, &starved })
    {
        processor->prepareToPlay (rate, 480);
        apply (*processor, { { "mix", 1.0f }, { "decay", 1.5f } });
    }
    auto a = noise (2, 6 * rate, 3);
    // From here on only one of them hears anything.
    const int frozenAt = rate, heldFrom = frozenAt + rate / 50 + 1;
    auto b = a;
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::clear (b.getWritePointer (c, heldFrom), b.getNumSamples() - heldFrom);

    for (auto [processor, buffer] : { std::pair { &fed, &a }, std::pair { &starved, &b } })
    {
        // The first second ends on a block border, 100 blocks of 480, so freeze changes between
        // two blocks at the same sample for both processors.
        juce::AudioBuffer<float> before (buffer->getArrayOfWritePointers(), 2, 0, frozenAt);
        render (*processor, before, 480);
        apply (*processor, { { "freeze", 1.0f } });
        render (*processor, *buffer, 480, frozenAt);
    }
    // The smoothed mix rests a rounding step below 1, so the dry input is not quite silent.
    for (int c = 0; c < 2; ++c)
        for (int i = heldFrom; i < a.getNumSamples(); ++i)
            ASSERT_NEAR (a.getSample (c, i), b.getSample (c, i), 1e-7f) << c << ", " << i;

    // And the tail holds: no decay between the second and the fifth second.
    const auto rms = [&] (int from) { return b.getRMSLevel (0, from, rate); };
    // Rules out a silent tail, for which the ratio below would say nothing.
    ASSERT_GT (rms (2 * rate), 0.01f);
    EXPECT_NEAR (rms (5 * rate) / rms (2 * rate), 1.0f, 0.1f);
}

TEST (ReverbProcessor, MonoBusMirrorsChannelZero)
{
    Processor processor;
    ASSERT_TRUE (setMono (processor));
    processor.prepareToPlay (44100.0, 256);
    auto buffer = noise (1, 3000, 4);
    // The spike is negative and the noise stays within 0.5, so a peak above 0.5 is expected from
    // the spike's magnitude.
    buffer.setSample (0, 2000, -0.95f);
    render (processor, buffer, 256);
    EXPECT_GT (processor.outputPeakLeft.peek(), 0.5f);
    EXPECT_EQ (processor.outputPeakRight.peek(), processor.outputPeakLeft.peek());
    EXPECT_EQ (processor.scopeWriteIndex.load(), 3000 % Processor::scopeSize);
    for (int i = 0; i < Processor::scopeSize; ++i)
        ASSERT_EQ (processor.scopeRight[(std::size_t) i].load(), processor.scopeLeft[(std::size_t) i].load())
            << i;
    EXPECT_EQ (processor.scopeLeft[(std::size_t) (2999 % Processor::scopeSize)].load(),
               buffer.getSample (0, 2999));
}

TEST (ReverbProcessor, StereoIsTheOnlyOtherLayout)
{
    Processor processor;
    EXPECT_TRUE (setMono (processor));
    // One channel in and two out is refused, although mono is accepted when both sides have it.
    juce::AudioProcessor::BusesLayout mixed;
    mixed.inputBuses.add (juce::AudioChannelSet::mono());
    mixed.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (mixed));
    juce::AudioProcessor::BusesLayout surround;
    surround.inputBuses.add (juce::AudioChannelSet::create5point1());
    surround.outputBuses.add (juce::AudioChannelSet::create5point1());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (surround));
}

TEST (ReverbProcessor, PeakTakenWhileTheAudioThreadRaisesItIsShownOnce)
{
    // Every block holds one impulse of a height no other block has, in a scrambled order, so a
    // block often raises the peak to less than what is held. Blocks run until the editor's
    // thread has taken many peaks.
    constexpr int heights = 16777213; // a prime below 2^24: every height is a distinct float
    constexpr std::size_t wanted = 20000;
    Processor processor;
    processor.prepareToPlay (48000.0, 32);
    // Under bypass the output equals the input, so each block's own height reaches the peak
    // unaltered and can be recognised.
    apply (processor, { { "bypass", 1.0f } });
    std::atomic<bool> reading { false }, done { false };
    std::atomic<std::size_t> takes { 0 };
    std::vector<float> taken;
    // Reserved up front and never filled beyond wanted, so the reading loop does not stop to
    // reallocate.
    taken.reserve (wanted);
    std::thread editor (
        [&]
        {
            reading.store (true);
            while (!done.load())
                if (const float peak = processor.outputPeakLeft.take(); peak > 0.0f && taken.size() < wanted)
                {
                    taken.push_back (peak);
                    takes.store (taken.size());
                }
        });
    // Waits until the reader is running; otherwise many blocks could pass before the first take.
    while (!reading.load())
        std::this_thread::yield();

    juce::AudioBuffer<float> block (2, 32);
    juce::MidiBuffer midi;
    for (long long k = 0; k < heights && takes.load() < wanted; ++k)
    {
        block.clear();
        // Since heights is prime and larger than 7919, k * 7919 % heights takes a different value
        // for each k below heights. The + 1 keeps the height above 0, which the reader ignores. k
        // is a long long because the product goes past 32 bits.
        block.setSample (0, 7, (float) (k * 7919 % heights + 1) / (float) heights);
        processor.processBlock (block, midi);
    }
    done.store (true);
    // The vector belongs to the editor thread until this join. Before it, only the atomic count
    // may be read from here.
    editor.join();

    // Without enough takes the uniqueness check would pass while proving nothing.
    ASSERT_GT (taken.size(), 100u);
    EXPECT_EQ (std::set<float> (taken.begin(), taken.end()).size(), taken.size()) << "a peak was shown twice";
}

TEST (ReverbProcessor, OutputDoesNotDependOnBlockSize)
{
    const Values everything { { "toneOn", 1.0f },   { "earlyOn", 1.0f }, { "modOn", 1.0f },
                              { "duck", 40.0f },    { "output", -3.0f }, { "modMode", 1.0f },
                              { "earlyRoom", 2.0f } };
    for (const double rate : { 22050.0, 48000.0, 192000.0 })
        for (const int blockSize : { 1, 37, 512, 8192 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            Processor whole, pieces;
            for (auto* processor : { &whole, &pieces })
            {
                processor->prepareToPlay (rate, 512); // blocks longer than prepared work too
                // Applied after preparing, so any smoothing towards these values runs inside the
                // compared samples and has to advance alike for every block size.
                apply (*processor, everything);
            }
            auto a = noise (2, 10000, 6);
            auto b = a;
            render (whole, a, 10000);
            render (pieces, b, blockSize);
            // Equality is exact, so work done once per block, such as moving a ramp or a
            // modulator, would show up here as a difference.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < a.getNumSamples(); ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << ", " << i;
        }
}

TEST (ReverbProcessor, NonFiniteInputDoesNotPoisonTheTail)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    apply (processor, { { "toneOn", 1.0f }, { "earlyOn", 1.0f }, { "modOn", 1.0f }, { "duck", 50.0f } });
    auto buffer = noise (2, 4096, 7);
    // The three bad samples fall in the second block, whose range is 256 to 511. In a feedback
    // path a single NaN would keep coming round, so everything after it is checked to the end.
    buffer.setSample (0, 300, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 301, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 302, -std::numeric_limits<float>::infinity());
    render (processor, buffer, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << c << ", " << i;
    // The peak must leave the bad samples out too: infinity is not below 1, and a NaN fails every
    // comparison.
    EXPECT_LT (processor.inputPeak.peek(), 1.0f);
}

/** Whether the calling thread's arithmetic currently flushes denormals to zero. */
bool flushesDenormals()
{
    // About 1.4e-42, far below the smallest normal float of about 1.2e-38. volatile makes the
    // multiplication use a value read at run time, under the thread's current mode.
    volatile float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    return tiny * 1.0f == 0.0f;
}

TEST (ReverbProcessor, DenormalsAreFlushedForTheBlockAndTheCallersModeKept)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    const float tiny = std::numeric_limits<float>::denorm_min() * 1000.0f;
    const bool before = flushesDenormals();
    // The test needs a caller that does not flush; otherwise a mode left switched on after the
    // block could not be told from the one before.
    ASSERT_FALSE (before);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), tiny, 64);
    render (processor, buffer, 64);
    EXPECT_EQ (buffer.getSample (0, 10), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 63), 0.0f);
    // Flushing must end with the block, since the mode belongs to the thread and would alter the
    // caller's own arithmetic.
    EXPECT_EQ (flushesDenormals(), before);
}

TEST (ReverbProcessor, ProcessingBeforePrepareLeavesTheInputAndEmptyBlocksAreFine)
{
    Processor processor;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    auto buffer = noise (2, 512, 8);
    const auto input = buffer;
    render (processor, buffer, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    // An empty block publishes nothing.
    processor.prepareToPlay (48000.0, 512);
    processor.inputPeak.take();
    processor.processBlock (empty, midi);
    // These 512 samples are the ones rendered before preparing: they reached the scope,
    // prepareToPlay kept the index, and the empty block did not move it.
    EXPECT_EQ (processor.scopeWriteIndex.load(), 512);
    EXPECT_EQ (processor.inputPeak.peek(), 0.0f);
}

TEST (ReverbProcessor, RandomParameterMovesGiveFiniteOutputAndAllocateNothing)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& parameters = processor.getParameters();
    juce::Random random (11);
    auto buffer = noise (2, 512, 9);
    juce::MidiBuffer midi;
    // One block runs before counting begins, so work done on the first call alone is not counted.
    processor.processBlock (buffer, midi);

    long allocations = 0, locks = 0;
    for (int block = 0; block < 400; ++block)
    {
        // About a quarter of the parameters jump before each block, to anywhere in their range.
        // The list is the processor's whole set, so bypass and freeze are among them.
        for (auto* parameter : parameters)
            if (random.nextInt (4) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());
        // Processing is in place, so the buffer holds the last output and needs fresh input for
        // every block.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
        {
            // The inner braces limit the count to the process call; the parameter moves and the
            // noise above stay outside it.
            CountingScope scope;
            // True for blocks 49, 99 and so on up to 399, so 8 of the 400 blocks take the host's
            // bypass path between normal ones.
            if (block % 50 == 49)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            allocations += scope.counts().allocations;
            locks += scope.counts().locks;
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << block;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

// What the tail gave before its line reads moved to the shared one: the defaults, and deep modulation
// with the early reflections at their largest.
TEST (ReverbProcessor, OutputStaysWithTheRecordings)
{
    // Modulation and early reflections are off by default, so the second case switches them on
    // along with its values: depth and size at 100, the top of their ranges, and the level at 6 dB
    // against a default of -4.
    corvane::testing::expectCasesMatchRecordings<Processor> (__FILE__, "reverb-",
                                                             { { "defaults", {} },
                                                               { "modulated-early",
                                                                 { { ids::modOn, 1.0f },
                                                                   { ids::modDepth, 100.0f },
                                                                   { ids::earlyOn, 1.0f },
                                                                   { ids::earlyLevel, 6.0f },
                                                                   { ids::earlySize, 100.0f } } } },
                                                             24000, 1e-6f);
}
} // namespace
} // namespace corvane::reverb
