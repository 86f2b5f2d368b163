/*
 * Compares the processor's output, sample for sample, with a bare engine given the same settings,
 * input and key, so what is under test is the routing around the engine: buses, key choice,
 * audition, bypass and meters. A typical test sets the layout and parameters, prepares at 48 kHz,
 * builds a block and computes the expected results before processing, because processing
 * overwrites the block. Audition requests are written after preparing, since preparing clears
 * them. The remaining tests cover what preparing resets, allocations and locks during a block, and
 * recorded output and states.
 */
#include "effects/dynamics/deesser/DeEsserProcessor.h"
#include "testing/OutputRecordings.h"

#include "testing/AllocationCounter.h"
#include "testing/ProcessorBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace corvane::deesser
{
namespace
{
using corvane::testing::setPlain;
constexpr int blockSize = 512;

// Zero channels means the bus is disabled, and any count other than 0 or 1 gives stereo.
juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0   ? juce::AudioChannelSet::disabled()
           : channels == 1 ? juce::AudioChannelSet::mono()
                           : juce::AudioChannelSet::stereo();
}

/** The main bus, the "Sidechain" input and the "Sidechain Monitor" output with those channels. */
void setLayout (Processor& processor, int mainChannels, int sidechainChannels, int monitorChannels)
{
    // Starts from the current layout and replaces the four bus entries; main input and output get
    // the same channel set. The ASSERT at the end leaves this helper but not the calling test,
    // which carries on with its next line.
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = channelSet (mainChannels);
    layout.outputBuses.getReference (0) = channelSet (mainChannels);
    layout.inputBuses.getReference (1) = channelSet (sidechainChannels);
    layout.outputBuses.getReference (1) = channelSet (monitorChannels);
    ASSERT_TRUE (processor.setBusesLayout (layout));
}

/** Sibilant noise: a 6.2 kHz tone over a quieter low one, both channels a little apart. */
juce::AudioBuffer<float> sibilantBlock (Processor& processor, int samples)
{
    // Inputs and outputs share one buffer, so it needs the larger count: a stereo main bus with a
    // stereo monitor and no sidechain has 2 inputs and 4 outputs, hence 4 channels.
    const int channels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, samples);
    // Every channel is filled, including those of the sidechain and monitor, so a test that wants
    // one of them silent has to clear it. Adding c shifts the high tone by one radian per channel.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i,
                              (float) (0.5 * std::sin (2.0 * M_PI * 6200.0 * i / 48000.0 + c) +
                                       0.2 * std::sin (2.0 * M_PI * 200.0 * i / 48000.0)));
    return buffer;
}

/** The buffer as one block. */
void process (Processor& processor, juce::AudioBuffer<float>& buffer, bool hostBypass = false)
{
    // The lower limit of 1 keeps the block size valid when the buffer is empty.
    corvane::testing::renderInBlocks (processor, buffer, juce::jmax (1, buffer.getNumSamples()), hostBypass);
}

/** The engine alone on the same settings, main input and key: what the processor should make. */
std::vector<SampleResult> expectedResults (const Processor& processor, const juce::AudioBuffer<float>& input,
                                           int keyChannel, bool bypassed = false)
{
    // A new engine starts with no history, so its results match just the first block after the
    // processor was prepared. The settings are read at this moment, so parameters must be set
    // before the call.
    Engine engine;
    engine.prepare (48000.0);
    engine.setParameters (processor.readSettings());
    std::vector<SampleResult> results;
    // With one channel both sides read channel 0. With more, the right key is the channel after
    // keyChannel: 0 pairs with 1, and 2, the first sidechain channel, pairs with 3.
    const int right = input.getNumChannels() > 1 ? 1 : 0, keyRight = keyChannel + (right == 1 ? 1 : 0);
    for (int i = 0; i < input.getNumSamples(); ++i)
        results.push_back (engine.processSample (input.getSample (0, i), input.getSample (right, i),
                                                 input.getSample (keyChannel, i),
                                                 input.getSample (keyRight, i), bypassed));
    return results;
}

