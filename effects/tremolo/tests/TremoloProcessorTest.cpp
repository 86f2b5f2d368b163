/*
 * Drives the tremolo processor the way a host would: parameters and a fake transport are set,
 * blocks go through processBlock, and the output samples and the values read with shown() are
 * checked. Most tests build a Prepared, which applies the parameters, attaches the play head and
 * only then calls prepareToPlay. After that they change the transport between blocks and feed a
 * constant 1, so the output can be read directly as the gain. The tests cover tempo and position
 * lock, pattern choice, bypass, odd block sizes, non-finite input and heap use.
 */
#include "effects/tremolo/TremoloProcessor.h"
#include "effects/tremolo/TremoloParameters.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace corvane::tremolo
{
namespace
{
using corvane::testing::CountingScope;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;

void apply (Processor& processor, const Values& values)
{
    // The map iterates in order of id, not in the order a test lists the values, so a test must
    // not rely on one parameter being set before another.
    for (const auto& [id, value] : values)
    {
        // An unknown id ends apply here and fails the test, but the caller carries on with the
        // remaining values unset.
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The host side of a JUCE parameter takes 0 to 1, so the tests' plain values (depth 100,
        // rate 0.05) are converted first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** A host's transport as a test sets it. */
struct TestPlayHead : juce::AudioPlayHead
{
    // By default the host reports 120 bpm and no position; ppq stays empty until a test sets it.
    std::optional<double> bpm = 120.0, ppq;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        // An empty optional leaves the field out of the answer, which the processor can tell apart
        // from a tempo or position of 0.
        if (bpm)
            info.setBpm (*bpm);
        if (ppq)
            info.setPpqPosition (*ppq);
        return info;
    }
};

/** Processes `count` samples of a steady 1 in blocks of blockSize; returns the last block. */
juce::AudioBuffer<float> steady (Processor& processor, int count, int blockSize = 512, int channels = 2)
{
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < count; done += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 333 run as 333, 333, 333 and 1.
        // The returned buffer then has that last length, so callers index it by getNumSamples or
        // by a length they know.
        const int length = juce::jmin (blockSize, count - done);
        // Resizes without reallocating. The contents need not survive, because processing is in
        // place and every block is filled with 1 again.
        block.setSize (channels, length, false, false, true);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, length);
        processor.processBlock (block, midi);
    }
    return block;
}

// The processor gets the address of head, so writing to p.head between blocks changes the
// transport the next block sees.
struct Prepared
{
    Processor processor;
    TestPlayHead head;

    explicit Prepared (const Values& values = {})
    {
        apply (processor, values);
        processor.setPlayHead (&head);
        processor.prepareToPlay (sampleRate, 512);
    }
};

TEST (TremoloProcessor, LocksToAPlayingHostAtTheBlockStart)
{
    Prepared p ({ { ids::sync, 1.0f }, { ids::division, 1.0f } });
    p.head.playing = true;
    p.head.ppq = 0.5;
    steady (p.processor, 1, 1);
    // Beat 0.5 must land on step 1. A processor that ignored the position would still show step 0
    // after one sample.
    EXPECT_EQ (p.processor.shown (Processor::currentStep), 1.0);
    // At 120 bpm half a beat lasts 0.25 s, or four a second, so a phase of 0 at the block start
    // stands at 4 / 48000 after one sample.
    EXPECT_NEAR (p.processor.shown (Processor::phaseLeft), 4.0 / sampleRate, 1e-10);
}

/** Samples until the published step first leaves step 0. */
int samplesOfTheFirstStep (Processor& processor)
{
    // One-sample blocks publish the step after each sample. With a 6000-sample step, call 6001 is
    // the first to show another step, so 6000 is returned. The result is -1 if step 0 never ends
    // within the limit, which is far above the longest case of 24000.
    for (int i = 1; i < 200000; ++i)
    {
        steady (processor, 1, 1);
        if (processor.shown (Processor::currentStep) != 0.0)
            return i - 1;
    }
    return -1;
}

TEST (TremoloProcessor, StepsFollowTheHostTempoWhenSyncedAndTheFallbackOtherwise)
{
    struct Case
    {
        const char* what;
        float sync;
        std::optional<double> bpm;
        bool playing;
        int samples; // of one "1/16" step
    };
    // A 1/16 step is a quarter of a beat, so it lasts 48000 * 60 / bpm / 4 = 720000 / bpm samples:
    // 8000 at 90, 24000 at 30, 4800 at 150 and 6000 at the fallback of 120.
    const Case cases[] = {
        { "stopped host with a tempo", 1.0f, 90.0, false, 8000 },
        { "host below the range runs at 30", 1.0f, 20.0, false, 24000 },
        { "playing host without a position", 1.0f, 150.0, true, 4800 },
        { "no host tempo", 1.0f, std::nullopt, false, 6000 },
        { "sync off ignores the host", 0.0f, 90.0, true, 6000 },
    };
    for (const auto& c : cases)
    {
        Prepared p ({ { ids::sync, c.sync }, { ids::division, 0.0f } });
        p.head.bpm = c.bpm;
        p.head.playing = c.playing;
        EXPECT_NEAR (samplesOfTheFirstStep (p.processor), c.samples, 1) << c.what;
        // The host's tempo is used but never written into the tempo parameter, which keeps its
        // 120.
        EXPECT_NEAR (p.processor.parameterState().getRawParameterValue (ids::tempo)->load(), 120.0f, 1e-3f)
            << c.what;
    }
}

TEST (TremoloProcessor, ANonFiniteBeatPositionIsNoPositionAndTheNextLocksAgain)
{
    Prepared p ({ { ids::sync, 1.0f }, { ids::division, 1.0f }, { ids::depth, 100.0f } });
    p.head.playing = true;
    for (const double bad :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        p.head.ppq = bad;
        // Four blocks run and only the last is inspected, so a NaN that got into the processor's
        // state would still show.
        const auto block = steady (p.processor, 2048);
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
        EXPECT_TRUE (std::isfinite (p.processor.shown (Processor::gainLeft)));
        EXPECT_TRUE (std::isfinite (p.processor.shown (Processor::phaseLeft)));
    }
    // The same processor, not prepared again, must give the same step and phase as a fresh one
    // locked at beat 0.5.
    p.head.ppq = 0.5;
    steady (p.processor, 1, 1);
    EXPECT_EQ (p.processor.shown (Processor::currentStep), 1.0);
    EXPECT_NEAR (p.processor.shown (Processor::phaseLeft), 4.0 / sampleRate, 1e-10);
}

TEST (TremoloProcessor, TheChosenPatternIsTheOneHeard)
{
    Values values { { ids::depth, 100.0f },
                    { ids::shape, 2.0f },
                    { ids::rate, 0.05f },
                    { ids::smooth, 0.0f },
                    { ids::mode, 0.0f } };
    for (int k = 0; k < stepCount; ++k)
        values[stepId (2, k)] = 0.0f;
    // Only pattern 2 had its steps zeroed, so it must silence the input while pattern 0 passes it
    // at 1. A processor that ignored the choice would give the same output twice and fail one of
    // the two.
    for (const auto& [pattern, expected] : { std::pair { 0.0f, 1.0f }, std::pair { 2.0f, 0.0f } })
    {
        values[ids::pattern] = pattern;
        Prepared p (values);
        const auto block = steady (p.processor, 4096);
        EXPECT_NEAR (block.getSample (0, block.getNumSamples() - 1), expected, 1e-5) << pattern;
        EXPECT_NEAR (block.getSample (1, block.getNumSamples() - 1), expected, 1e-5) << pattern;
    }
}

TEST (TremoloProcessor, BypassFromEitherEntryPassesTheAudioAndTheDisplayMovesOn)
{
    for (const bool byParameter : { false, true })
    {
        Prepared p ({ { ids::depth, 100.0f }, { ids::bypass, byParameter ? 1.0f : 0.0f } });
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        for (int i = 0; i < 480; ++i)
            block.setSample (0, i, 0.5f), block.setSample (1, i, -0.5f);
        // A NaN must leave as 0 even when bypassed, and must not disturb the right peak, which
        // stays at the 0.5 of the other samples.
        block.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
        if (byParameter)
            p.processor.processBlock (block, midi);
        else
            p.processor.processBlockBypassed (block, midi);
        EXPECT_EQ (block.getSample (0, 479), 0.5f) << byParameter;
        EXPECT_EQ (block.getSample (1, 7), 0.0f) << byParameter;
        // The phase keeps running in bypass: 480 samples at four cycles a second make 0.04.
        EXPECT_NEAR (p.processor.shown (Processor::phaseLeft), 480.0 * 4.0 / sampleRate, 1e-7) << byParameter;
        EXPECT_EQ (p.processor.shown (Processor::peakRight), 0.5) << byParameter;
        EXPECT_TRUE (midi.isEmpty()) << byParameter;
    }
    Processor processor;
    EXPECT_EQ (processor.getBypassParameter(), processor.parameterState().getParameter (ids::bypass));
}

TEST (TremoloProcessor, AOneChannelBufferProcessesChannelZero)
{
    Prepared p ({ { ids::depth, 100.0f }, { ids::phase, 180.0f }, { ids::smooth, 0.0f } });
    const auto block = steady (p.processor, 512, 512, 1);
    EXPECT_LT (block.getSample (0, 511), 0.05f);
}

TEST (TremoloProcessor, BlocksBeforePrepareAndOfAnySizeWork)
{
    Processor processor;
    steady (processor, 1000, 333);
    processor.prepareToPlay (22050.0, 64);
    // Prepared for 64 samples, the processor must still take 8192 and 10000 in a single call.
    for (const int size : { 0, 1, 7, 8192, 10000 })
        steady (processor, juce::jmax (size, 1), juce::jmax (size, 1));
    processor.prepareToPlay (192000.0, 4096);
    const auto block = steady (processor, 4096);
    EXPECT_TRUE (std::isfinite (block.getSample (0, 0)));
}

TEST (TremoloProcessor, ParametersMovedEveryBlockAtRandomAndBadInputGiveFiniteOutput)
{
    Prepared p;
    p.head.playing = true;
    // The fixed seed repeats the same run each time, so the block number in a failure message can
    // be reproduced.
    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto& parameters = p.processor.getParameters();
    for (int block = 0; block < 400; ++block)
    {
        for (int i = 0; i < 6; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
        // 256 samples at 120 bpm are about 0.011 beats, so steps of 0.3 make the position jump at
        // every block, besides the NaN on every seventh.
        p.head.ppq = block % 7 == 0 ? std::numeric_limits<double>::quiet_NaN() : block * 0.3;
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 256; ++s)
                buffer.setSample (c, s, random.nextFloat() * 2.0f - 1.0f);
        // Every fifth block carries one bad sample: infinity in channel 0 on multiples of 10, NaN
        // in channel 1 on the others, such as 5 and 15.
        if (block % 5 == 0)
            buffer.setSample (block % 2, 17,
                              block % 10 == 0 ? std::numeric_limits<float>::infinity()
                                              : std::numeric_limits<float>::quiet_NaN());
        p.processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 256; ++s)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, s))) << "block " << block;
        for (int shown = 0; shown < Processor::shownCount; ++shown)
            ASSERT_TRUE (std::isfinite (p.processor.shown ((Processor::Shown) shown))) << "block " << block;
    }
}

