// Counting is armed only around render calls; building and checking may allocate freely.

#include "app/engine/render/SnapshotRenderer.h"
#include "app/engine/render/tests/WorstCaseProject.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
/** Live input beyond a slot's budget: notes over the pattern's pitches, releases, all-notes-off
    and a system-exclusive message. */
juce::MidiBuffer crowdedLiveInput (int blockSize)
{
    juce::MidiBuffer live;
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    // 600 events at nine stored bytes each come to 5400, above the 4096 a slot holds.
    for (int i = 0; i < 600; ++i)
    {
        // Seven shares no factor with 64 or 512, so the offsets wander over the whole block: i =
        // 10 gives 6 in a block of 64. They do not rise steadily; addEvent keeps the buffer sorted
        // by position.
        const int at = (i * 7) % blockSize;
        if (i % 3 == 0)
            live.addEvent (juce::MidiMessage::noteOn (1, 36 + i % 60, (juce::uint8) 90), at);
        else if (i % 3 == 1)
            live.addEvent (juce::MidiMessage::noteOff (1, 36 + (i + 30) % 60), at);
        else
            live.addEvent (juce::MidiMessage::controllerEvent (1 + i % 2, 7, i % 128), at);
    }
    live.addEvent (juce::MidiMessage::allNotesOff (1), blockSize / 2);
    // Twelve data bytes plus the two framing bytes make this longer than the three-byte events
    // around it.
    live.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), blockSize - 1);
    return live;
}

TEST (RenderAllocation, TheWorstCaseRendersWithoutAllocatingOrLocking)
{
    for (const int blockSize : { 64, 512 })
    {
        const auto project = testing::makeWorstCaseProject();
        testing::WorstCaseFactory factory (project, blockSize);
        testing::BuildOptions options;
        options.selectedInstrumentId = "ch-0";
        const auto first = testing::buildSnapshot (project, factory, options);
        ASSERT_TRUE (first->error.isEmpty()) << first->error;
        ASSERT_EQ (first->outputLatency, 96000);
        const auto second = testing::buildSnapshot (project, factory, options);
        // The delay state is handed on before counting starts; the loop below changes to the
        // second snapshot halfway.
        ASSERT_TRUE (second->continueDelayStateFrom (*first));

        SnapshotRenderer renderer;
        renderer.prepare (48000.0, blockSize);
        renderer.resetForSnapshot (*first);
        StripMeters meters;
        // Filled once up front, since adding events may allocate.
        const auto live = crowdedLiveInput (blockSize);
        // Sized through setSize, whose reckoning later resizes keep within.
        juce::AudioBuffer<float> output;
        output.setSize (2, blockSize);
        // The odd 77 samples make the loop end miss the block grid: with blocks of 64 the last one
        // before 144077 starts at 144064 and is cut to 13 samples.
        const juce::int64 loopStart = 48000, loopEnd = 48000 * 3 + 77;

        corvane::testing::Counts counts;
        float loudest = 0.0f;
        {
            corvane::testing::CountingScope scope;
            juce::int64 position = 0;
            bool wrapped = false;
            for (int b = 0; b < 48000 * 8 / blockSize; ++b)
            {
                const auto& snapshot = b < 48000 * 4 / blockSize ? *first : *second;
                // A loop wrap splits the block at the loop end, as the engine does.
                const int n = (int) std::min<juce::int64> (blockSize, loopEnd - position);
                // The last argument keeps the memory already held, so neither a shortened block
                // nor the return to full size allocates.
                output.setSize (2, n, false, false, true);
                // At this point wrapped still tells of the previous block, so the first block
                // after a jump back to loopStart is the one rendered with a reset.
                renderer.render (snapshot, position, output, &meters, b % 3 == 0 ? &live : nullptr, true,
                                 wrapped);
                loudest = std::max (loudest, output.getMagnitude (0, n));
                position += n;
                wrapped = position >= loopEnd;
                if (wrapped)
                    position = loopStart;
            }
            counts = scope.counts();
        }
        EXPECT_EQ (counts.allocations, 0) << blockSize;
        EXPECT_EQ (counts.locks, 0) << blockSize;
        EXPECT_GT (loudest, 0.0f) << "the worst case must make sound to prove anything";
        EXPECT_GT (meters.take (10), 0.0f);
    }
}
} // namespace
} // namespace mirelo
