/*
 * Checks both limits of the collector, the hand-over budget of one block and the reserve of the
 * queue, by counting what comes out and what is reported as dropped. Each message is a three-byte
 * note costing 9 bytes.
 */
#include "app/engine/midi/LiveMidiCollector.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Uses the clock the collector compares with, so the messages count as arriving now.
juce::MidiMessage stamped (juce::MidiMessage message)
{
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    return message;
}
} // namespace

TEST (LiveMidiCollector, ABlockReceivesAtMostTheHandOverBudgetAndTheRestIsCounted)
{
    struct Case
    {
        int queued;
        int handed;
    };
    // A note message costs 3 + 6 bytes: 113 fit in 1024.
    for (const auto& c : { Case { 10, 10 }, Case { 113, 113 }, Case { 2000, 113 } })
    {
        LiveMidiCollector collector;
        collector.reset (48000.0);
        for (int i = 0; i < c.queued; ++i)
            collector.addMessageToQueue (stamped (juce::MidiMessage::noteOn (1, i % 128, 0.5f)));

        juce::MidiBuffer dest;
        // Reserved outside the counted scope, so the expected 0 allocations concern the hand-over
        // alone.
        dest.ensureSize (LiveMidiCollector::handOverBytes);
        corvane::testing::Counts counts;
        {
            const corvane::testing::CountingScope scope;
            collector.removeNextBlockOfMessages (dest, 256);
            counts = scope.counts();
        }
        EXPECT_EQ (counts.allocations, 0) << c.queued;
        EXPECT_EQ (dest.getNumEvents(), c.handed) << c.queued;
        // 2000 messages take 18000 bytes and all fit the queue, so the 1887 drops come from the
        // hand-over.
        EXPECT_EQ (collector.droppedMessages.load(), c.queued - c.handed) << c.queued;
        for (const auto event : dest)
            EXPECT_LT (event.samplePosition, 256);

        dest.clear();
        collector.removeNextBlockOfMessages (dest, 256);
        EXPECT_EQ (dest.getNumEvents(), 0) << "a block takes everything queued before it";
    }
}

TEST (LiveMidiCollector, TheQueueStopsAtItsReserve)
{
    LiveMidiCollector collector;
    collector.reset (48000.0);
    // 65536 / 9 gives 7281 messages or 65529 bytes; one more would need 65538, so exactly the 50
    // extra are dropped.
    const int fitting = LiveMidiCollector::queueBytes / 9;
    for (int i = 0; i < fitting + 50; ++i)
        collector.addMessageToQueue (stamped (juce::MidiMessage::noteOff (2, 60)));
    EXPECT_EQ (collector.droppedMessages.load(), 50);
}
} // namespace mirelo
