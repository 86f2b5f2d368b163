/*
 * Checks how the processor drives the analysis and when it publishes readings for the editor. A
 * fixture plays 100 ms blocks of a sine through it, switches parameters in between and takes the
 * newest readings. Taking them uses them up, so a second take without news returns false, and many
 * tests rely on this to show that a paused or idle processor publishes nothing. The elapsed time
 * tells whether a measurement went on or started afresh, as each analysed block adds 0.1 s.
 */
#include "effects/meter/MeterProcessor.h"
#include "effects/meter/MeterParameters.h"
#include "effects/meter/tests/MeterSignals.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane::meter
{
namespace
{
constexpr double rate = 48000.0;
constexpr int block = 4800;

/** A processor with a stereo or mono bus, prepared at 48 kHz, and what it hands the editor. */
struct MeterFixture
{
    // The bus layout has to be set before prepareToPlay(), which sets the processor up for the
    // channels it finds. The buffer then gets the same number of channels.
    explicit MeterFixture (int channels = 2)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (processor.setBusesLayout (mono));
        }
        processor.prepareToPlay (rate, block);
        buffer.setSize (channels, block);
    }

    void set (const char* id, float plain)
    {
        // Hosts set parameters on a scale of 0 to 1, so the plain value is converted first: choice
        // 2 of three becomes 1.0.
        auto* parameter = processor.parameterState().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** Blocks of a -20 dBFS sine on every channel. */
    void play (int blocks, bool bypassed = false)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // Starts at the number of samples already played, so the sine runs on across blocks
            // and calls without a click at the joins.
            const auto samples = testing::sine (rate, 997.0, 0.1, block, played);
            played += block;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.copyFrom (c, 0, samples.data(), block);
            // Opened after the sine has been made and copied, so the counts cover the processor's
            // call alone. They add up over all blocks until a test clears them.
            const corvane::testing::CountingScope scope;
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            allocations += scope.counts().allocations;
            locks += scope.counts().locks;
        }
    }

    /** The newest readings published since the last take; false when there were none. */
    bool take() { return processor.takeReadings (readings); }

    Processor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    Readings readings;
    long played = 0;
    long allocations = 0, locks = 0; // counted while processing
};

TEST (MeterProcessor, PreparingPublishesEmptyReadingsAtTheRate)
{
    MeterFixture meter;
    ASSERT_TRUE (meter.take());
    EXPECT_EQ (meter.readings.sampleRate, rate);
    EXPECT_EQ (meter.readings.elapsed, 0.0);
    EXPECT_EQ (meter.readings.channels, 0);
    EXPECT_FALSE (meter.take());

    // An unsupported rate still publishes once, with a sample rate of zero, so the editor can
    // learn that nothing is being measured.
    meter.processor.prepareToPlay (4000.0, block);
    ASSERT_TRUE (meter.take());
    EXPECT_EQ (meter.readings.sampleRate, 0.0);
    meter.play (3);
    EXPECT_FALSE (meter.take()); // an unsupported rate analyses nothing
}

// Pausing publishes one empty set of readings and then falls silent. After resuming, two blocks
// read 0.2 s and not 0.7, so the half second from before the pause is gone.
TEST (MeterProcessor, PausingAndResumingStartTheMeasurementAgain)
{
    MeterFixture meter;
    meter.play (5);
    ASSERT_TRUE (meter.take());
    EXPECT_NEAR (meter.readings.elapsed, 0.5, 1e-9);

    meter.set (ids::bypass, 1.0f);
    meter.play (1);
    ASSERT_TRUE (meter.take());
    EXPECT_TRUE (meter.readings.paused);
    EXPECT_TRUE (meter.processor.pausedMirror());
    EXPECT_EQ (meter.readings.elapsed, 0.0);
    meter.play (3);
    EXPECT_FALSE (meter.take()); // nothing while paused

    meter.set (ids::bypass, 0.0f);
    meter.play (2);
    ASSERT_TRUE (meter.take());
    EXPECT_FALSE (meter.readings.paused);
    EXPECT_NEAR (meter.readings.elapsed, 0.2, 1e-9);
}

// A host that bypasses calls processBlockBypassed() instead of processBlock(), with no parameter
// changing, so the processor has to notice both transitions from the calls themselves.
TEST (MeterProcessor, AHostBypassResetsOnceAndProcessingAfterItResetsAgain)
{
    MeterFixture meter;
    meter.play (5);
    meter.take();
    meter.play (1, true);
    ASSERT_TRUE (meter.take());
    EXPECT_TRUE (meter.readings.paused);
    EXPECT_EQ (meter.readings.elapsed, 0.0);
    meter.play (2, true);
    EXPECT_FALSE (meter.take()); // already paused

    meter.play (1);
    ASSERT_TRUE (meter.take());
    EXPECT_FALSE (meter.readings.paused);
    EXPECT_NEAR (meter.readings.elapsed, 0.1, 1e-9); // the first block after the second reset
}

