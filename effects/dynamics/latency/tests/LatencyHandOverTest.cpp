/*
 * Checks the order in which a latency change travels: an engine's lookahead becomes the wanted
 * value, the timer reports it to the host, and only then does the delay move to it. Two tests call
 * the hand-over directly, one with a recording engine and one with the compressor engine. The
 * other two go through the processor's prepareToPlay and processBlock, with a listener collecting
 * what is reported.
 */
#include "dsp/dynamics/CompressorEngine.h"
#include "effects/dynamics/tests/TestProcessor.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::dynamics::testing
{
namespace
{
/** The latencies the processor reported, in order. */
struct LatencyReports : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            reported.push_back (processor->getLatencySamples());
    }
    std::vector<int> reported;
};

void processOneBlock (TestProcessor& processor)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

void setLookahead (TestProcessor& processor, int samples)
{
    auto* parameter = processor.parameterState().getParameter ("lookahead");
    // setValueNotifyingHost takes a value from 0 to 1, so the sample count first goes through the
    // parameter's own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) samples));
}

/** An engine that records what the hand-over asks of it. */
struct RecordingEngine
{
    int lookaheadSamples() const { return target; }
    void setExternalLatency (bool on) { calls.push_back (on ? "external" : "internal"); }
    void setActiveDelay (int samples, bool crossfade)
    {
        // The mode and the sample count share one string, so a single comparison checks order,
        // crossfade and target: setActiveDelay (240, false) is kept as "at once to 240".
        calls.push_back ((crossfade ? "crossfade to " : "at once to ") + std::to_string (samples));
    }
    int target = 0;
    std::vector<std::string> calls;
};

TEST (LatencyHandOver, AnEngineIsMovedOnlyByTheHandOverAndOnlyAfterTheReport)
{
    TestProcessor processor;
    RecordingEngine engine;
    engine.target = 240;
    processor.handOver.prepareEngine (processor, engine);
    EXPECT_EQ (processor.getLatencySamples(), 240);
    EXPECT_EQ (engine.calls, (std::vector<std::string> { "external", "at once to 240" }));

    // Drops the two calls made by prepareEngine, so that the next comparison sees only those of
    // followInBlock.
    engine.calls.clear();
    engine.target = 720;
    processor.handOver.followInBlock (engine);
    processor.handOver.followInBlock (engine);
    // The delay stays where the host was last told until the timer reports the new target.
    EXPECT_EQ (engine.calls, (std::vector<std::string> { "crossfade to 240", "crossfade to 240" }));
    processor.handOver.timerTick (processor);
    EXPECT_EQ (processor.getLatencySamples(), 720);
    processor.handOver.followInBlock (engine);
    EXPECT_EQ (engine.calls.back(), "crossfade to 720");
}

TEST (LatencyHandOver, DrivesTheCompressorEngine)
{
    TestProcessor processor;
    dsp::CompressorEngine engine;
    engine.prepare (48000.0);
    dsp::CompressorEngine::Parameters settings;
    // The lookahead is in milliseconds: 10 ms at 48000 Hz gives the 480 samples expected below,
    // and 20 ms gives 960.
    settings.lookahead = 10.0;
    engine.setParameters (settings);
    processor.handOver.prepareEngine (processor, engine);
    EXPECT_EQ (processor.getLatencySamples(), 480);

    settings.lookahead = 20.0;
    engine.setParameters (settings);
    processor.handOver.followInBlock (engine);
    EXPECT_EQ (processor.handOver.wantedSamples(), 960);
    processor.handOver.timerTick (processor);
    EXPECT_EQ (processor.getLatencySamples(), 960);
    // No followInBlock comes after the tick, so applied() takes the new value from the tick
    // itself.
    EXPECT_EQ (processor.handOver.applied(), 960);
}

TEST (LatencyHandOver, PrepareReportsAtOnceAndSetsTheDelayWithoutCrossfade)
{
    TestProcessor processor;
    // Set before the listener is added, so the list can hold only what prepareToPlay reports.
    setLookahead (processor, 480);
    LatencyReports reports;
    processor.addListener (&reports);
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (reports.reported, std::vector<int> { 480 });
    EXPECT_EQ (processor.handOver.wantedSamples(), 480);
    EXPECT_EQ (processor.handOver.applied(), 480);
    EXPECT_EQ (processor.delaySetAtOnce, 480);
    // The listener is declared after the processor and so destroyed before it; without this call
    // the processor would keep a dangling pointer.
    processor.removeListener (&reports);
}

TEST (LatencyHandOver, ATargetChangeIsReportedByTheTimerBeforeTheDelayFollows)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    LatencyReports reports;
    processor.addListener (&reports);

    setLookahead (processor, 960);
    processOneBlock (processor);
    // The block only publishes what it wants; the delay stays until the host was told.
    EXPECT_EQ (processor.handOver.wantedSamples(), 960);
    EXPECT_EQ (processor.handOver.applied(), 0);
    EXPECT_EQ (processor.getLatencySamples(), 0);

    // No block runs during this wait, so applied() has to reach 960 through the message loop
    // alone.
    ASSERT_TRUE (corvane::testing::runMessagesUntil ([&] { return processor.handOver.applied() == 960; }));
    EXPECT_EQ (processor.getLatencySamples(), 960);
    EXPECT_EQ (reports.reported, std::vector<int> { 960 });

    // The same target again, over several timer ticks, is not reported a second time.
    processOneBlock (processor);
    int ticks = 0;
    processor.handOver.setWanted (960);
    ASSERT_TRUE (corvane::testing::runMessagesUntil (
        [&]
        {
            processOneBlock (processor);
            // The count rises once per check of the condition, so at least eleven blocks ask for
            // the same 960 before the wait can end.
            return ++ticks > 10 && processor.handOver.applied() == 960;
        }));
    EXPECT_EQ (reports.reported, std::vector<int> { 960 });
    processor.removeListener (&reports);
}
} // namespace
} // namespace corvane::dynamics::testing