TEST (DeEsserProcessor, EachAuditionSourceIsHeardOnTheMainOutputOrTheMonitor)
{
    struct Case
    {
        // Request 2 puts the source on the main output and needs no monitor; request 1 sends it to
        // the monitor and leaves the main output processed. The last case has a mono monitor.
        int source, request, monitorChannels;
    } cases[] = { { 0, 2, 0 }, { 1, 2, 0 }, { 2, 2, 0 }, { 0, 1, 2 }, { 1, 1, 2 }, { 2, 1, 2 }, { 1, 1, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "source " << c.source << ", mode " << c.request << ", monitor "
                                           << c.monitorChannels);
        auto processor = std::make_unique<Processor>();
        setLayout (*processor, 2, 0, c.monitorChannels);
        setPlain (*processor, "threshold", -50.0f);
        processor->prepareToPlay (48000.0, blockSize);
        processor->auditionSource = c.source;
        processor->listenRequest = c.request;
        auto buffer = sibilantBlock (*processor, blockSize);
        const auto expected = expectedResults (*processor, buffer, 0);
        process (*processor, buffer);
        // The listen mode in force is packed into two bits of the routing status, so it is shifted
        // down and masked with 3 before comparing.
        ASSERT_EQ ((processor->routingStatus.load() >> plugin::Base::listenModeShift) & 3, c.request);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto& r = expected[(size_t) i];
            // Source 0 is the key band, 1 is what was removed and 2 is the scaled signal, each
            // taken from the engine's result for the same sample.
            const float left = c.source == 0 ? r.keyBandLeft : c.source == 1 ? r.removedLeft : r.scaledLeft;
            const float right = c.source == 0   ? r.keyBandRight
                                : c.source == 1 ? r.removedRight
                                                : r.scaledRight;
            if (c.request == 2)
            {
                ASSERT_EQ (buffer.getSample (0, i), left) << i;
                ASSERT_EQ (buffer.getSample (1, i), right) << i;
                continue;
            }
            ASSERT_EQ (buffer.getSample (0, i), r.outputLeft) << i;
            ASSERT_EQ (buffer.getSample (1, i), r.outputRight) << i;
            // A mono monitor carries the average of the two sides, so 0.4 and 0.2 give 0.3. This
            // check allows for rounding while the others are exact.
            if (c.monitorChannels == 1)
                ASSERT_FLOAT_EQ (buffer.getSample (2, i), 0.5f * (left + right)) << i;
            else
            {
                ASSERT_EQ (buffer.getSample (2, i), left) << i;
                ASSERT_EQ (buffer.getSample (3, i), right) << i;
            }
        }
        EXPECT_LT (processor->meters().smallestGain.load(), 0.9f) << "the sources differ only while reducing";
    }
}

TEST (DeEsserProcessor, AMonoBusKeysFromChannelZeroTwiceAndWritesOnlyIt)
{
    auto processor = std::make_unique<Processor>();
    setLayout (*processor, 1, 0, 0);
    setPlain (*processor, "threshold", -50.0f);
    processor->prepareToPlay (48000.0, blockSize);
    auto buffer = sibilantBlock (*processor, blockSize);
    ASSERT_EQ (buffer.getNumChannels(), 1);
    // The one-channel buffer makes the helper feed channel 0 to the engine as left, right and both
    // keys.
    const auto expected = expectedResults (*processor, buffer, 0);
    process (*processor, buffer);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (buffer.getSample (0, i), expected[(size_t) i].outputLeft) << i;
    EXPECT_LT (processor->meters().smallestGain.load(), 0.9f);
}

TEST (DeEsserProcessor, TheKeyIsTheSidechainOnlyWhenExternalAndEnabled)
{
    struct Case
    {
        int sidechainChannels;
        float source;
        // True just for the last case, where the bus is enabled and the source is External; either
        // condition alone leaves the main input as the key.
        bool keyedBySidechain;
    } cases[] = { { 0, 1.0f, false }, { 2, 0.0f, false }, { 2, 1.0f, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message()
                      << c.sidechainChannels << " sidechain channels, source " << c.source);
        auto processor = std::make_unique<Processor>();
        setLayout (*processor, 2, c.sidechainChannels, 0);
        setPlain (*processor, "threshold", -50.0f);
        setPlain (*processor, "sidechainSource", c.source);
        processor->prepareToPlay (48000.0, blockSize);
        auto buffer = sibilantBlock (*processor, blockSize);
        // The main channels stay loud, so the choice of key shows in the result: a silent key
        // causes no reduction, the main input does.
        for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, blockSize); // a silent sidechain
        const auto expected = expectedResults (*processor, buffer, c.keyedBySidechain ? 2 : 0);
        process (*processor, buffer);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (1, i), expected[(size_t) i].outputRight) << i;
        // Compares two truth values: the smallest gain must be exactly 1 when the silent sidechain
        // is the key, and must differ from 1 when it is not.
        EXPECT_EQ (processor->meters().smallestGain.load() == 1.0f, c.keyedBySidechain);
        // Only one block has run since preparing, so the level of that block is also the largest
        // seen.
        EXPECT_EQ (processor->keyLevel.load(), processor->meters().largestLevel.load());
    }
}

