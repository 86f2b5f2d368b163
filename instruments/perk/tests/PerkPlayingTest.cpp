/*
 * Tests how the processor shapes notes, applies its effects, runs its step sequencer and restores
 * a state. Many shaping and sequencer tests call noteStarted or generateNotes directly and compare
 * numbers, so they need no pack; the sound tests render the pack's constant levels and read
 * samples. Humanize draws from a seeded run that reset starts again, so a test comparing two runs
 * has to bring both to the same start. Sample counts assume 48 kHz.
 */
#include "instruments/perk/tests/PerkFixtures.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace corvane::perk
{
namespace
{
using namespace fixtures;

struct Shaped
{
    int velocity, offset;
    bool operator== (const Shaped& o) const { return velocity == o.velocity && offset == o.offset; }
};

// noteStarted rewrites velocity and offset in place, so each round starts from fresh copies and
// changes do not pile up. samples is the block length that limits the offset. The random run moves
// on from call to call.
std::vector<Shaped> shapeMany (Processor& perk, int count, int velocityIn, int offsetIn, int samples)
{
    std::vector<Shaped> out;
    for (int i = 0; i < count; ++i)
    {
        int v = velocityIn, o = offsetIn;
        perk.noteStarted (48, v, o, samples);
        out.push_back ({ v, o });
    }
    return out;
}

TEST (PerkShaping, HumanizeStaysWithinTwelveMillisecondsAndAQuarterOfTheVelocityRange)
{
    LoadedPerk p (false);
    auto& perk = *p.perk;
    const auto plain = shapeMany (perk, 50, 90, 10, 100000);
    for (const auto& s : plain)
        EXPECT_EQ (s, (Shaped { 90, 10 }));

    set (perk, "humanize", 100.0f);
    perk.reset();
    const auto first = shapeMany (perk, 2000, 64, 0, 100000);
    perk.reset();
    EXPECT_EQ (shapeMany (perk, 2000, 64, 0, 100000), first); // reseeded: the same run again
    int latest = 0, lowest = 127, highest = 0;
    for (const auto& s : first)
    {
        latest = std::max (latest, s.offset);
        lowest = std::min (lowest, s.velocity);
        highest = std::max (highest, s.velocity);
        EXPECT_GE (s.offset, 0);
    }
    // 12 ms at 48 kHz is 576 samples, and a quarter of 128 is 32, so 64 may land from 32 to 96.
    // The bounds of 500, 40 and 88 demand that the 2000 draws come near those limits; a humanize
    // that did almost nothing would pass without them.
    EXPECT_LE (latest, 576);
    EXPECT_GT (latest, 500);
    EXPECT_GE (lowest, 64 - 32);
    EXPECT_LE (highest, 64 + 32);
    EXPECT_LT (lowest, 40);
    EXPECT_GT (highest, 88);

    // Never past the block, and the velocity stays a MIDI one.
    for (const auto& s : shapeMany (perk, 500, 127, 60, 64))
    {
        // From offset 60 a delay of more than 4 samples would overshoot the block. 64 itself is
        // allowed: it stands for the first sample of the next block.
        EXPECT_LE (s.offset, 64);
        EXPECT_LE (s.velocity, 127);
    }
    for (const auto& s : shapeMany (perk, 500, 1, 0, 64))
        EXPECT_GE (s.velocity, 1);
}

TEST (PerkShaping, VelocitySensitivityPullsTowardsTheTop)
{
    LoadedPerk p (false);
    auto& perk = *p.perk;
    struct Case
    {
        float sensitivity, humanizeAmount;
        int in, expected;
    };
    // Sensitivity sets how much of the gap to 127 is kept: at 50, 127 - 0.5 × (127 - 27) = 77. At
    // 0 the answer is 127 whatever humanize does, and an incoming 0 is raised to 1 so it is not
    // taken for a note-off.
    const Case cases[] = { { 0, 0, 1, 127 },  { 0, 100, 1, 127 }, { 0, 100, 127, 127 },
                           { 50, 0, 27, 77 }, { 100, 0, 27, 27 }, { 100, 0, 0, 1 } };
    for (const auto& c : cases)
    {
        set (perk, "velocity", c.sensitivity);
        set (perk, "humanize", c.humanizeAmount);
        for (const auto& s : shapeMany (perk, 20, c.in, 0, 512))
            EXPECT_EQ (s.velocity, c.expected) << c.sensitivity << " " << c.in;
    }
}

TEST (PerkShaping, ANotePushedToTheBlocksEndSoundsAtTheNextBlocksFirstSample)
{
    LoadedPerk p (true, 48000.0, 64);
    ASSERT_TRUE (p.loaded);
    set (*p.perk, "humanize", 100.0f);
    // 63 is the block's last sample, so a delay of one sample or more carries the note to offset
    // 64, which the next block has to play at its sample 0.
    const auto first = p.render (64, noteAt (48, 63));
    EXPECT_EQ (first.getMagnitude (0, 64), 0.0f);
    const auto second = p.render (64);
    EXPECT_GT (std::abs (second.getSample (0, 0)), 0.0f);
}

TEST (PerkShaping, EnvelopeOverridesKeepThePacksOwnAtTheDefaults)
{
    struct Case
    {
        float attack, decay, sustain, release;
        Processor::Envelope expected;
    };
    // -1 means the pack's own value stays. Attack 0, sustain 1 and release 2000 ms give it, while
    // decay depends on sustain: in the second row it is at its default of 180 and still becomes
    // 0.18 s, as sustain has left 1. A release of 1999.4 ms already counts as an override.
    const Case cases[] = {
        { 0, 180, 1, 2000, { -1, -1, -1, -1 } },
        { 0, 180, 0.5f, 2000, { -1, 0.18, 0.5, -1 } },
        { 25, 220, 0.998f, 1200, { 0.025, 0.22, 0.998, 1.2 } },
        { 0.1f, 90, 0, 1999.4f, { 0.0001, 0.09, 0, 1.9994 } },
    };
    for (const auto& c : cases)
    {
        const auto e = Processor::envelopeOf (c.attack, c.decay, c.sustain, c.release);
        EXPECT_NEAR (e.attackSeconds, c.expected.attackSeconds, 1e-6);
        EXPECT_NEAR (e.decaySeconds, c.expected.decaySeconds, 1e-6);
        EXPECT_NEAR (e.sustainLevel, c.expected.sustainLevel, 1e-6);
        EXPECT_NEAR (e.releaseSeconds, c.expected.releaseSeconds, 1e-4);
    }
}

TEST (PerkShaping, ASustainOverrideIsHeardOnTheNextHit)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    // Reads the held level at sample 41 × 512 + 256 = 21248, before the hit's 24000 frames run out
    // and well after a 20 ms decay, which is 960 samples. The first hit has ended by the time of
    // the second reading.
    const auto level = [&p]
    {
        p.render (512, noteAt (48, 0));
        for (int i = 0; i < 40; ++i)
            p.render (512);
        return p.render (512).getSample (0, 256);
    };
    const float full = level();
    set (*p.perk, "sustain", 0.5f);
    set (*p.perk, "decay", 20.0f);
    const float half = level();
    EXPECT_GT (full, 0.0f);
    EXPECT_NEAR (half / full, 0.5f, 0.02f);
}

TEST (PerkEffects, RoomLevelFollowsTheLargerOfReverbAndTheWheel)
{
    struct Case
    {
        float reverbPercent;
        int wheel;
        double db;
    };
    // The values fit 30 × (x - 1) dB, with x the larger of the two as a fraction: 1 % gives 30 ×
    // -0.99 = -29.7. Zero stands apart at -60, not the -30 that line would reach.
    for (const auto& c : { Case { 0, 127, 0.0 }, Case { 0, 0, -60.0 }, Case { 100, 0, 0.0 },
                           Case { 1, 0, -29.7 }, Case { 50, 127, 0.0 } })
        EXPECT_NEAR (Processor::roomLevelDb (c.reverbPercent, c.wheel), c.db, 1e-9);
}

/** The level of hit 0 in each channel once the stages have glided to their settings. */
std::pair<float, float> steadyLevels (LoadedPerk& p, int channels)
{
    const auto block = p.render (12000, noteAt (48, 0), channels);
    return { block.getSample (0, 11000), channels > 1 ? block.getSample (1, 11000) : 0.0f };
}

TEST (PerkEffects, PanIsEqualPowerWithUnityInTheMiddle)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    const auto centre = steadyLevels (p, 2);
    ASSERT_GT (centre.first, 0.0f);
    EXPECT_FLOAT_EQ (centre.first, centre.second);
    set (*p.perk, "source1pan", -1.0f);
    // The last hit has 12000 frames left, enough to sound under sample 11000 of the next block, so
    // reset comes before the next reading.
    p.perk->reset();
    const auto left = steadyLevels (p, 2);
    EXPECT_NEAR (left.first, centre.first * std::sqrt (2.0f), 1e-4f);
    EXPECT_NEAR (left.second, 0.0f, 1e-6f);
    set (*p.perk, "source1pan", 0.5f);
    p.perk->reset();
    const auto right = steadyLevels (p, 2);
    // The angle is (pan + 1) × π / 4, here 67.5 degrees. The factor √2 brings the centre to 1, so
    // this pan gives about 0.54 on the left and 1.31 on the right.
    const double theta = 1.5 * juce::MathConstants<double>::pi / 4.0;
    EXPECT_NEAR (right.first, centre.first * std::cos (theta) * std::sqrt (2.0), 1e-4);
    EXPECT_NEAR (right.second, centre.first * std::sin (theta) * std::sqrt (2.0), 1e-4);
}

