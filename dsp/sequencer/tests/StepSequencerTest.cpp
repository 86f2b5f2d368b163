/*
 * Drives the sequencer block by block and checks the sample times, lanes and velocities of the
 * events it returns. Most tests go through Runner, which keeps one sequencer alive across calls
 * and adds up the samples played, so that offsets within a block become times since the start. The
 * cases cover timing, swing, gates, host following, full event arrays, stopping, cell bounds and
 * allocation. Unless a test changes the settings, a step lasts 6000 samples and a gate 3000.
 */
#include "dsp/sequencer/StepSequencer.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace corvane::dsp
{
namespace
{
using Event = StepSequencer::Event;

/** An event with the block it fell in and its offset from the start of playing. */
struct Timed
{
    int block;
    std::int64_t at;
    Event event;
};

// Settings and host are public so that a test can change them between blocks. The host position
// does not advance by itself; a test that follows the host has to set it for each block.
struct Runner
{
    StepSequencer sequencer;
    StepSequencer::Settings settings;
    StepSequencer::HostPosition host;
    int blocks = 0;
    std::int64_t elapsed = 0;

    Runner()
    {
        sequencer.prepare (48000.0);
        settings.playing = true;
    }

    std::vector<Event> block (int size, int capacity = 64)
    {
        std::vector<Event> events ((std::size_t) std::max (capacity, 1));
        // The size of the array and the capacity passed on are the same for capacities of 1 and
        // up, so a small capacity reproduces a full event array.
        const int count = sequencer.process (size, settings, host, events.data(), capacity);
        events.resize ((std::size_t) count);
        elapsed += size;
        ++blocks;
        return events;
    }

    std::vector<Timed> run (int size, int count)
    {
        std::vector<Timed> all;
        for (int b = 0; b < count; ++b)
        {
            // Both values are read before block runs, because block moves elapsed and blocks on to
            // the next one.
            const auto start = elapsed;
            const int index = blocks;
            for (const auto& event : block (size))
                all.push_back ({ index, start + event.offset, event });
        }
        return all;
    }
};

TEST (StepSequencer, StepsLast6000SamplesAndTheGateEndsInTheSixthBlock)
{
    Runner runner;
    runner.sequencer.setStep (0, 0, 100);
    runner.sequencer.setStep (0, 1, 90);
    // Twelve blocks cover 6144 samples: enough for step 1 to start at 6000, but not for its end at
    // 9000, hence three events and not four.
    const auto events = runner.run (512, 12);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].block, 0);
    EXPECT_EQ (events[0].event.offset, 0);
    EXPECT_FALSE (events[0].event.noteOff);
    EXPECT_EQ (events[0].event.velocity, 100);
    // 3000 = 5 * 512 + 440, so the note-off comes in the sixth block, which has index 5.
    EXPECT_EQ (events[1].block, 5);
    EXPECT_EQ (events[1].at, 3000);
    EXPECT_TRUE (events[1].event.noteOff);
    EXPECT_EQ (events[2].at, 6000);
    EXPECT_EQ (events[2].event.velocity, 90);
}

TEST (StepSequencer, SettingsThatAreNotNumbersTakeSafeValues)
{
    Runner runner;
    runner.settings.tempoBpm = std::nan ("");
    runner.settings.swingPercent = std::nan ("");
    runner.settings.gate = std::nan ("");
    runner.sequencer.setStep (0, 1, 100);
    std::vector<std::int64_t> times;
    // Fourteen blocks cover 7168 samples. Step 1 starts at 6000 and the lowest gate, 0.05 of 6000,
    // ends it 300 samples later.
    for (const auto& timed : runner.run (512, 14))
        times.push_back (timed.at);
    // 120 BPM, no swing, the shortest gate.
    EXPECT_EQ (times, (std::vector<std::int64_t> { 6000, 6300 }));
}