TEST (TremoloProcessor, ProcessingAllocatesNothing)
{
    Prepared p;
    p.head.playing = true;
    p.head.ppq = 0.0;
    // The sets build on each other, since one processor takes them in turn and keeps whatever a
    // set does not name. That is why the last one switches bypass off and run on again.
    const std::vector<Values> phases {
        {},
        { { ids::depth, 100.0f }, { ids::bias, 60.0f }, { ids::shape, 4.0f }, { ids::swing, 50.0f } },
        { { ids::sync, 1.0f }, { ids::mode, 2.0f }, { ids::pattern, 2.0f }, { "p3s05", 1.0f } },
        { { ids::bypass, 1.0f }, { ids::run, 0.0f } },
        { { ids::bypass, 0.0f }, { ids::run, 1.0f }, { ids::output, -9.0f } },
    };
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (const auto& phase : phases)
    {
        // Parameters are set outside the counted scope, because only processBlock has to be free
        // of allocations.
        apply (p.processor, phase);
        for (int block = 0; block < 8; ++block)
        {
            // Needs ppq to hold a value, hence the 0.0 above. A block lasts about 0.021 beats, so
            // 0.1 is a jump and the position handling is counted too.
            p.head.ppq = *p.head.ppq + 0.1;
            buffer.clear();
            CountingScope scope;
            p.processor.processBlock (buffer, midi);
            EXPECT_EQ (scope.counts().allocations, 0);
        }
    }
}
} // namespace
} // namespace corvane::tremolo