TEST (DeEsserProcessor, EitherBypassPassesTheInputSilencesTheMonitorAndKeepsTheMetersMoving)
{
    // The two routes are the host's own bypass call and the bypass parameter. The parameter is set
    // to 0 when the host bypasses, so each pass tests one route by itself.
    for (const bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        auto processor = std::make_unique<Processor>();
        setLayout (*processor, 2, 0, 2);
        setPlain (*processor, "threshold", -50.0f);
        // A trim of -6 dB would halve the output, so exact equality with the input shows that the
        // trim is bypassed too.
        setPlain (*processor, "trim", -6.0f);
        setPlain (*processor, "bypass", hostBypass ? 0.0f : 1.0f);
        processor->prepareToPlay (48000.0, blockSize);
        processor->listenRequest = 1;
        auto buffer = sibilantBlock (*processor, 4096);
        const auto input = buffer;
        process (*processor, buffer, hostBypass);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << " " << i;
        EXPECT_EQ (buffer.getMagnitude (2, 0, 4096), 0.0f);
        EXPECT_EQ (buffer.getMagnitude (3, 0, 4096), 0.0f);
        // The request for the monitor was 1 before the block, so the bypassed block itself has
        // withdrawn it.
        EXPECT_EQ (processor->listenRequest.load(), 0);
        // No reduction is reported, while the level and ratio below still follow the input.
        EXPECT_EQ (processor->meters().smallestGain.load(), 1.0f);
        EXPECT_GT (processor->meters().largestLevel.load(), 0.1f);
        EXPECT_GT (processor->meters().largestRatio.load(), 0.5f);
        // 4096 samples fill one frame of 2400 and leave 1696 towards the next.
        EXPECT_EQ (processor->analyser().framesPublished(), 1u) << "the map keeps recording";
    }
}

TEST (DeEsserProcessor, PreparingClearsListeningTheMetersAndTheMap)
{
    auto processor = std::make_unique<Processor>();
    processor->prepareToPlay (48000.0, blockSize);
    setPlain (*processor, "threshold", -50.0f);
    auto buffer = sibilantBlock (*processor, 4096);
    process (*processor, buffer);
    // Set after the block has run, so preparing is the step that has to clear it.
    processor->listenRequest = 2;
    // Makes sure the meters hold something to reset, as the checks below would otherwise pass on a
    // processor that never reduced.
    ASSERT_LT (processor->meters().smallestGain.load(), 1.0f);
    processor->prepareToPlay (std::nan (""), blockSize);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_EQ (processor->listenRequest.load(), 0);
    EXPECT_EQ (processor->keyLevel.load(), 0.0f);
    EXPECT_EQ (processor->meters().smallestGain.load(), 1.0f);
    EXPECT_EQ (processor->meters().largestLevel.load(), 0.0f);
    EXPECT_EQ (processor->analyser().framesPublished(), 0u);
    // 48000 / 2400 gives 20 frames a second, the same hop as at a regular 48 kHz.
    EXPECT_EQ (processor->analyser().hopSize(), 2400) << "a rate that is not a number is taken as 48 kHz";
}

TEST (DeEsserProcessor, BlocksAllocateNothingInAnyModeOrAuditionWhileTheMapPublishes)
{
    auto processor = std::make_unique<Processor>();
    setLayout (*processor, 2, 2, 2);
    processor->prepareToPlay (48000.0, blockSize);
    // Nothing is reset between the sets, so they add up: the last one runs with High Pass and
    // bypass on top of the wide band, level detector and external key of the second.
    const std::vector<std::pair<const char*, float>> modes[] = {
        { { "threshold", -50.0f } },
        { { "mode", 1.0f }, { "detector", 1.0f }, { "sidechainSource", 1.0f } },
        { { "filter", 1.0f }, { "frequency", 9000.0f }, { "bypass", 1.0f } },
    };
    int block = 0;
    for (const auto& values : modes)
    {
        for (const auto& [id, value] : values)
            setPlain (*processor, id, value);
        for (int i = 0; i < 8; ++i, ++block)
        {
            processor->listenRequest = block % 3;
            // Runs through 0 to 3, one more than the three sources compared in the audition test,
            // so a value beyond those is exercised as well.
            processor->auditionSource = block % 4;
            // Blocks 4, 9, 14 and 19 hold a single sample. The buffer is created before the
            // counting scope opens, so its own allocation is not counted.
            auto buffer = sibilantBlock (*processor, block % 5 == 4 ? 1 : blockSize);
            corvane::testing::CountingScope scope;
            process (*processor, buffer);
            EXPECT_EQ (scope.counts().allocations, 0) << block;
            EXPECT_EQ (scope.counts().locks, 0) << block;
        }
    }
    // Twenty blocks of 512 and four of one sample make 10244 samples, enough for four frames of
    // 2400; requiring two shows that frames were published while allocations were being counted.
    EXPECT_GE (processor->analyser().framesPublished(), 2u);
}

// Recorded before the key filter's band-pass moved into the shared library.
TEST (DeEsserProcessor, OutputAndSavedStatesStayWithTheRecordings)
{
    // Inside this namespace testing means corvane::testing, not GoogleTest's ::testing. Each entry
    // names a recording and the parameters to set for it, with "defaults" setting none, so a
    // deliberate change to the sound or the saved state needs new recordings.
    testing::expectOutputsAndStatesMatchRecordings<Processor> (
        __FILE__, "deesser-",
        { { "defaults", {} },
          { "wide-low",
            { { "mode", 1.0f }, { "q", 0.5f }, { "frequency", 2500.0f }, { "threshold", -40.0f } } },
          { "high-pass", { { "filter", 1.0f }, { "frequency", 4000.0f }, { "threshold", -36.0f } } } });
}
} // namespace
} // namespace corvane::deesser
