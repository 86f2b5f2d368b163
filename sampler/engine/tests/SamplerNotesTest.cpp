/*
 * Checks what note events do to voices: which notes are refused, which take a source plays, what
 * cuts or releases a voice, and what reset clears. Takes and regions get distinct constant levels,
 * so the output level alone tells which of them sound, and slots send regions to separate buses
 * where two must be told apart. Since selection state lives in the sampler, the order of notes
 * within a test matters, and cases start from a fresh sampler.
 */
#include "sampler/engine/tests/SamplerFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

/** One source of three takes that sound 0.1, 0.2 and 0.3. */
Instrument threeTakes (int repeat, double resetAfterSilence)
{
    // The 200000 frames last over four seconds, so a held take does not run out during these
    // tests.
    std::vector<std::unique_ptr<Sample>> samples;
    for (float value : { 0.1f, 0.2f, 0.3f })
        samples.push_back (constantSample (value, 200000));
    auto instrument = instrumentOf (std::move (samples), { { 0, 1, 2 } });
    instrument.sources[0].repeat = repeat;
    instrument.sources[0].resetAfterSilence = resetAfterSilence;
    return instrument;
}

/** Plays note 60 and says which take sounds. */
int takeOf (Sampler& sampler, Recorder& recorder, std::size_t bus = 0)
{
    // Reads the take from the level: 0.2 rounds to 2 and gives take 1. This needs the previous
    // note 60 to have stopped by the fourth frame, since takes 0 and 1 sounding together would add
    // up to 0.3 and read as take 2.
    play (sampler, { 0 });
    recorder.render (sampler, 4);
    return (int) std::lround (recorder.last (bus) * 10.0f) - 1;
}