TEST (PerkEffects, AMonoOutputSkipsPanAndRoomButKeepsTheTone)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    ASSERT_TRUE (p.perk->setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    p.perk->prepareToPlay (48000.0, 512);
    const float plain = steadyLevels (p, 1).first;
    ASSERT_GT (plain, 0.0f);
    set (*p.perk, "source1pan", -1.0f);
    set (*p.perk, "reverb", 100.0f);
    p.perk->reset();
    // Either stage would show here: hard left raises the left channel by √2, and the open room
    // adds its own signal.
    EXPECT_FLOAT_EQ (steadyLevels (p, 1).first, plain);
    set (*p.perk, "tone", 0.0f);
    p.perk->reset();
    // Tilted all the way down the highs drop and the lows (a constant level) rise by 6 dB.
    EXPECT_NEAR (steadyLevels (p, 1).first / plain, std::pow (10.0f, 6.0f / 20.0f), 0.05f);
}

TEST (PerkEffects, TheWheelOpensTheRoomOnAStereoOutput)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    // Sets the wheel without a controller event. Reverb is at 0, so the wheel alone brings the
    // room to 0 dB, a level of 1.0, once the glide is over.
    p.perk->setModulation (127);
    p.render (12000);
    EXPECT_NEAR (p.perk->roomStage().reverbLevel(), 1.0, 1e-3);
}