TEST (StepSequencer, FullSwingMovesTheOddStepHalfAStep)
{
    Runner runner;
    runner.settings.swingPercent = 100.0;
    runner.sequencer.setStep (0, 1, 100);
    runner.sequencer.setStep (1, 2, 100);
    std::vector<std::int64_t> onsets;
    for (const auto& timed : runner.run (512, 30))
        if (!timed.event.noteOff)
            onsets.push_back (timed.at);
    // Step 1 moves from 6000 to 9000, since a swing of 100 adds half a step. Step 2 is even and
    // stays at 2 * 6000.
    EXPECT_EQ (onsets, (std::vector<std::int64_t> { 9000, 12000 }));
}

TEST (StepSequencer, OutputDoesNotDependOnTheBlockSize)
{
    const auto onsets = [] (int block, double rate)
    {
        Runner runner;
        runner.sequencer.prepare (rate);
        runner.settings.swingPercent = 40.0;
        runner.settings.gate = 0.3;
        // Steps 0, 3, 6, 9, 12 and 15 mix odd steps, which swing by 0.2 step here, with even ones,
        // which do not.
        for (int step = 0; step < 16; step += 3)
            runner.sequencer.setStep (step % 4, step, 64 + step);
        std::vector<std::pair<std::int64_t, bool>> all;
        // Two seconds at 120 BPM are 16 steps, one pass through the grid. The division drops a
        // partial block, so larger blocks may stop slightly earlier.
        for (const auto& timed : runner.run (block, (int) (rate * 2) / block))
            all.push_back ({ timed.at, timed.event.noteOff });
        return all;
    };
    for (double rate : { 44100.0, 48000.0 })
    {
        const auto reference = onsets (64, rate);
        // Without this check, two empty lists would compare as equal and the test would pass
        // without any events.
        EXPECT_FALSE (reference.empty());
        for (int block : { 128, 512 })
        {
            SCOPED_TRACE (::testing::Message() << rate << " Hz, blocks of " << block);
            auto got = onsets (block, rate);
            auto expected = reference;
            // Shorter runs end where the block count ran out.
            expected.resize (std::min (expected.size(), got.size()));
            got.resize (expected.size());
            // Offsets are rounded from each block's own start, so the same step may differ by one
            // sample between block sizes.
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR ((double) got[i].first, (double) expected[i].first, 1.0) << i;
        }
    }
}

TEST (StepSequencer, EveryEventFallsInsideItsBlock)
{
    // Steps whose offsets round up onto the block's end once came out one past it.
    struct Case
    {
        double rate, tempo, swing;
    };
    // At 44100 Hz and 133 BPM a step lasts about 4973.68 samples, so steps drift across the block
    // boundaries and some come within half a sample of one. The 2000 blocks span about 205 such
    // steps.
    const Case cases[] = { { 48000.0, 120.0, 0.0 }, { 44100.0, 133.0, 0.0 }, { 44100.0, 133.0, 37.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.rate << " Hz, " << c.tempo << " BPM, swing " << c.swing);
        Runner runner;
        runner.sequencer.prepare (c.rate);
        runner.settings.tempoBpm = c.tempo;
        runner.settings.swingPercent = c.swing;
        for (int step = 0; step < StepSequencer::steps; ++step)
            runner.sequencer.setStep (0, step, 100);
        for (int b = 0; b < 2000; ++b)
            for (const auto& event : runner.block (512))
            {
                ASSERT_GE (event.offset, 0) << "block " << b;
                ASSERT_LT (event.offset, 512) << "block " << b;
            }
    }
}

TEST (StepSequencer, RetriggerEndsTheHeldNoteAtTheEarlierOffset)
{
    Runner runner;
    runner.settings.swingPercent = 100.0;
    runner.settings.gate = 1.0;
    runner.sequencer.setStep (0, 1, 80);
    runner.sequencer.setStep (0, 2, 70);
    // One block holds both steps, so the retrigger happens within a single call. Step 1 starts at
    // 9000 and would end at 15000, but step 2 restarts the lane at 12000, which is the earlier of
    // the two.
    const auto events = runner.block (13000);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].offset, 9000);
    // The note-off must come before the note-on at the same offset; in the other order a receiver
    // could cut the new note.
    EXPECT_TRUE (events[1].noteOff);
    EXPECT_EQ (events[1].offset, 12000);
    EXPECT_FALSE (events[2].noteOff);
    EXPECT_EQ (events[2].offset, 12000);
}

