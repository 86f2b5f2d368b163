/*
 * Drives an Arpeggiator block by block and checks which notes it starts and ends, how loud they
 * are and at which sample. The fixture turns the offsets within a block into positions on a
 * running clock, elapsed, so that events from different blocks can be compared. That clock goes on
 * from one run to the next, and resetting the arpeggiator does not set it back. Order tests
 * therefore look at note numbers alone, while timing tests start from a fresh clock or set it to 0
 * themselves.
 */
#include "instruments/qkeys/audio/Arpeggiator.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane::qkeys
{
namespace
{
constexpr double rate = 48000.0;
constexpr int c4 = 60, e4 = 64, g4 = 67;

/** One event with its offset from the start of the run. */
struct Heard
{
    int note, velocity;
    long at;
    bool off;
};

struct ArpeggiatorTest : ::testing::Test
{
    Arpeggiator arp;
    Arpeggiator::Settings settings;
    Arpeggiator::HostPosition host; // no host information: free running
    long elapsed = 0;

    ArpeggiatorTest()
    {
        arp.prepare (rate);
        // Full level on all 16 steps leaves no rests, so by default each step gives a note and its
        // velocity is not scaled down.
        for (int step = 0; step < 16; ++step)
            arp.setStep (0, step, 127);
        settings.on = true;
        settings.tempoBpm = 120.0; // 16ths of 6000 samples
        settings.stepsPerBeat = 4;
        settings.gate = 0.5;
    }

    std::vector<Heard> run (long samples, int block = 512)
    {
        std::vector<Heard> heard;
        Arpeggiator::Event events[Arpeggiator::maxEvents];
        for (long done = 0; done < samples; done += block)
        {
            // The last block is cut to what is left: 3000 samples in blocks of 512 are five whole
            // blocks and one of 440. The arpeggiator's clock thus stops exactly at samples.
            const auto count = static_cast<int> (std::min<long> (block, samples - done));
            const auto n = arp.process (count, settings, host, events, Arpeggiator::maxEvents);
            for (int i = 0; i < n; ++i)
                heard.push_back (
                    { events[i].note, events[i].velocity, elapsed + events[i].offset, events[i].off });
            // Moved on only after the events are stored, because their offsets count from the
            // start of this block.
            elapsed += count;
        }
        return heard;
    }

    /** n steps of 6000 samples, ending half a step before the next so no step sits on the edge. */
    std::vector<Heard> runSteps (int n) { return run (n * 6000L - 3000); }

    static std::vector<int> notesOf (const std::vector<Heard>& heard)
    {
        std::vector<int> notes;
        for (const auto& h : heard)
            if (!h.off)
                notes.push_back (h.note);
        return notes;
    }

    void holdChord()
    {
        arp.hold (c4, 100);
        arp.hold (e4, 100);
        arp.hold (g4, 100);
    }
};

TEST_F (ArpeggiatorTest, EachDirectionWalksTheHeldKeysOverTheOctaves)
{
    struct Case
    {
        const char* what;
        std::int32_t direction;
        int octaves;
        std::vector<int> notes;
    };
    // Up Down plays neither end twice: the six notes over two octaves make a cycle of ten, so the
    // eleventh note is 60 again. An octave count of 9 acts as 3, giving nine notes before the
    // pattern repeats, and 0 acts as 1.
    const std::vector<Case> cases {
        { "Up, 2 octaves", Arpeggiator::up, 2, { 60, 64, 67, 72, 76, 79, 60, 64, 67, 72, 76, 79 } },
        { "Down", Arpeggiator::down, 1, { 67, 64, 60, 67, 64, 60, 67, 64, 60, 67, 64, 60 } },
        { "Up Down, 2 octaves", Arpeggiator::upDown, 2, { 60, 64, 67, 72, 76, 79, 76, 72, 67, 64, 60, 64 } },
        { "octaves clamped to 3", Arpeggiator::up, 9, { 60, 64, 67, 72, 76, 79, 84, 88, 91, 60, 64, 67 } },
        { "octaves clamped to 1", Arpeggiator::up, 0, { 60, 64, 67, 60, 64, 67, 60, 64, 67, 60, 64, 67 } },
    };

    for (const auto& c : cases)
    {
        // Clears the held keys and the pattern position, so each case begins at its own first note
        // instead of where the last case stopped.
        arp.reset();
        holdChord();
        settings.direction = c.direction;
        settings.octaves = c.octaves;
        EXPECT_EQ (notesOf (runSteps (12)), c.notes) << c.what;
    }
}

TEST_F (ArpeggiatorTest, AsPlayedKeepsTheOrderOfPressingAndRandomDrawsFromItsSeed)
{
    arp.hold (g4, 100);
    arp.hold (c4, 100);
    arp.hold (e4, 100);
    settings.direction = Arpeggiator::asPlayed;
    EXPECT_EQ (notesOf (runSteps (6)), (std::vector<int> { g4, c4, e4, g4, c4, e4 }));

    // The first draws of xorshift32 from 0x2545F491 pick indices into C4 E4 G4.
    arp.reset();
    holdChord();
    settings.direction = Arpeggiator::random;
    std::uint32_t x = 0x2545F491u;
    std::vector<int> expected;
    for (int i = 0; i < 10; ++i)
    {
        // The generator is repeated here with one draw per step. Its state must not be 0, since
        // xorshift would then give 0 for ever. The remainder by 3 picks among the held keys in
        // rising order.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        expected.push_back (std::vector<int> { c4, e4, g4 }[x % 3]);
    }
    const auto first = notesOf (runSteps (10));
    EXPECT_EQ (first, expected);

    // reset restarts the same draws.
    arp.reset();
    holdChord();
    EXPECT_EQ (notesOf (runSteps (10)), first);
}

TEST_F (ArpeggiatorTest, StepLevelsScaleTheVelocityAndARestDoesNotAdvance)
{
    arp.hold (c4, 100);
    arp.hold (e4, 30);
    arp.hold (g4, 127);
    arp.setStep (0, 1, 0);  // a rest
    arp.setStep (0, 2, 64); // half level
    const auto heard = runSteps (4);

    std::vector<Heard> ons;
    for (const auto& h : heard)
        if (!h.off)
            ons.push_back (h);
    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[0].note, c4);
    EXPECT_EQ (ons[0].velocity, 114); // (100 / 2 + 64) x 127 / 127
    EXPECT_EQ (ons[0].at, 0);
    EXPECT_EQ (ons[1].note, e4); // the rest took no note
    // The division drops the fraction: 15 + 64 = 79, and 79 x 64 / 127 gives 39.
    EXPECT_EQ (ons[1].velocity, (30 / 2 + 64) * 64 / 127);
    EXPECT_EQ (ons[1].at, 12000);
    EXPECT_EQ (ons[2].note, g4);
    // 127 / 2 rounds down to 63, so the highest velocity comes out as 63 + 64 = 127 and does not
    // pass the MIDI limit.
    EXPECT_EQ (ons[2].velocity, 127);
    EXPECT_EQ (ons[2].at, 18000);

    // An octave above a held key that nobody holds plays at 100.
    arp.reset();
    arp.hold (c4, 10);
    settings.octaves = 2;
    for (int step = 0; step < 16; ++step)
        arp.setStep (0, step, 127);
    const auto octave = runSteps (2);
    ASSERT_EQ (notesOf (octave), (std::vector<int> { c4, c4 + 12 }));
    EXPECT_EQ (octave[0].velocity, (10 / 2 + 64));
    // Index 1 holds the end of the first C4, so the second note starts at index 2. The unheld C5
    // counts as velocity 100: 50 + 64 = 114.
    EXPECT_EQ (octave[2].velocity, 114);
}

TEST_F (ArpeggiatorTest, TheGateSetsWhenEachNoteEnds)
{
    holdChord();
    settings.gate = 1.0;
    auto heard = runSteps (3);
    // Each note ends at the next step, before the next begins.
    ASSERT_GE (heard.size(), 5u);
    EXPECT_TRUE (heard[1].off);
    EXPECT_EQ (heard[1].note, c4);
    EXPECT_EQ (heard[1].at, 6000);
    EXPECT_FALSE (heard[2].off);
    EXPECT_EQ (heard[2].at, 6000);

    arp.reset();
    holdChord();
    settings.gate = 0.1;
    // The first run moved the clock on; from 0 again, the end of the note can be given as 0.1 x
    // 6000 = 600.
    elapsed = 0;
    heard = runSteps (1);
    ASSERT_EQ (heard.size(), 2u);
    EXPECT_TRUE (heard[1].off);
    EXPECT_EQ (heard[1].at, 600);
}

TEST_F (ArpeggiatorTest, FollowingAStoppedHostRunsAtItsOwnTempo)
{
    holdChord();
    settings.followHost = true;
    settings.tempoBpm = 150.0; // 16ths of 4800 samples
    host.valid = true;
    host.playing = false;
    // This tempo must not count while the host stands still: at 60 BPM the steps would lie 12000
    // samples apart instead of 4800.
    host.tempoBpm = 60.0;
    host.quarterNotes = 37.0;

    std::vector<long> starts;
    for (const auto& h : run (4 * 4800 - 2400))
        if (!h.off)
            starts.push_back (h.at);
    EXPECT_EQ (starts, (std::vector<long> { 0, 4800, 9600, 14400 }));
}

TEST_F (ArpeggiatorTest, HoldsSixteenKeysAndIgnoresTheSeventeenth)
{
    // Notes 40 to 56 are 17 keys, so 56 is the one refused. That is why the downward pattern below
    // starts at 55.
    for (int note = 40; note < 57; ++note)
        arp.hold (note, 90);
    EXPECT_EQ (arp.heldCount(), 16);
    arp.hold (45, 20); // held already: only its velocity changes
    EXPECT_EQ (arp.heldCount(), 16);

    settings.direction = Arpeggiator::down;
    EXPECT_EQ (notesOf (runSteps (1)), (std::vector<int> { 55 }));

    // Letting one key go frees its place, and the key refused before is now accepted.
    arp.release (55);
    arp.hold (56, 90);
    EXPECT_EQ (arp.heldCount(), 16);
    arp.reset();
    for (const auto note : { 50, 52, 54 })
        arp.hold (note, 90);
    arp.release (52);
    settings.direction = Arpeggiator::up;
    EXPECT_EQ (notesOf (runSteps (2)), (std::vector<int> { 50, 54 }));
}

TEST_F (ArpeggiatorTest, SwitchingOffEndsTheNoteAndRestartsThePatternAtStepZero)
{
    holdChord();
    // A full gate keeps E4 sounding past the end of the next run, which stops halfway through its
    // step. Switching off then has a note to end.
    settings.gate = 1.0;
    EXPECT_EQ (notesOf (runSteps (2)), (std::vector<int> { c4, e4 })); // E4 still sounds

    settings.on = false;
    auto heard = run (512);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_TRUE (heard[0].off);
    EXPECT_EQ (heard[0].note, e4);
    EXPECT_EQ (arp.soundingNote(), -1);
    EXPECT_EQ (arp.heldCount(), 3); // the held keys stay

    settings.on = true;
    EXPECT_EQ (notesOf (runSteps (3)), (std::vector<int> { c4, e4, g4 }));

    // Letting go of every key ends the sounding note at the start of the next stretch.
    for (const auto note : { c4, e4, g4 })
        arp.release (note);
    heard = run (512);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_TRUE (heard[0].off);
    // run has already moved elapsed past its 512 samples, so this position is offset 0 of that
    // block.
    EXPECT_EQ (heard[0].at, elapsed - 512);
}

TEST_F (ArpeggiatorTest, SwitchingOffAfterEveryKeyIsLetGoStillRestartsThePattern)
{
    holdChord();
    EXPECT_EQ (notesOf (runSteps (2)), (std::vector<int> { c4, e4 }));
    for (const auto note : { c4, e4, g4 })
        arp.release (note);
    run (512); // the clock stops, the pattern stays at its third step

    settings.on = false;
    // No note sounds any more, so there is nothing to end. The block is still needed: without the
    // restart it brings, the next chord would begin at the third step, on G4.
    EXPECT_TRUE (run (512).empty());
    EXPECT_FALSE (arp.running());

    settings.on = true;
    holdChord();
    EXPECT_EQ (notesOf (runSteps (3)), (std::vector<int> { c4, e4, g4 }));
}

TEST_F (ArpeggiatorTest, ProcessAllocatesNothing)
{
    holdChord();
    settings.octaves = 3;
    Arpeggiator::Event events[Arpeggiator::maxEvents];
    testing::CountingScope scope;
    for (int block = 0; block < 400; ++block)
    {
        settings.direction = block % 5;
        // Off in blocks 0, 97, 194, 291 and 388, while the direction changes with each block, so
        // the counted stretch includes both kinds of switching.
        settings.on = block % 97 != 0;
        arp.process (64, settings, host, events, Arpeggiator::maxEvents);
    }
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::qkeys
