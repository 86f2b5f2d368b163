/*
 * Drives a Player at 48 kHz and checks which notes come out, when, and with which articulation.
 * Fixture feeds in key events, lets block() run the pattern and the strummer, and stores what
 * falls due with its offset turned into an absolute sample time, so events from different blocks
 * can be compared. exactSettings() takes chance out of the strum, which is why the tests can
 * expect exact sample positions. PatternFixture puts a fixed step grid on top. The tests of
 * chooseArticulation and buildChord call those directly and need no blocks.
 */
#include "instruments/guitar/Player.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace corvane::guitar
{
namespace
{
using Due = Strummer::Due;

/** Settings that strum without randomness: no humanize, no timing spread, natural feel. */
EngineSettings exactSettings()
{
    EngineSettings settings;
    settings.humanize = 0.0;
    settings.timing = 0.0;
    settings.feel = 0;
    settings.realistic = false;
    settings.dynamics = 50.0;
    return settings;
}

/** A player driven block by block, as the processor drives it, collecting what comes due. */
struct Fixture
{
    Player player;
    EngineSettings settings = exactSettings();
    std::int64_t clock = 0;
    std::vector<std::pair<std::int64_t, Due>> events; ///< absolute time, event

    Fixture() { player.prepare (48000.0); }

    void block (int n)
    {
        // The order matters: the pattern adds its notes before flushChord closes the chord being
        // gathered, and popDue then hands out what falls within these n samples. Offsets count
        // from the start of this block, so the clock moves on after the events are stored.
        auto& strummer = player.strummer();
        strummer.copySettings (settings);
        player.runPattern (settings, n, {});
        strummer.flushChord();
        std::array<Due, Strummer::dueCapacity> out {};
        const int count = strummer.popDue (n, out.data(), (int) out.size());
        for (int i = 0; i < count; ++i)
            events.emplace_back (clock + out[(std::size_t) i].offset, out[(std::size_t) i]);
        player.advance (n);
        clock += n;
    }

    void on (int note, int position, int velocity = 100)
    {
        // The strummer works from its own copy of the settings, so a test that changes them
        // between two notes has the change in place before the next key event.
        player.strummer().copySettings (settings);
        player.handleNote (settings, true, note, velocity, position);
    }
    void off (int note, int position)
    {
        player.strummer().copySettings (settings);
        player.handleNote (settings, false, note, 0, position);
    }

    /** Time → note of every note-on. */
    std::vector<std::pair<std::int64_t, int>> noteOns() const
    {
        std::vector<std::pair<std::int64_t, int>> result;
        for (const auto& [time, event] : events)
            if (event.noteOn)
                result.emplace_back (time, event.note);
        return result;
    }
    std::vector<int> noteOnNotes() const
    {
        std::vector<int> result;
        for (const auto& [time, note] : noteOns())
            result.push_back (note);
        return result;
    }
    /** Notes whose last event is a note-on. */
    std::set<int> hanging() const
    {
        std::map<int, int> open;
        // Counts strikes against releases and ignores their times: a note struck twice needs two
        // note-offs to get back to zero.
        for (const auto& [time, event] : events)
            open[event.note] += event.noteOn ? 1 : -1;
        std::set<int> result;
        for (const auto& [note, balance] : open)
            if (balance > 0)
                result.insert (note);
        return result;
    }
};

// Two milliseconds are 96 samples. 64 comes 30 samples after 60 and joins its chord; 67 comes 190
// after it and does not. The result is in time order, so the lone 67 at 200 stands before 64,
// which the strum moves to 10 + 672 = 682.
TEST (GuitarStrum, NotesWithinTwoMillisecondsFormOneChord)
{
    Fixture f;
    f.on (60, 10);
    f.on (64, 40);
    f.on (67, 200);
    f.block (2000);
    // 60 and 64 arrived 30 samples apart: one chord struck from 10, the low string first and the
    // next 14 ms (672 samples) later; 67 is a chord of its own.
    const std::vector<std::pair<std::int64_t, int>> expected { { 10, 60 }, { 200, 67 }, { 682, 64 } };
    EXPECT_EQ (f.noteOns(), expected);
}

// strumsDown() tells the direction of the next chord, not of the last: it is already false after
// the first, downward one. The single 50 leaves it false, so the second chord goes up and turns it
// back to true. A block of 4000 samples outlasts a strum of three strings, whose last note comes
// 1344 samples in.
TEST (GuitarStrum, ChordsAlternateAndSingleNotesLeaveTheDirection)
{
    Fixture f;
    for (int note : { 60, 64, 67 })
        f.on (note, 0);
    f.block (4000);
    EXPECT_FALSE (f.player.strummer().strumsDown());
    f.on (50, 0);
    f.block (4000);
    EXPECT_FALSE (f.player.strummer().strumsDown());
    for (int note : { 60, 64, 67 })
        f.on (note, 0);
    f.block (4000);
    EXPECT_TRUE (f.player.strummer().strumsDown());

    const std::vector<std::pair<std::int64_t, int>> expected {
        { 0, 60 },    { 672, 64 },  { 1344, 67 }, // down: from the lowest string
        { 4000, 50 },                             // a single note
        { 8000, 67 }, { 8672, 64 }, { 9344, 60 }, // up: from the highest
    };
    EXPECT_EQ (f.noteOns(), expected);
}

// The keys arrive out of order at the same position, so the order of the result comes from pitch
// alone. Five gaps of 672 put the last string at 3360, well inside the block.
TEST (GuitarStrum, SixStringsSound14MillisecondsApartFromTheLowest)
{
    Fixture f;
    for (int note : { 64, 40, 59, 45, 55, 50 })
        f.on (note, 0);
    f.block (8000);
    const std::vector<std::pair<std::int64_t, int>> expected { { 0, 40 },    { 672, 45 },  { 1344, 50 },
                                                               { 2016, 55 }, { 2688, 59 }, { 3360, 64 } };
    EXPECT_EQ (f.noteOns(), expected);
}

// 64 is the chord's second string and sounds 672 samples late, so its release at 100 has to move
// to 772. Left at 100, the release would come before its own note-on and the note would keep
// sounding.
TEST (GuitarStrum, ANoteOffInItsNoteOnsBlockFollowsWithTheSameDelay)
{
    Fixture f;
    f.on (60, 0);
    f.on (64, 0);
    f.off (64, 100);
    f.block (2000);
    ASSERT_EQ (f.events.size(), 3u);
    EXPECT_EQ (f.events[1].first, 672);
    EXPECT_TRUE (f.events[1].second.noteOn);
    EXPECT_EQ (f.events[2].first, 772);
    EXPECT_FALSE (f.events[2].second.noteOn);
    EXPECT_EQ (f.events[2].second.note, 64);
}

// The first block ends with 64 still waiting in the strummer. The second covers samples 100 to
// 1100 and hands it out at offset 572, which the clock turns back into 672: a block border does
// not shift a delayed note.
TEST (GuitarStrum, LateEventsComeOutAtTheStartOfTheNextBlock)
{
    Fixture f;
    f.on (60, 0);
    f.on (64, 0);
    f.block (100); // 64 is due at 672
    EXPECT_EQ (f.noteOns().size(), 1u);
    f.block (1000);
    ASSERT_EQ (f.noteOns().size(), 2u);
    EXPECT_EQ (f.noteOns()[1].first, 672);
}

// At key 52 velocity 24 still picks the harmonic and 25 the mute; by 46 the base articulation is
// back. Velocity 20 on key 50 is soft enough for the harmonic but below its lowest key, and falls
// back to the base articulation, not to the mute.
TEST (GuitarArticulation, VelocityChoosesWithinEachArticulationsKeys)
{
    // Sustain, mute, harmonic, slide; the harmonic only from key 52.
    EngineSettings settings;
    settings.velArticulation = true;
    settings.baseArticulation = 0;
    settings.muteArticulation = 1;
    settings.softArticulation = 2;
    settings.articulationLowKey[2] = 52;
    struct Case
    {
        int velocity, key, expected;
    };
    for (const auto& c : { Case { 20, 50, 0 }, Case { 20, 60, 2 }, Case { 40, 50, 1 }, Case { 40, 100, 1 },
                           Case { 46, 60, 0 }, Case { 24, 52, 2 }, Case { 25, 52, 1 } })
    {
        // A new player for each case keeps one choice from influencing the next.
        Player player;
        player.prepare (48000.0);
        EXPECT_EQ (player.chooseArticulation (settings, c.key, c.velocity, 1.0e9, false), c.expected)
            << "velocity " << c.velocity << " key " << c.key;
    }
}

// Legato needs play mode 3 and a true last argument; with false the same note gets articulation 0.
// The fourth argument is held against palmMute: with a limit of 100, the value 100 still gives the
// mute and 200 does not.
TEST (GuitarArticulation, LegatoLeadNotesAndFastRepeats)
{
    EngineSettings settings;
    settings.playMode = 3;
    settings.legatoArticulation = 3;
    settings.muteArticulation = 1;
    Player player;
    player.prepare (48000.0);
    EXPECT_EQ (player.chooseArticulation (settings, 60, 100, 1.0e9, true), 3);
    EXPECT_EQ (player.chooseArticulation (settings, 60, 100, 1.0e9, false), 0);
    settings.autoPalmMute = true;
    settings.palmMute = 100.0;
    settings.playMode = 0;
    EXPECT_EQ (player.chooseArticulation (settings, 60, 100, 100.0, false), 1);
    EXPECT_EQ (player.chooseArticulation (settings, 60, 100, 200.0, false), 0);
}

// After prepare there is no earlier note to measure from, so the first one gets articulation 0
// even with automatic palm mute on. The second is struck at sample 110, about 2.3 ms later, and is
// muted.
TEST (GuitarArticulation, TheFirstNoteAfterPrepareIsNoFastRepeat)
{
    Fixture f;
    f.settings.autoPalmMute = true;
    f.settings.palmMute = 100.0;
    f.settings.muteArticulation = 1;
    f.on (60, 0);
    f.block (100);
    ASSERT_EQ (f.events.size(), 1u);
    EXPECT_EQ (f.events[0].second.articulation, 0);
    f.off (60, 0);
    f.on (60, 10);
    f.block (100);
    ASSERT_EQ (f.noteOns().size(), 2u);
    // The release at 0 comes out before the strike at 10, so the last event is the second note-on.
    EXPECT_EQ (f.events.back().second.articulation, 1);
}

// Inversion 1 lifts the lowest note of the close triad 48, 52, 55 by an octave, giving 52, 55, 60.
// The last case shows how values out of range are handled: 9, -3, 7 gives the same notes as 5, 0,
// 2.
TEST (GuitarChord, BuildsTheChosenChord)
{
    struct Case
    {
        int chord, inversion, voicing;
        std::vector<int> notes;
    };
    for (const auto& c : { Case { 0, 0, 0, { 48, 55, 60, 64, 67 } }, Case { 1, 0, 1, { 45, 48, 52 } },
                           Case { 3, 0, 0, { 43, 50, 55, 59, 62 } }, Case { 0, 1, 1, { 52, 55, 60 } },
                           Case { 5, 0, 2, { 50, 57, 65 } }, Case { 9, -3, 7, { 50, 57, 65 } } })
    {
        // buildChord fills the caller's array and returns how many notes it wrote, so the slots
        // after that count stay out of the comparison.
        std::array<int, 8> out {};
        const int count = buildChord (c.chord, c.inversion, c.voicing, out.data());
        EXPECT_EQ (std::vector<int> (out.begin(), out.begin() + count), c.notes) << "chord " << c.chord;
    }
}

/** Pattern play at 120 BPM, two steps a beat: a step every 12000 samples. */
struct PatternFixture : Fixture
{
    PatternFixture()
    {
        // A beat at this tempo lasts half a second, 24000 samples, and holds two steps. With host
        // sync off the tempo is taken from here, so block() can pass runPattern an empty last
        // argument.
        settings.patternPlay = true;
        settings.syncToHost = false;
        settings.tempo = 120.0;
        settings.stepsPerBeat = 2;
        settings.gate = 0.5;
        settings.stepVelocity.fill (100);
    }
    /** Plays count steps, stopping a quarter step before the next would start. */
    void steps (int count)
    {
        // Six steps give 72000 - 3000 = 69000 samples, or 138 blocks. The shortfall applies to
        // each call, so calling steps (1) twice covers 18000 samples, not the 21000 of steps (2).
        for (int i = 0; i < (count * 12000 - 3000) / 500; ++i)
            block (500);
    }
};

// The keys are pressed out of order to show that the modes work on sorted notes. Mode 2 turns
// around without repeating the end notes, and mode 3 returns to the lowest note between the
// others.
TEST (GuitarPattern, EachModePicksItsNotes)
{
    struct Case
    {
        int mode;
        std::vector<int> notes;
    };
    for (const auto& c : { Case { 1, { 40, 45, 50, 55, 40, 45 } }, Case { 2, { 40, 45, 50, 55, 50, 45 } },
                           Case { 3, { 40, 45, 40, 50, 40, 55 } }, Case { 4, { 55, 50, 45, 40, 55, 50 } },
                           Case { 5, { 40, 40, 40, 40, 40, 40 } }, Case { 6, { 55, 55, 55, 55, 55, 55 } } })
    {
        PatternFixture f;
        f.settings.patternMode = c.mode;
        for (int note : { 50, 40, 55, 45 })
            f.on (note, 0);
        f.steps (6);
        auto played = f.noteOnNotes();
        // Cuts a longer result but does not pad a shorter one, so missing notes still fail the
        // comparison.
        played.resize (std::min<std::size_t> (played.size(), 6));
        EXPECT_EQ (played, c.notes) << "mode " << c.mode;
    }
}

// The chord from the settings takes the place of held keys. Its five notes spread over 4 x 672 =
// 2688 samples, which fits in the 9000 that one step runs for.
TEST (GuitarPattern, StrumModePlaysTheChordNotesWhenNoKeyIsHeld)
{
    PatternFixture f;
    f.settings.patternMode = 0;
    f.settings.chordNoteCount = buildChord (0, 0, 0, f.settings.chordNotes.data());
    f.steps (1);
    EXPECT_EQ (f.noteOnNotes(), (std::vector<int> { 48, 55, 60, 64, 67 }));
}

// Every second step is a rest. If rests moved the counter on, the four hits would play 40, 50, 40,
// 50.
TEST (GuitarPattern, ARestNeverAdvancesTheCounter)
{
    PatternFixture f;
    f.settings.patternMode = 1;
    f.settings.stepVelocity = { 100, 0, 100, 0, 100, 0, 100, 0 };
    for (int note : { 40, 45, 50, 55 })
        f.on (note, 0);
    f.steps (8);
    EXPECT_EQ (f.noteOnNotes(), (std::vector<int> { 40, 45, 50, 55 }));
    EXPECT_TRUE (f.hanging().empty());
}

// Chance decides which of the 16 rests sound, so the test asks for at least 10 and does not fix
// their times. The notes still cycle 40, 45, 50 without gaps, because a rest that stays silent
// does not use up a note.
TEST (GuitarPattern, RestsPlayQuietGhostNotesInTurn)
{
    PatternFixture f;
    f.settings.patternMode = 1;
    f.settings.stepVelocity.fill (0);
    f.settings.ghostArticulation = 1;
    f.settings.ghostChance = 100.0; // nine rests in ten
    for (int note : { 40, 45, 50 })
        f.on (note, 0);
    f.steps (16);
    std::vector<int> ghosts;
    for (const auto& [time, event] : f.events)
        if (event.noteOn)
        {
            ghosts.push_back (event.note);
            EXPECT_GE (event.velocity, 18);
            EXPECT_LE (event.velocity, 31);
            EXPECT_EQ (event.articulation, 1);
        }
    EXPECT_GE (ghosts.size(), 10u);
    for (std::size_t i = 0; i < ghosts.size(); ++i)
        EXPECT_EQ (ghosts[i], 40 + 5 * (int) (i % 3));
    EXPECT_TRUE (f.hanging().empty());
}

TEST (GuitarPattern, OctaveDoublingLeavesNoNoteHanging)
{
    for (int mode : { 0, 1, 5 })
    {
        PatternFixture f;
        f.settings.patternMode = mode;
        f.settings.octaveChance = 100.0;
        f.settings.stepVelocity = { 100, 100, 100, 100, 0, 0, 0, 0 };
        for (int note = 40; note < 56; ++note)
            f.on (note, 0);
        // Four hits, then rests long enough for the last strum's releases.
        f.steps (8);
        std::set<int> played;
        for (int note : f.noteOnNotes())
            played.insert (note);
        // Each mode is checked on a note that doubling alone can produce. Mode 0 strums all the
        // keys up to 55, so 67 is 55 + 12. Modes 1 and 5 start on 40, giving 52; in four hits mode
        // 1 gets no further than 43 by itself.
        EXPECT_TRUE (played.count (mode == 0 ? 67 : 52) == 1) << "mode " << mode;
        EXPECT_TRUE (f.hanging().empty()) << "mode " << mode;
    }
}

// With the pattern on, a key is remembered as held but does not reach the strummer. Flushing the
// chord first rules out that the note is merely still being gathered.
TEST (GuitarPattern, HeldKeysOnlyFeedThePattern)
{
    PatternFixture f;
    f.on (60, 0);
    EXPECT_TRUE (f.player.isHeld (60));
    f.player.strummer().flushChord();
    EXPECT_FALSE (f.player.strummer().isPending (60));
    f.off (60, 0);
    EXPECT_FALSE (f.player.isHeld (60));
}
} // namespace
} // namespace corvane::guitar