TEST (StepSequencer, StoppingEndsExactlyTheHeldLanes)
{
    Runner runner;
    runner.sequencer.setStep (0, 0, 100);
    runner.sequencer.setStep (2, 0, 100);
    runner.sequencer.setStep (5, 0, 0);
    // The block ends at 512, well before the gate at 3000, so lanes 0 and 2 are still held when
    // playing stops. Lane 5 has an empty cell and must not get a note-off.
    runner.block (512);
    runner.settings.playing = false;
    const auto events = runner.block (512);
    ASSERT_EQ (events.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE (events[i].noteOff);
        EXPECT_EQ (events[i].offset, 0);
    }
    EXPECT_EQ (events[0].lane, 0);
    EXPECT_EQ (events[1].lane, 2);
    EXPECT_EQ (runner.sequencer.currentStep(), -1);
    // The lanes were marked silent when their note-offs were written, so a second stopped block
    // repeats nothing.
    EXPECT_TRUE (runner.block (512).empty());
}

TEST (StepSequencer, HostJitterContinuesFromThePreviousEnd)
{
    struct Case
    {
        const char* name;
        int firstBlock;     // samples; steps are 6000
        double jitterSteps; // host position minus the previous end
    };
    // In the first case the block ends at step 1.005 with step 1 already played, and the host then
    // reports 0.995. In the second it ends at 0.995 and the host reports 1.005, past a step that
    // has not played yet. Both gaps are 0.01 step, inside the 0.02 tolerance.
    const Case cases[] = {
        { "host a little behind would repeat step 1", 6030, -0.01 },
        { "host a little ahead would skip step 1", 5970, 0.01 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Runner runner;
        runner.settings.syncToHost = true;
        runner.host = { true, true, 0.0, 120.0 };
        runner.sequencer.setStep (0, 1, 100);
        int onsets = 0;
        for (const auto& event : runner.block (c.firstBlock))
            onsets += event.noteOff ? 0 : 1;
        const double end = c.firstBlock / 6000.0;
        // Dividing by 4 turns steps back into quarter notes, as stepsPerBeat is 4 by default.
        runner.host.quarterNotes = (end + c.jitterSteps) / 4.0;
        for (const auto& event : runner.block (512))
            onsets += event.noteOff ? 0 : 1;
        EXPECT_EQ (onsets, 1);
    }
}

TEST (StepSequencer, HostPositionsTooFarOutForStepNumbersPlayNothing)
{
    // Such positions once overflowed the step numbers; the sequencer must come back cleanly.
    for (const double quarterNotes : { 1e30, -1e30, 3e18, -3e18 })
    {
        SCOPED_TRACE (quarterNotes);
        Runner runner;
        runner.settings.syncToHost = true;
        runner.sequencer.setStep (0, 0, 100);
        runner.host = { true, true, quarterNotes, 120.0 };
        EXPECT_TRUE (runner.block (512).empty());
        EXPECT_GE (runner.sequencer.currentStep(), 0);
        EXPECT_LT (runner.sequencer.currentStep(), StepSequencer::steps);

        // The jump back to zero is far beyond the jitter tolerance, so the window starts at step 0
        // and its cell plays at once.
        runner.host.quarterNotes = 0.0;
        const auto events = runner.block (512);
        ASSERT_EQ (events.size(), 1u);
        EXPECT_FALSE (events[0].noteOff);
        EXPECT_EQ (events[0].offset, 0);
    }
}

TEST (StepSequencer, NoteOffsThatDoNotFitEndAtTheStartOfTheNextCall)
{
    struct Case
    {
        const char* name;
        bool stopBeforeTheGateEnds;
        bool playingAfterwards;
    };
    // In all four cases lane 0 takes the only free slot and lane 1 is left with an end of 0. The
    // cases differ in which path leaves it there and which path releases it.
    const Case cases[] = {
        { "due while playing", false, true },
        { "due while playing, stopped next", false, false },
        { "on stopping, still stopped", true, false },
        { "on stopping, playing again", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Runner runner;
        runner.sequencer.setStep (0, 0, 100);
        runner.sequencer.setStep (1, 0, 100);
        ASSERT_EQ (runner.block (512).size(), 2u);
        std::vector<Event> first;
        if (c.stopBeforeTheGateEnds)
        {
            runner.settings.playing = false;
            first = runner.block (512, 1);
        }
        else
        {
            // Blocks 1 to 4 end at sample 2560 and stay silent. The next block contains the gate's
            // end at 440 for both lanes but has room for one event.
            for (int b = 1; b < 5; ++b)
                ASSERT_TRUE (runner.block (512).empty());
            first = runner.block (512, 1);
        }
        ASSERT_EQ (first.size(), 1u);
        EXPECT_EQ (first[0].lane, 0);
        EXPECT_TRUE (first[0].noteOff);

        runner.settings.playing = c.playingAfterwards;
        const auto next = runner.block (512);
        const auto laneOne =
            std::find_if (next.begin(), next.end(), [] (const Event& e) { return e.lane == 1; });
        ASSERT_NE (laneOne, next.end());
        EXPECT_TRUE (laneOne->noteOff);
        EXPECT_EQ (laneOne->offset, 0);
        // When playing resumes after a stop, step 0 starts lane 1 again and the retrigger writes
        // the pending note-off. The later release pass must not write it a second time.
        int laneOneOffs = 0;
        for (const auto& event : next)
            laneOneOffs += event.lane == 1 && event.noteOff ? 1 : 0;
        EXPECT_EQ (laneOneOffs, 1);
    }
}

TEST (StepSequencer, RetriggerWithoutRoomForBothEventsKeepsTheOldNote)
{
    Runner runner;
    runner.settings.gate = 1.0;
    runner.settings.swingPercent = 100.0;
    runner.sequencer.setStep (0, 1, 80);
    runner.sequencer.setStep (0, 2, 70);
    // Step 1 at 9000 fills the one-event array; step 2 at 12000 finds no room for its pair.
    auto events = runner.block (13000, 2);
    // Step 1 took one of the two slots, and a retrigger needs two, so step 2 is dropped as a
    // whole.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].offset, 9000);
    EXPECT_FALSE (events[0].noteOff);
    // The old end (9000 + 6000) falls 2000 samples into the next block.
    events = runner.block (4000);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_TRUE (events[0].noteOff);
    EXPECT_EQ (events[0].offset, 2000);
}

TEST (StepSequencer, CellsOutsideTheGridAreIgnoredAndVelocitiesClamped)
{
    StepSequencer sequencer;
    // The two rejected writes lie just outside the grid, one on each axis; cell (0, 0) is read
    // below to show that neither ended up there.
    sequencer.setStep (-1, 0, 100);
    sequencer.setStep (0, 16, 100);
    sequencer.setStep (3, 4, 300);
    sequencer.setStep (3, 5, -4);
    EXPECT_EQ (sequencer.velocityAt (3, 4), 127);
    EXPECT_EQ (sequencer.velocityAt (3, 5), 0);
    EXPECT_EQ (sequencer.velocityAt (0, 0), 0);
    for (const auto& [lane, step] :
         { std::pair { -1, 0 }, std::pair { 16, 0 }, std::pair { 0, -1 }, std::pair { 0, 16 } })
        EXPECT_EQ (sequencer.velocityAt (lane, step), 0) << lane << ", " << step;
}

TEST (StepSequencer, ProcessAllocatesNothing)
{
    Runner runner;
    // Velocities run from 1 to 31, so no cell is empty. With 16 lanes and only 8 event slots, the
    // paths for a full array run under the count as well.
    for (int lane = 0; lane < 16; ++lane)
        for (int step = 0; step < 16; ++step)
            runner.sequencer.setStep (lane, step, 1 + lane + step);
    // Allocated before the counting scope opens, so the vector itself is not counted.
    std::vector<Event> events (8);
    testing::CountingScope scope;
    for (int b = 0; b < 100; ++b)
        runner.sequencer.process (512, runner.settings, runner.host, events.data(), (int) events.size());
    runner.settings.playing = false;
    runner.sequencer.process (512, runner.settings, runner.host, events.data(), (int) events.size());
    runner.sequencer.reset();
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dsp