// Runs the sequencer without audio: generateNotes fills a fixed array and the result keeps just
// the events made. The play head starts stopped, so the sequencer goes by its own tempo.
struct SequencerRun
{
    SequencerRun()
    {
        p.perk->setPlayHead (&head);
        head.playing = false;
    }

    std::vector<melodic::GeneratedNote> run (int samples)
    {
        std::array<melodic::GeneratedNote, 64> notes {};
        const int made = p.perk->generateNotes (samples, notes.data(), (int) notes.size());
        return { notes.begin(), notes.begin() + made };
    }

    LoadedPerk p { false };
    TestPlayHead head;
};

struct Note
{
    int note, velocity, offset;
    bool off;
    bool operator== (const Note& o) const
    {
        return note == o.note && velocity == o.velocity && offset == o.offset && off == o.off;
    }
};

std::ostream& operator<< (std::ostream& out, const Note& n)
{
    return out << (n.off ? "off " : "on ") << n.note << " v" << n.velocity << " @" << n.offset;
}

std::vector<Note> notesOf (const std::vector<melodic::GeneratedNote>& notes)
{
    std::vector<Note> list;
    for (const auto& n : notes)
        list.push_back ({ n.note, n.velocity, n.sampleOffset, n.noteOff });
    return list;
}

TEST (PerkSequencer, StepsFollowTheStepSizeSwingAndGate)
{
    struct Case
    {
        float division, swing;
        std::vector<Note> expected;
    };
    // At 120 BPM a 1/16 step is 6000 samples and the gate is 90 % of it, so the off comes at 5400.
    // Swing 50 delays the second step by a quarter of a step, 1500, to 7500; its off at 12900 is
    // past the 12000 samples run and so not in the list. Division 1, 1/8T, gives 8000 and 7200.
    const Case cases[] = {
        { 2,
          0,
          { { 60, 104, 0, false },
            { 60, 0, 5400, true },
            { 60, 104, 6000, false },
            { 60, 0, 11400, true } } },
        { 2, 50, { { 60, 104, 0, false }, { 60, 0, 5400, true }, { 60, 104, 7500, false } } },
        { 1, 0, { { 60, 104, 0, false }, { 60, 0, 7200, true }, { 60, 104, 8000, false } } },
    };
    for (const auto& c : cases)
    {
        SequencerRun s;
        s.p.perk->setRowKey (0, 60);
        s.p.perk->setStep (0, 0, 104);
        s.p.perk->setStep (0, 1, 104);
        set (*s.p.perk, "seqdiv", c.division);
        set (*s.p.perk, "seqswing", c.swing);
        set (*s.p.perk, "seqrun", 1.0f);
        EXPECT_EQ (notesOf (s.run (12000)), c.expected) << c.division << " " << c.swing;
    }
}