TEST (SamplerNotes, OutOfRangeNotesDoNothing)
{
    struct Case
    {
        const char* name;
        int note, channel;
        float velocity, amount;
    };
    // Each case spoils one argument of an otherwise playable note, so a voice that starts points
    // to that argument's check.
    const Case cases[] = {
        { "velocity 0", 60, 1, 0.0f, 1.0f },
        { "velocity above 1", 60, 1, 1.01f, 1.0f },
        { "velocity not a number", 60, 1, NAN, 1.0f },
        { "amount 1.5", 60, 1, 1.0f, 1.5f },
        { "negative amount", 60, 1, 1.0f, -0.1f },
        { "note 128", 128, 1, 1.0f, 1.0f },
        { "channel 0", 60, 0, 1.0f, 1.0f },
        { "channel 17", 60, 17, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sampler = prepared (singleSample (constantSample (0.5f)));
        play (sampler, { 0 }, c.note, c.velocity, c.channel, c.amount);
        EXPECT_EQ (sampler.activeVoices(), 0);
    }
    auto sampler = prepared (singleSample (constantSample (0.5f)));
    // The instrument has only region 0, so both indices lie past the end and must be skipped.
    play (sampler, { 5, 9 });
    EXPECT_EQ (sampler.activeVoices(), 0);
}

TEST (SamplerNotes, TinyVelocityIsHeldAsOneAndReleaseTriggersSoundAtTheReleaseVelocity)
{
    struct Case
    {
        const char* name;
        float velocity;
        int releaseVelocity;
        float expectedGain;
    };
    // Velocities become whole steps of 127: 0.003 comes to 0.38 and would round to 0, so it is
    // raised to 1, while 0.5 comes to 63.5 and rounds to 64. A release velocity of 0 means none
    // was given.
    const Case cases[] = {
        { "0.003 is held as 1", 0.003f, 0, 1.0f / 127.0f },
        { "note-on velocity when none is given", 0.5f, 0, 64.0f / 127.0f },
        { "given release velocity", 1.0f, 32, 32.0f / 127.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::unique_ptr<Sample>> samples;
        samples.push_back (constantSample (0.5f));
        samples.push_back (constantSample (0.8f));
        auto instrument = instrumentOf (std::move (samples), { { 0 }, { 1 } });
        // Starts on note-off instead of note-on, and slot 1 puts it on the second bus, away from
        // the held region.
        instrument.regions[1].trigger = 1;
        instrument.regions[1].slot = 1;
        auto sampler = prepared (std::move (instrument));
        Recorder recorder (2);
        // Only region 0 is passed here; the sampler has to find the release region by itself when
        // the note ends.
        play (sampler, { 0 }, 60, c.velocity);
        recorder.render (sampler, 4);
        sampler.noteOff (60, 1, c.releaseVelocity);
        recorder.render (sampler, 4);
        EXPECT_FLOAT_EQ (recorder.last (1), 0.8f * c.expectedGain);
        // Region 0 has no release, so its bus is already silent while the release sample plays.
        EXPECT_EQ (recorder.last (0), 0.0f);
    }
}

TEST (SamplerNotes, CycleRestartsAfterSilence)
{
    struct Case
    {
        const char* name;
        double resetAfterSilence;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "restarts after a second", 1.0, { 0, 1, 2, 0, 0, 1 } },
        { "never restarts with 0", 0.0, { 0, 1, 2, 0, 1, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sampler = prepared (threeTakes (0, c.resetAfterSilence));
        Recorder recorder;
        std::vector<int> takes;
        for (int n = 0; n < 4; ++n)
            takes.push_back (takeOf (sampler, recorder));
        // No note-off is sent, so the fourth note sounds right through this second. The restart
        // therefore depends on the time since the source last started a note, not on silent
        // output.
        recorder.render (sampler, 48000);
        takes.push_back (takeOf (sampler, recorder));
        takes.push_back (takeOf (sampler, recorder));
        EXPECT_EQ (takes, c.expected);
    }
}

// Notes played while round robin is off must not move the remembered place. In the cycling case
// the takes go 0, 1, then 0 four times, then 2; had the forced notes counted as the last take, the
// cycle would give 1 again and equal second. In the random case, second is still the take to
// avoid.
TEST (SamplerNotes, RoundRobinOffPlaysTheFirstTakeAndOnAgainGoesOnWhereItWas)
{
    for (const int repeat : { 0, 1 })
    {
        SCOPED_TRACE (repeat);
        auto sampler = prepared (threeTakes (repeat, 0.0));
        Recorder recorder;
        EXPECT_TRUE (sampler.roundRobin());
        EXPECT_EQ (takeOf (sampler, recorder), 0);
        const int second = takeOf (sampler, recorder);
        EXPECT_NE (second, 0);
        sampler.setRoundRobin (false);
        EXPECT_FALSE (sampler.roundRobin());
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ (takeOf (sampler, recorder), 0) << n;
        sampler.setRoundRobin (true);
        EXPECT_NE (takeOf (sampler, recorder), second);
    }
}

// After the fixed first take the choice varies, so the test checks rules rather than a sequence:
// no take follows itself, and all three turn up within 200 notes. The second round shows that
// reset brings back the start at take zero.
TEST (SamplerNotes, RandomWithoutRepeatNeverRepeatsAndStartsAtTakeZero)
{
    // A round renders only about 800 frames, far less than the 10 s reset time, so the restart
    // rule cannot interfere.
    auto sampler = prepared (threeTakes (1, 10.0));
    Recorder recorder;
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ (takeOf (sampler, recorder), 0);
        std::set<int> seen;
        int previous = 0;
        for (int n = 0; n < 200; ++n)
        {
            const int take = takeOf (sampler, recorder);
            ASSERT_NE (take, previous) << n;
            seen.insert (take);
            previous = take;
        }
        EXPECT_EQ (seen.size(), 3u);
        sampler.reset();
    }
}

TEST (SamplerNotes, RegionsOfOneSourcePlayOneTake)
{
    auto instrument = threeTakes (1, 10.0);
    // A second region on the same source, sent to the other bus. The random choice must be made
    // once per note-on and shared; if each region drew its own take, the two levels would soon
    // differ.
    instrument.regions.push_back (plainRegion (0, 1));
    auto sampler = prepared (std::move (instrument));
    Recorder recorder (2);
    for (int n = 0; n < 20; ++n)
    {
        play (sampler, { 0, 1 });
        recorder.render (sampler, 4);
        ASSERT_EQ (recorder.last (0), recorder.last (1)) << n;
    }
}

TEST (SamplerNotes, ExclusiveGroupCutsSoundingVoicesButNotItsOwnCandidates)
{
    std::vector<std::unique_ptr<Sample>> samples;
    samples.push_back (constantSample (0.1f));
    samples.push_back (constantSample (0.2f));
    samples.push_back (constantSample (0.4f));
    auto instrument = instrumentOf (std::move (samples), { { 0 }, { 1 }, { 2 } });
    instrument.groups.push_back ({ "hats", true });
    for (auto& region : instrument.regions)
        region.group = 0;
    // Puts the voice to be cut on a bus of its own, apart from the two that replace it.
    instrument.regions[0].slot = 1;
    auto sampler = prepared (std::move (instrument));
    Recorder recorder (2);
    play (sampler, { 0 }, 42);
    recorder.render (sampler, 4);
    EXPECT_FLOAT_EQ (recorder.last (1), 0.1f);
    // A different note from 42, so the cut can only come from the group. Regions 1 and 2 belong to
    // it too, but start in the same note-on and must both survive: 0.2 + 0.4 = 0.6.
    play (sampler, { 1, 2 }, 46);
    // A single frame, because the cut voice must be silent from the first frame after the new
    // note-on.
    recorder.render (sampler, 1);
    EXPECT_EQ (recorder.last (1), 0.0f);
    EXPECT_FLOAT_EQ (recorder.last (0), 0.6f);
    EXPECT_EQ (sampler.activeVoices(), 2);
}

// The ramp shows the position: after 200 frames the last one read is frame 199, worth 0.2, so
// playback went on past the note-off at frame 100. Frame 299 is the sample's last, after which the
// output is zero and the voice is freed.
TEST (SamplerNotes, OneShotIgnoresNoteOff)
{
    auto instrument = singleSample (rampSample (300));
    instrument.regions[0].oneShot = true;
    auto sampler = prepared (std::move (instrument));
    Recorder recorder;
    play (sampler, { 0 });
    recorder.render (sampler, 100);
    sampler.noteOff (60, 1, 0);
    recorder.render (sampler, 100);
    EXPECT_FLOAT_EQ (recorder.last(), 0.2f);
    recorder.render (sampler, 200);
    EXPECT_FLOAT_EQ (recorder.left[0][299], 0.3f);
    EXPECT_EQ (recorder.left[0][300], 0.0f);
    EXPECT_EQ (sampler.activeVoices(), 0);
}

TEST (SamplerNotes, NoteOffReleasesAndAllNotesOffReleasesEveryHeldNote)
{
    auto instrument = singleSample (constantSample (0.5f));
    instrument.regions[0].release = 0.01;
    auto sampler = prepared (std::move (instrument));
    Recorder recorder;
    // The same key on three channels makes three separate notes. With note 72 added, four voices
    // at 0.5 sum to 2.0.
    for (int channel : { 1, 2, 16 })
        play (sampler, { 0 }, 60, 1.0f, channel);
    play (sampler, { 0 }, 72);
    recorder.render (sampler, 8);
    EXPECT_FLOAT_EQ (recorder.last(), 2.0f);
    sampler.noteOff (60, 3, 0); // not held: nothing
    sampler.noteOff (72, 1, 0);
    // Exactly the 0.01 s release at 48 kHz, so the released voice must be gone by the end of this
    // block.
    recorder.render (sampler, 480);
    EXPECT_EQ (sampler.activeVoices(), 3);
    sampler.allNotesOff();
    recorder.render (sampler, 480);
    EXPECT_EQ (sampler.activeVoices(), 0);
}

TEST (SamplerNotes, NextNoteEnvelopeAppliesToOneNoteOnly)
{
    auto sampler = prepared (singleSample (constantSample (1.0f)));
    Recorder recorder;
    // The attack is 480 frames, so frame 240 stands at half level. Both readings fall within this
    // rise, before decay or sustain could show.
    sampler.setNextNoteEnvelope (0.01, -1.0, 2.0);
    play (sampler, { 0 }, 60);
    recorder.render (sampler, 240);
    EXPECT_NEAR (recorder.last(), 0.5f, 1e-5f);
    play (sampler, { 0 }, 61);
    recorder.render (sampler, 1);
    // The second note is at full level on its first frame, having the region's own instant attack,
    // while the first note has climbed to 241/480.
    EXPECT_NEAR (recorder.last(), 1.0f + 241.0f / 480.0f, 1e-5f);
}

TEST (SamplerNotes, ResetSilencesEverything)
{
    auto sampler = prepared (threeTakes (0, 10.0));
    Recorder recorder;
    takeOf (sampler, recorder);
    takeOf (sampler, recorder);
    sampler.reset();
    // Voices must be gone as soon as reset returns, before anything more is rendered.
    EXPECT_EQ (sampler.activeVoices(), 0);
    recorder.render (sampler, 4);
    EXPECT_EQ (recorder.last(), 0.0f);
    // The cycle had played takes 0 and 1, so without the reset this note would be take 2.
    EXPECT_EQ (takeOf (sampler, recorder), 0);
}
} // namespace
} // namespace corvane::sampler