// A requested reset is carried out by the next block, even a paused one, so the editor gets its
// answer without waiting for a resume.
TEST (MeterProcessor, AResetRequestedWhilePausedPublishesAtOnceAndResumingResetsAgain)
{
    MeterFixture meter;
    meter.play (5);
    meter.set (ids::bypass, 1.0f);
    meter.play (1);
    meter.take();

    meter.processor.requestReset();
    meter.play (1);
    ASSERT_TRUE (meter.take());
    EXPECT_EQ (meter.readings.resetGeneration, 1u);
    EXPECT_TRUE (meter.readings.paused);
    EXPECT_EQ (meter.readings.elapsed, 0.0);

    meter.set (ids::bypass, 0.0f);
    meter.play (1);
    ASSERT_TRUE (meter.take());
    // The generation counts requested resets. Resuming starts the measurement again too, as the
    // 0.1 s below shows, but leaves the count at 1.
    EXPECT_EQ (meter.readings.resetGeneration, 1u);
    EXPECT_FALSE (meter.readings.paused);
    EXPECT_NEAR (meter.readings.elapsed, 0.1, 1e-9);
}

TEST (MeterProcessor, AMonoBusIsOneChannelAndItsRightInputIsMissing)
{
    MeterFixture meter (1);
    for (int i = 0; i < 6; ++i)
    {
        meter.play (1);
        ASSERT_TRUE (meter.take());
        EXPECT_EQ (meter.readings.channels, 1);
        EXPECT_FALSE (meter.readings.stereoValid);
    }
    // One channel carries half the power of the pair, 3.01 dB less than -20.
    EXPECT_NEAR (meter.readings.momentary, -23.0, 0.1); // one channel of the -20 LUFS pair

    // Right on a mono bus has no samples behind it. The change itself is published once, and then
    // nothing follows.
    meter.set (ids::source, 2.0f);
    meter.play (1);
    ASSERT_TRUE (meter.take()); // the source changed: empty readings
    EXPECT_EQ (meter.readings.source, 2);
    EXPECT_EQ (meter.readings.elapsed, 0.0);
    meter.play (3);
    EXPECT_FALSE (meter.take()); // nothing to analyse
}

TEST (MeterProcessor, TheSourceChoosesWhichChannelsAreAnalysed)
{
    struct Case
    {
        float source;
        int channels;
        double rmsLeft;
    };
    // Constant samples have an RMS equal to their value, so 0.1 reads -20 dB and 0.01 reads -40,
    // without the 3 dB a sine would lose. A single chosen channel is reported in the left slot, so
    // Right shows -40 in rmsLeft.
    for (const auto& c : { Case { 0.0f, 2, -20.0 }, Case { 1.0f, 1, -20.0 }, Case { 2.0f, 1, -40.0 } })
    {
        MeterFixture meter;
        // Set before the first block, so both blocks are measured with the chosen source.
        meter.set (ids::source, c.source);
        for (int b = 0; b < 2; ++b)
        {
            meter.buffer.clear();
            for (int i = 0; i < block; ++i)
            {
                meter.buffer.setSample (0, i, 0.1f);
                meter.buffer.setSample (1, i, 0.01f);
            }
            meter.processor.processBlock (meter.buffer, meter.midi);
        }
        ASSERT_TRUE (meter.take());
        SCOPED_TRACE (c.source);
        EXPECT_EQ (meter.readings.source, (int) c.source);
        EXPECT_EQ (meter.readings.channels, c.channels);
        EXPECT_NEAR (meter.readings.rmsLeft, c.rmsLeft, 0.01);
    }
}

// Walks through each transition that the tests above check for its readings: new settings, pause,
// requested reset, host bypass, resuming and a change of source.
TEST (MeterProcessor, BlocksAllocateAndLockNothingThroughEveryStateChange)
{
    MeterFixture meter;
    meter.play (2);
    // The first two blocks are left out of the count; from here on it has to stay at zero.
    meter.allocations = meter.locks = 0;
    meter.play (45); // spectra included
    meter.set (ids::ballistics, 0.0f);
    meter.set (ids::historyLength, 3.0f);
    meter.play (2);
    meter.set (ids::bypass, 1.0f);
    meter.play (2);
    meter.processor.requestReset();
    meter.play (1);
    meter.set (ids::bypass, 0.0f);
    // The pause is lifted just as the host starts to bypass, so the processor goes from one kind
    // of pause to the other without a running block between them.
    meter.play (1, true);
    meter.play (1);
    meter.set (ids::source, 2.0f);
    meter.play (2);
    EXPECT_EQ (meter.allocations, 0);
    EXPECT_EQ (meter.locks, 0);
}
} // namespace
} // namespace corvane::meter