TEST (PerkSequencer, StoppingReleasesEverySoundingRowAtOnce)
{
    SequencerRun s;
    s.p.perk->setStep (1, 0, 127);
    s.p.perk->setStep (3, 0, 64);
    set (*s.p.perk, "seqrun", 1.0f);
    // 512 samples are well short of the 5400 gate, so both rows are still held when the sequencer
    // stops. With no key set, these rows play 48 plus their number, hence 49 and 51.
    EXPECT_EQ (s.run (512).size(), 2u);
    EXPECT_EQ (s.p.perk->currentStep(), 0);
    set (*s.p.perk, "seqrun", 0.0f);
    EXPECT_EQ (notesOf (s.run (512)), (std::vector<Note> { { 49, 0, 0, true }, { 51, 0, 0, true } }));
    EXPECT_EQ (s.p.perk->currentStep(), -1);
    EXPECT_TRUE (s.run (512).empty());
}

TEST (PerkSequencer, FollowsTheHostOnlyWhileItPlays)
{
    SequencerRun s;
    set (*s.p.perk, "seqrun", 1.0f);
    set (*s.p.perk, "seqtempo", 60.0f); // 12000 samples a step on its own
    s.head.quarters = 7.0;
    s.run (6000);
    EXPECT_EQ (s.p.perk->currentStep(), 0);
    s.run (6000);
    EXPECT_EQ (s.p.perk->currentStep(), 1);

    s.head.playing = true; // 120 BPM: 6000 samples a step
    s.head.quarters = 2.0;
    s.run (6000);
    // Quarter 2 is step 8, and the 6000 samples reach the start of step 9: currentStep tells where
    // the block ended.
    EXPECT_EQ (s.p.perk->currentStep(), 9);

    s.head.playing = false;
    s.run (6000);
    // 6000 samples are half a step at 60 BPM, so step 0 shows the sequencer's own clock starting
    // from the top, not going on from step 9.
    EXPECT_EQ (s.p.perk->currentStep(), 0);

    s.head.known = false; // no transport at all: its own tempo as well
    s.run (12000);
    EXPECT_EQ (s.p.perk->currentStep(), 1);
}

TEST (PerkSequencer, AnEditorsCellReachesTheNextBlockWhileBlocksRun)
{
    SequencerRun s;
    set (*s.p.perk, "seqrun", 1.0f);
    EXPECT_TRUE (s.run (6000).empty()); // step 0 of an empty pattern
    s.p.perk->setStep (2, 1, 104);
    EXPECT_EQ (notesOf (s.run (6000)), (std::vector<Note> { { 50, 104, 0, false }, { 50, 0, 5400, true } }));

    // Editing while another thread renders: every cell written is read back whole and the
    // blocks keep their events sorted and inside the block.
    std::atomic<bool> done { false };
    std::atomic<int> badEvents { 0 };
    std::thread audio (
        [&]
        {
            std::array<melodic::GeneratedNote, 64> notes {};
            while (!done.load())
            {
                const int made = s.p.perk->generateNotes (256, notes.data(), (int) notes.size());
                for (int i = 0; i < made; ++i)
                    if (notes[(std::size_t) i].sampleOffset < 0 ||
                        notes[(std::size_t) i].sampleOffset > 256 ||
                        (i > 0 &&
                         notes[(std::size_t) i].sampleOffset < notes[(std::size_t) i - 1].sampleOffset))
                        badEvents.fetch_add (1);
            }
        });
    // Values shift by 7 a round, so the writer keeps changing cells the other thread is reading.
    // After the join the cells must hold round 19's: row 0, step 0 is 133 % 128 = 5.
    for (int round = 0; round < 20; ++round)
        for (int row = 0; row < Processor::sequencerRows; ++row)
            for (int step = 0; step < 16; ++step)
                s.p.perk->setStep (row, step, (round * 7 + row * 16 + step) % 128);
    done.store (true);
    audio.join();
    EXPECT_EQ (badEvents.load(), 0);
    for (int row = 0; row < Processor::sequencerRows; ++row)
        for (int step = 0; step < 16; ++step)
            EXPECT_EQ (s.p.perk->stepVelocity (row, step), (19 * 7 + row * 16 + step) % 128);
}

