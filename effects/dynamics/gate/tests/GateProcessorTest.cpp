/*
 * Drives the gate's Processor directly, block by block, and checks its history, latency, key
 * routing, listening, bypass, meters and real-time behaviour. A typical test sets the buses and
 * parameters, prepares, processes noise and then compares samples or reads the published meters.
 * That order matters, because the block's channel count follows the bus layout and several tests
 * expect the settings to hold from the first sample after preparing. Listening is asked for
 * through listenRequest, where 1 plays the key on the monitor and 2 plays it in place of the main
 * output.
 */
#include "effects/dynamics/gate/GateProcessor.h"

#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace corvane::gate
{
namespace
{
using Values = std::map<juce::String, float>;

// Takes values in the parameters' own units and normalises them, as setValueNotifyingHost expects
// 0 to 1. A map holds an id once and iterates in sorted order, so settings are not applied in the
// order written. Parameters not named keep their value.
void apply (Processor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** The buses enabled: the "Sidechain" input and the "Sidechain Monitor" output with those
    channels (0 disabled). */
void setLayout (Processor& processor, int sidechainChannels, int monitorChannels)
{
    auto layout = processor.getBusesLayout();
    const auto set = [] (int channels)
    {
        return channels == 0   ? juce::AudioChannelSet::disabled()
               : channels == 1 ? juce::AudioChannelSet::mono()
                               : juce::AudioChannelSet::stereo();
    };
    layout.inputBuses.getReference (1) = set (sidechainChannels);
    layout.outputBuses.getReference (1) = set (monitorChannels);
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

// The buffer has a channel for each input or output, whichever side has more, since processBlock
// works in place. Side channels get noise too, so a test that needs a silent sidechain clears them
// itself. A level of 0 gives a silent block of the right shape.
juce::AudioBuffer<float> blockFor (Processor& processor, int samples, float level, int seed = 1)
{
    const int channels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    auto buffer = corvane::testing::noiseBuffer (channels, samples, seed);
    buffer.applyGain (2.0f * level);
    return buffer;
}

void process (Processor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Level in, level out: no key filter, instant gate, no hold. */
const Values plainGate {
    { "keyFilterEnabled", 0.0f }, { "attack", 0.0f }, { "release", 0.0f }, { "hold", 0.0f }
};

TEST (GateProcessor, HistoryTakesSixtyPointsASecond)
{
    struct Case
    {
        double rate, used;
        int perPoint;
    };
    // A point is the used rate divided by 60, rounded down: 1000 / 60 gives 16. A rate of 30 falls
    // back to 48000, and 1.0e7 is held to 768000, which gives 12800.
    for (const auto c :
         { Case { 48000.0, 48000.0, 800 }, Case { 44100.0, 44100.0, 735 }, Case { 1000.0, 1000.0, 16 },
           Case { 30.0, 48000.0, 800 }, Case { 1.0e7, 768000.0, 12800 } })
    {
        Processor processor;
        // The history is already set for 48 kHz before the first prepare.
        EXPECT_EQ (processor.history().samplesPerPoint(), 800);
        processor.prepareToPlay (c.rate, 64);
        EXPECT_EQ (processor.sampleRate(), c.used) << c.rate;
        EXPECT_EQ (processor.history().samplesPerPoint(), c.perPoint) << c.rate;
    }
}

TEST (GateProcessor, HistoryCodesAreTenthsOfADecibelAboveMinus100)
{
    struct Case
    {
        float level;
        std::uint64_t code;
    };
    // The code is (dB + 100) * 10, rounded. 0.5 is -6.02 dB, so 939.8 becomes 940. 1.0e-7f is -140
    // dB and stops at 0; 100 is +40 dB, which would be 1400, but stops at 1240, that is +24 dB.
    for (const auto c : { Case { 0.0f, 0 }, Case { 1.0e-7f, 0 }, Case { 1.0f, 1000 }, Case { 0.5f, 940 },
                          Case { 0.001f, 400 }, Case { 100.0f, 1240 } })
        EXPECT_EQ (GateHistory::code (c.level), c.code) << c.level;
    // Gives -6.0 and not -6.02, as a code resolves only tenths of a decibel.
    EXPECT_FLOAT_EQ (GateHistory::decode (940), -6.0f);
}

/** At 1 kHz a point is 16 samples; point k carries -0.1 k dB in and (bypassed) out. */
void feedPoints (Processor& processor, int first, int last)
{
    for (int k = first; k <= last; ++k)
    {
        // One block is exactly one point, so this needs a processor prepared at 1000 Hz with no
        // partial point pending.
        auto buffer = blockFor (processor, 16, 0.0f);
        const float level = std::pow (10.0f, -0.1f * (float) k / 20.0f);
        // A single raised sample in a silent block is enough, as a point takes the peak of its
        // samples. For k = 5 it is -0.5 dB, about 0.944.
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, 3, level);
        process (processor, buffer);
    }
}

TEST (GateProcessor, HistoryRunsStraddlingPointsGiveWhatSingleSamplesGive)
{
    GateHistory single, runs;
    single.reset (1000.0); // 16 samples a point
    runs.reset (1000.0);
    std::array<float, 100> input {}, output {};
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        input[i] = (float) ((i * 37) % 23) / 23.0f;
        output[i] = (float) ((i * 11) % 19) / 38.0f;
        single.add (input[i], output[i]);
    }
    // Runs of 7 do not line up with points of 16: the third covers samples 14 to 20 and has to be
    // split at 16. The last run has only 2 samples. The 100 samples make 6 whole points with 4
    // left over.
    for (std::size_t start = 0; start < input.size(); start += 7)
        runs.addRun (input.data() + start, output.data() + start,
                     (int) std::min<std::size_t> (7, 100 - start));
    GateHistory::Snapshot expected, got;
    single.snapshot (expected);
    runs.snapshot (got);
    EXPECT_EQ (runs.writeCount(), 6u);
    EXPECT_EQ (got, expected);
    // The four samples after the last point are still held: twelve more complete it.
    const std::array<float, 12> quiet {};
    for (const float q : quiet)
        single.add (q, q);
    // The added samples are zero, so whatever the seventh point shows comes from the four samples
    // held since the first pass.
    runs.addRun (quiet.data(), quiet.data(), 12);
    single.snapshot (expected);
    runs.snapshot (got);
    EXPECT_EQ (runs.writeCount(), 7u);
    EXPECT_EQ (got, expected);
}

TEST (GateProcessor, SnapshotIsTheNewestPointsRightAligned)
{
    Processor processor;
    // With bypass on the output level equals the input level, so both halves of a point can be
    // checked against the same number.
    apply (processor, { { "bypass", 1.0f } });
    processor.prepareToPlay (1000.0, 16);
    GateHistory::Snapshot points;

    feedPoints (processor, 1, 5);
    processor.historySnapshot (points);
    // The snapshot has 300 places. After five points the first 295 still read the floor, and the
    // newest point sits at index 299.
    for (int i = 0; i < 295; ++i)
        ASSERT_EQ (points[(size_t) i], std::make_pair (-100.0f, -100.0f)) << i;
    for (int k = 1; k <= 5; ++k)
    {
        EXPECT_NEAR (points[(size_t) (294 + k)].first, -0.1f * (float) k, 1e-4f) << k;
        EXPECT_NEAR (points[(size_t) (294 + k)].second, -0.1f * (float) k, 1e-4f) << k;
    }

    // Point 301 is one more than fits, so point 2 at -0.2 dB becomes the oldest.
    feedPoints (processor, 6, 301);
    processor.historySnapshot (points);
    EXPECT_EQ (processor.history().writeCount(), 301u);
    EXPECT_NEAR (points.front().first, -0.2f, 1e-4f) << "point 1 has left the ring";
    EXPECT_NEAR (points.back().first, -30.1f, 1e-4f);

    processor.prepareToPlay (1000.0, 16);
    processor.historySnapshot (points);
    EXPECT_EQ (points.back(), std::make_pair (-100.0f, -100.0f)) << "prepare clears the history";
}

TEST (GateProcessor, RestoredLookaheadIsReportedAtOnce)
{
    Processor source;
    apply (source, { { "lookaheadEnabled", 1.0f }, { "lookahead", 20.0f } });
    juce::MemoryBlock state;
    source.getStateInformation (state);

    Processor restored;
    restored.prepareToPlay (48000.0, 512);
    ASSERT_EQ (restored.getLatencySamples(), 0);
    // Restored after preparing, with no block or timer run in between, so the new latency has to
    // come from this call itself: 20 ms at 48 kHz is 960 samples.
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.getLatencySamples(), 960);

    restored.setStateInformation ("damaged", 7);
    EXPECT_EQ (restored.getLatencySamples(), 960) << "a refused state re-derives the same latency";
}

TEST (GateProcessor, ExternalKeyWithoutTheSidechainBusListensToTheMainInput)
{
    struct Case
    {
        int sidechainChannels;
        bool opens;
    };
    // With no sidechain bus the external key falls back to the main input and its noise opens the
    // gate. With the bus enabled, silence on it keeps the gate shut although the main input is
    // just as loud.
    for (const auto c : { Case { 0, true }, Case { 2, false } })
    {
        Processor processor;
        setLayout (processor, c.sidechainChannels, 0);
        apply (processor, plainGate);
        apply (processor, { { "sidechainSource", 1.0f } });
        processor.prepareToPlay (48000.0, 256);
        auto buffer = blockFor (processor, 256, 0.5f);
        // The sidechain's channels follow the two main ones in the buffer, so they are 2 and 3.
        if (c.sidechainChannels > 0)
            for (int channel = 2; channel < 4; ++channel)
                buffer.clear (channel, 0, 256);
        process (processor, buffer);
        EXPECT_EQ (processor.meters().gateOpen.load(), c.opens) << c.sidechainChannels;
        EXPECT_EQ (processor.meters().keyPeak.load() > 0.1f, c.opens) << c.sidechainChannels;
        EXPECT_EQ (processor.keyLevel.load(), processor.meters().keyPeak.load());
    }
}

TEST (GateProcessor, ListenInPlaceOfTheMainOutputCarriesTheUndelayedKey)
{
    Processor processor;
    apply (processor, plainGate);
    // A threshold of 0 dB lies above this noise, so the gate stays shut and a signal at the output
    // can only be the key.
    apply (processor, { { "lookaheadEnabled", 1.0f }, { "lookahead", 5.0f }, { "threshold", 0.0f } });
    processor.prepareToPlay (48000.0, 512);
    ASSERT_EQ (processor.getLatencySamples(), 240);
    processor.listenRequest = 2;
    auto buffer = blockFor (processor, 512, 0.25f);
    const auto input = buffer;
    process (processor, buffer);

    EXPECT_EQ ((processor.routingStatus.load() >> plugin::Base::listenModeShift) & 3, 2);
    // Samples match at the same index although the reported latency is 240, so the key skips the
    // lookahead delay. The match is exact because plainGate turns the key filter off.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i)) << channel << " " << i;
    EXPECT_EQ (processor.meters().outputPeak.load(), processor.meters().inputPeak.load());
    // The default range of 60 dB leaves a gain of 0.001 when shut, well below this limit.
    EXPECT_LT (processor.meters().gateGain.load(), 0.01f) << "the gate itself stays shut";
}

TEST (GateProcessor, ListenOnTheMonitorLeavesTheMainOutputAlone)
{
    for (const int monitorChannels : { 2, 1 })
    {
        SCOPED_TRACE (monitorChannels);
        Processor listening, plain;
        // Both processors get the same settings and the same noise and differ only in the listen
        // request, so the plain one serves as the reference for the main output.
        for (auto* processor : { &listening, &plain })
        {
            setLayout (*processor, 0, monitorChannels);
            apply (*processor, { { "keyFilterEnabled", 0.0f } });
            processor->prepareToPlay (48000.0, 256);
        }
        listening.listenRequest = 1;
        auto heard = blockFor (listening, 256, 0.25f, 7);
        const auto input = heard;
        auto unheard = heard;
        process (listening, heard);
        process (plain, unheard);

        for (int i = 0; i < 256; ++i)
        {
            const float left = input.getSample (0, i), right = input.getSample (1, i);
            ASSERT_EQ (heard.getSample (0, i), unheard.getSample (0, i)) << i;
            // A mono monitor carries the mean of both key channels: 0.2 and -0.1 are heard as
            // 0.05.
            if (monitorChannels == 1)
                ASSERT_FLOAT_EQ (heard.getSample (2, i), 0.5f * (left + right)) << i;
            else
            {
                ASSERT_EQ (heard.getSample (2, i), left) << i;
                ASSERT_EQ (heard.getSample (3, i), right) << i;
            }
            // The block went in with noise on the monitor channels too, so zero here means they
            // were overwritten, not merely left alone.
            ASSERT_EQ (unheard.getSample (2, i), 0.0f) << "no listening writes silence to the monitor";
        }
    }
}

TEST (GateProcessor, BypassKeepsTheDelayAtGainOneAndEndsListening)
{
    Processor processor;
    apply (
        processor,
        { { "lookaheadEnabled", 1.0f }, { "lookahead", 5.0f }, { "threshold", 0.0f }, { "bypass", 1.0f } });
    processor.prepareToPlay (48000.0, 1024);
    processor.listenRequest = 2;
    auto buffer = blockFor (processor, 1024, 0.25f);
    const auto input = buffer;
    process (processor, buffer);

    EXPECT_EQ (processor.listenRequest.load(), 0);
    // The first 240 samples hold only what the delay contained before the block, so the comparison
    // starts after them.
    for (int i = 240; i < 1024; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i - 240)) << i;
    EXPECT_EQ (processor.meters().gateGain.load(), 1.0f);

    auto hostBypassed = blockFor (processor, 64, 0.25f);
    // The bypass parameter is switched off first, so that only the call to processBlockBypassed
    // can account for the gain of 1 and the cleared request.
    apply (processor, { { "bypass", 0.0f } });
    processor.listenRequest = 2;
    juce::MidiBuffer midi;
    processor.processBlockBypassed (hostBypassed, midi);
    EXPECT_EQ (processor.listenRequest.load(), 0) << "the host's bypass ends listening too";
    EXPECT_EQ (processor.meters().gateGain.load(), 1.0f);
}

TEST (GateProcessor, EmptyBlockPublishesZeroPeaksAndKeepsTheGate)
{
    Processor processor;
    apply (processor, plainGate);
    processor.prepareToPlay (48000.0, 64);
    auto loud = blockFor (processor, 64, 0.5f);
    process (processor, loud);
    ASSERT_TRUE (processor.meters().gateOpen.load());
    ASSERT_GT (processor.meters().inputPeak.load(), 0.0f);

    // A block without samples has no level, so the peaks fall to zero, while the gate's state and
    // gain carry on from the loud block.
    juce::AudioBuffer<float> empty (2, 0);
    process (processor, empty);
    const auto& meters = processor.meters();
    for (const auto* peak : { &meters.inputPeak, &meters.outputPeak, &meters.inputPeakLeft,
                              &meters.outputPeakRight, &meters.keyPeak })
        EXPECT_EQ (peak->load(), 0.0f);
    EXPECT_TRUE (meters.gateOpen.load());
    EXPECT_EQ (meters.gateGain.load(), 1.0f);
}

TEST (GateProcessor, BlocksAllocateNothingInAnyMode)
{
    Processor processor;
    setLayout (processor, 2, 2);
    processor.prepareToPlay (48000.0, 512);
    // The sets add up on one processor: the lookahead enabled by the first stays on in the other
    // two, and the third moves it from 5 to 12.
    const Values modes[] = {
        { { "detector", 0.0f }, { "lookaheadEnabled", 1.0f }, { "lookahead", 5.0f } },
        { { "mode", 1.0f }, { "channel", 1.0f }, { "sidechainSource", 1.0f } },
        { { "bypass", 1.0f }, { "channel", 2.0f }, { "lookahead", 12.0f } },
    };
    int request = 0;
    for (const auto& values : modes)
    {
        apply (processor, values);
        for (int block = 0; block < 4; ++block)
        {
            // The request runs on across the sets, giving 0, 1, 2, 0, then 1, 2, 0, 1, then 2, 0,
            // 1, 2, so each set meets all three listen requests. The fourth block of a set has a
            // single sample.
            processor.listenRequest = request++ % 3;
            auto buffer = blockFor (processor, block == 3 ? 1 : 512, 0.3f, block);
            // Opened only after the buffer exists, as creating that allocates and would be
            // counted.
            corvane::testing::CountingScope scope;
            process (processor, buffer);
            EXPECT_EQ (scope.counts().allocations, 0);
            EXPECT_EQ (scope.counts().locks, 0);
        }
    }
}
} // namespace
} // namespace corvane::gate
