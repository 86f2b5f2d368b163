/*
 * Drives the processor directly, without a bundle, and checks the path from stored parameters and
 * host tempo to the audio. The helpers write parameters in plain units and push a test tone
 * through in blocks, and the sweep's rate is then measured from the result. Further tests cover
 * the published peaks, both ways of bypassing, and the rule that processing a block neither
 * allocates nor takes a lock. Parameters are set before preparing where a test needs them in force
 * from the first sample.
 */
#include "effects/phaser/PhaserProcessor.h"
#include "effects/phaser/PhaserParameters.h"
#include "effects/phaser/tests/PhaserSweep.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace corvane::phaser
{
namespace
{
using corvane::testing::CountingScope;
using Values = std::map<juce::String, float>;
constexpr double sampleRate = 48000.0;

// Only the ids in the map are written; the others keep their values, so successive calls add up.
// An unknown id fails the test and ends this helper, though not the calling test.
void apply (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** A host's transport with or without a tempo. */
struct TestPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        // Without a value the position carries no tempo at all, which is how a host that reports
        // none looks to the processor.
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

/** The tone through the processor's left channel in blocks of 512, mono. */
std::vector<float> toneThrough (Processor& processor, double seconds)
{
    processor.prepareToPlay (sampleRate, 512);
    auto signal = sweep::tone (sampleRate, (int) (seconds * sampleRate));
    juce::MidiBuffer midi;
    for (size_t start = 0; start < signal.size(); start += 512)
    {
        float* channels[] = { signal.data() + start };
        // The buffer refers to the signal's own memory, so processing happens in place. For 2.2
        // seconds there are 105600 samples: 206 full blocks and a last one of 128.
        juce::AudioBuffer<float> block (channels, 1, (int) juce::jmin<size_t> (512, signal.size() - start));
        processor.processBlock (block, midi);
    }
    return signal;
}

// Percentages become fractions, so a depth of 40 arrives as 0.4 and a feedback of -60 as -0.6.
// Output stays in dB, and choices stay indices.
TEST (PhaserProcessor, ParametersBecomeTheEnginesRecord)
{
    Processor processor;
    apply (processor, { { ids::rate, 2.5f },
                        { ids::depth, 40.0f },
                        { ids::feedback, -60.0f },
                        { ids::centre, 3000.0f },
                        { ids::spread, 20.0f },
                        { ids::mix, 90.0f },
                        { ids::output, -6.0f },
                        { ids::tempo, 133.0f },
                        { ids::stages, 3.0f },
                        { ids::mode, 2.0f },
                        { ids::shape, 1.0f },
                        { ids::division, 4.0f },
                        { ids::sync, 1.0f } });
    const auto s = processor.readParameters();
    EXPECT_NEAR (s.rate, 2.5, 1e-6);
    EXPECT_NEAR (s.depth, 0.4, 1e-6);
    EXPECT_NEAR (s.feedback, -0.6, 1e-6);
    EXPECT_NEAR (s.centre, 3000.0, 1e-3);
    EXPECT_NEAR (s.spread, 0.2, 1e-6);
    EXPECT_NEAR (s.mix, 0.9, 1e-6);
    EXPECT_NEAR (s.output, -6.0, 1e-6);
    EXPECT_NEAR (s.tempo, 133.0, 1e-4);
    EXPECT_EQ (s.stages, 3); // the stored choice 3 is 12 stages
    EXPECT_EQ (s.mode, 2);
    EXPECT_EQ (s.shape, 1);
    EXPECT_EQ (s.division, 4);
    EXPECT_TRUE (s.sync);
}

TEST (PhaserProcessor, SyncFollowsTheHostTempoInRateOnly)
{
    // The three expected rates, 1.5, 3.33 and 4 Hz, lie much further apart than the 3 % tolerance,
    // so each case identifies the source the rate came from. Division is left at its default, a
    // quarter note, which makes one cycle per beat.
    struct Case
    {
        const char* what;
        bool sync;
        std::optional<double> hostBpm;
        double expected;
    };
    // The fallback tempo is 200 BPM and the free rate 4 Hz throughout.
    const Case cases[] = {
        { "host at 90 BPM", true, 90.0, 1.5 },
        { "no host tempo: the fallback", true, std::nullopt, 200.0 / 60.0 },
        { "sync off: the free rate", false, 90.0, 4.0 },
    };
    for (const auto& c : cases)
    {
        Processor processor;
        apply (processor,
               { { ids::sync, c.sync ? 1.0f : 0.0f }, { ids::tempo, 200.0f }, { ids::rate, 4.0f } });
        TestPlayHead head;
        head.bpm = c.hostBpm;
        processor.setPlayHead (&head);
        EXPECT_NEAR (sweep::rateOf (toneThrough (processor, 2.2), sampleRate), c.expected, c.expected * 0.03)
            << c.what;
        // The play head is declared after the processor and destroyed before it, so the processor
        // must let go of the pointer here.
        processor.setPlayHead (nullptr);
    }
}

TEST (PhaserProcessor, PeaksArePublishedAndAnEmptyBufferRepeatsThem)
{
    Processor processor;
    processor.prepareToPlay (sampleRate, 512);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // A negative sample on the right channel alone: the published peak has to be an absolute value
    // taken over both channels.
    buffer.setSample (1, 100, -0.75f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ ((float) processor.inputPeak(), 0.75f);
    const double out = processor.outputPeak();
    // At the default mix of 50 % the dry part of the spike is 0.375. The wet part is added to
    // that, so only a lower bound is checked.
    EXPECT_GT (out, 0.3);
    // A buffer with no channels has nothing to measure, and the meters must hold their last
    // readings instead of falling to 0.
    juce::AudioBuffer<float> none (0, 256);
    processor.processBlock (none, midi);
    EXPECT_FLOAT_EQ ((float) processor.inputPeak(), 0.75f);
    EXPECT_EQ (processor.outputPeak(), out);
}

TEST (PhaserProcessor, BypassParameterOrHostBypassPassTheAudio)
{
    for (const bool hostBypass : { false, true })
    {
        Processor processor;
        if (!hostBypass)
            apply (processor, { { ids::bypass, 1.0f } });
        processor.prepareToPlay (sampleRate, 512);
        auto input = sweep::tone (sampleRate, 512);
        // Even under bypass a NaN must come out as 0. It is put in before the channels are copied,
        // and the expected signal gets its 0 only after processing; all other samples must match
        // exactly.
        input[3] = std::numeric_limits<float>::quiet_NaN();
        auto left = input, right = input;
        float* channels[] = { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (channels, 2, 512);
        juce::MidiBuffer midi;
        hostBypass ? processor.processBlockBypassed (buffer, midi) : processor.processBlock (buffer, midi);
        input[3] = 0.0f;
        EXPECT_EQ (left, input) << hostBypass;
        EXPECT_EQ (right, input) << hostBypass;
        EXPECT_EQ (processor.getTailLengthSeconds(), 60.0);
    }
}

TEST (PhaserProcessor, BlocksAllocateNothingWhateverChanges)
{
    Processor processor;
    TestPlayHead head;
    head.bpm = 97.0;
    processor.setPlayHead (&head);
    processor.prepareToPlay (sampleRate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // The phases build on each other, since only the listed ids change: the fourth is bypassed
    // with sync still on, and the fifth has to switch bypass off explicitly.
    const std::vector<Values> phases {
        {},
        { { ids::stages, 3.0f }, { ids::mode, 2.0f }, { ids::shape, 3.0f } },
        { { ids::sync, 1.0f }, { ids::division, 0.0f }, { ids::mode, 3.0f }, { ids::feedback, -95.0f } },
        { { ids::bypass, 1.0f }, { ids::shape, 2.0f } },
        { { ids::bypass, 0.0f }, { ids::output, 6.0f }, { ids::mode, 1.0f }, { ids::stages, 0.0f } },
    };
    // The fixed seed gives the same noise on every run.
    juce::Random random (5);
    for (const auto& phase : phases)
    {
        apply (processor, phase);
        for (int block = 0; block < 6; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);
            // Counting starts only after the parameters are set and the buffer is filled, so the
            // counts belong to processBlock.
            const CountingScope counting;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (counting.counts().allocations, 0);
            EXPECT_EQ (counting.counts().locks, 0);
        }
    }
    processor.setPlayHead (nullptr);
}
} // namespace
} // namespace corvane::phaser