TEST (PerkPlaying, ARestoredProjectPlaysItsPatternExactlyAsSaved)
{
    LoadedPerk saved;
    ASSERT_TRUE (saved.loaded);
    ASSERT_TRUE (saved.perk->setPatternText ("f...d...f...d..."
                                             "..9...9...9...9."
                                             "3333333333333333"
                                             "....f.......f..."));
    saved.perk->setRowKey (3, 59);
    for (const auto& [id, v] : std::vector<std::pair<const char*, float>> { { "seqrun", 1 },
                                                                            { "seqswing", 30 },
                                                                            { "humanize", 60 },
                                                                            { "reverb", 45 },
                                                                            { "source2pan", 0.6f },
                                                                            { "tone", 70 },
                                                                            { "sustain", 0.5f } })
        set (*saved.perk, id, v);
    for (int block = 0; block < 8; ++block)
        saved.render (512);
    juce::MemoryBlock state;
    saved.perk->getStateInformation (state);

    LoadedPerk restored (false);
    // No pack was written for this one, so the pack it installs has to come by way of the saved
    // state.
    restored.perk->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (waitFor ([&] { return restored.perk->isPackInstalled(); }));
    EXPECT_EQ (restored.perk->patternText(), saved.perk->patternText());
    EXPECT_EQ (restored.perk->rowKey (3), 59);

    // saved has already played eight blocks. Preparing both again starts the random run, the
    // sequencer and the effects from the same point; humanize at 60 would otherwise draw different
    // values and the exact comparison would fail.
    saved.perk->prepareToPlay (48000.0, 512);
    restored.perk->prepareToPlay (48000.0, 512);
    for (int block = 0; block < 24; ++block)
    {
        const auto a = saved.render (512);
        const auto b = restored.render (512);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "block " << block << " sample " << i;
    }
    // Two silent processors would be equal as well, so something must be sounding.
    EXPECT_GT (saved.perk->soundingVoices(), 0);
}

TEST (PerkPlaying, ABlockAllocatesNothingWithTheSequencerAndHumanizeRunning)
{
    LoadedPerk p;
    ASSERT_TRUE (p.loaded);
    TestPlayHead head;
    p.perk->setPlayHead (&head);
    // Fills the 64 cells with velocities 40, 60, 80 and 100 by row, so four notes start on each
    // step.
    for (int step = 0; step < 16; ++step)
        for (int row = 0; row < 4; ++row)
            p.perk->setStep (row, step, 40 + 20 * row);
    for (const auto& [id, v] : std::vector<std::pair<const char*, float>> { { "seqrun", 1 },
                                                                            { "humanize", 100 },
                                                                            { "reverb", 60 },
                                                                            { "source3pan", -0.4f },
                                                                            { "source5pitch", 3 },
                                                                            { "sustain", 0.4f },
                                                                            { "attack", 20 },
                                                                            { "release", 300 },
                                                                            { "filtertype", 2 },
                                                                            { "cutoff", 900 } })
        set (*p.perk, id, v);
    // The buffers are set up before counting begins, and ensureSize reserves room so that addEvent
    // in the loop need not allocate; clear keeps that storage.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    p.render (512); // the first block settles the stages
    testing::Counts counts;
    {
        const testing::CountingScope scope;
        // 40 blocks are 20480 samples, which after the first block cross the steps at 6000, 12000
        // and 18000, so note starts and releases are counted too.
        for (int block = 0; block < 40; ++block)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 50 + block % 8, (juce::uint8) 90), block % 512);
            buffer.clear();
            p.perk->processBlock (buffer, midi);
            midi.clear();
        }
        counts = scope.counts();
    }
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    EXPECT_GT (p.perk->soundingVoices(), 0);
}
} // namespace
} // namespace corvane::perk
