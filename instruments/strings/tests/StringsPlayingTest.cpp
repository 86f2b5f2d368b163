/*
 * Plays MIDI through a strings processor and checks the events passed to the engine and the sound
 * that comes out. A test typically builds a fresh LoadedStrings, sets parameters by id, renders
 * blocks and reads the last block's record, so events have to be read before the next render. Held
 * keys, glides and the motion clock carry over between blocks, which is why releases and fades
 * take several renders. Note lists hold the position in the block, the key and the velocity, where
 * velocity 0 is a release.
 */
#include "instruments/strings/tests/StringsFixtures.h"
#include "testing/AllocationCounter.h"

#include <cmath>

namespace corvane::strings
{
namespace
{
using namespace fixtures;

constexpr std::int32_t bit (int section)
{
    return (std::int32_t) (1u << section);
}

// Gives the section mask of the key's first start. A key that never started gives 0, which matches
// no mask expected below, so a missing note fails.
std::int32_t maskOf (const Strings& strings, int note)
{
    for (const auto& start : strings.started)
        if (start.note == note)
            return start.mask;
    return 0;
}

TEST (StringsNotes, SoloTakesTheFirstEnabledSectionButNeverViolinsTwo)
{
    struct Case
    {
        const char* name;
        std::vector<int> off; ///< sections switched off
        std::int32_t mask;
    };
    // With section 0 off the choice passes over section 1 to section 2, mask 4. If section 1 is
    // the only one enabled, the mask is -1, all bits set, so that the note can still sound.
    const Case cases[] = {
        { "all on", {}, bit (0) },
        { "violins I off", { 0 }, bit (2) },
        { "only violins II", { 0, 2, 3, 4 }, -1 },
        { "only celli", { 0, 1, 2, 4 }, bit (3) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LoadedStrings s;
        ASSERT_TRUE (s.loaded);
        set (*s.strings, "playmode", 0.0f);
        for (const int section : c.off)
            set (*s.strings, melodic::sourceEnabledId ((std::size_t) section), 0.0f);
        s.render (64, midiOf ({ { 0, 60, 100 }, { 10, 64, 100 } }));
        EXPECT_EQ (maskOf (*s.strings, 64), c.mask);
        // Monophonic: the second note stops the first at its own offset.
        const auto notes = notesOf (s.strings->captured);
        EXPECT_NE (std::find (notes.begin(), notes.end(), NoteEvent { 10, false, 60, 0 }), notes.end());
    }
}

TEST (StringsNotes, DivisiGivesTheChordFromTheTopToTheSectionsInOrder)
{
    LoadedStrings s;
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "playmode", 2.0f);
    // Six keys for five sections: 72, 67, 64 and 60 take sections 0 to 3, and both 55 and 48 are
    // left to section 4. The keys arrive from the bottom up, so handing them out in order of
    // arrival would fail.
    s.render (64, midiOf ({ { 0, 48, 100 },
                            { 0, 55, 100 },
                            { 0, 60, 100 },
                            { 0, 64, 100 },
                            { 0, 67, 100 },
                            { 0, 72, 100 } }));
    EXPECT_EQ (maskOf (*s.strings, 72), bit (0));
    EXPECT_EQ (maskOf (*s.strings, 67), bit (1));
    EXPECT_EQ (maskOf (*s.strings, 64), bit (2));
    EXPECT_EQ (maskOf (*s.strings, 60), bit (3));
    EXPECT_EQ (maskOf (*s.strings, 55), bit (4));
    EXPECT_EQ (maskOf (*s.strings, 48), bit (4));
}

TEST (StringsNotes, StackAddsTheOctaveBelowAndStopsItAtTheStopsOffset)
{
    LoadedStrings s;
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "playmode", 3.0f);
    // Key 11 gets no companion, as 11 - 12 lies below the keyboard. Key 60 adds 48 at a lower
    // velocity: 101 * 0.75 = 75.75, cut down to 75.
    s.render (64, midiOf ({ { 0, 11, 100 }, { 5, 60, 101 } }));
    EXPECT_EQ (notesOf (s.strings->captured),
               (std::vector<NoteEvent> { { 0, true, 11, 100 }, { 5, true, 60, 101 }, { 5, true, 48, 75 } }));
    // The stop comes late in the block after a note-on of the companion's key earlier in it.
    s.render (64, midiOf ({ { 40, 60, 0 } }));
    EXPECT_EQ (notesOf (s.strings->captured),
               (std::vector<NoteEvent> { { 40, false, 60, 0 }, { 40, false, 48, 0 } }));
}

TEST (StringsNotes, AVoiceLimitStopsTheOldestAndARepeatRetriggers)
{
    LoadedStrings s;
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "voices", 2.0f);
    // The third key exceeds the limit of two, so 60, the oldest, is stopped at the same offset
    // just before 64 starts.
    s.render (64, midiOf ({ { 0, 60, 100 }, { 1, 62, 100 }, { 2, 64, 100 } }));
    EXPECT_EQ (notesOf (s.strings->captured),
               (std::vector<NoteEvent> {
                   { 0, true, 60, 100 }, { 1, true, 62, 100 }, { 2, false, 60, 0 }, { 2, true, 64, 100 } }));
    // Keys 62 and 64 are still held. A value of 0 does not silence them: 62 gets no stop, and 64
    // is stopped only because it is struck again.
    set (*s.strings, "voices", 0.0f);
    s.render (64, midiOf ({ { 3, 64, 90 } }));
    EXPECT_EQ (notesOf (s.strings->captured),
               (std::vector<NoteEvent> { { 3, false, 64, 0 }, { 3, true, 64, 90 } }));
}

TEST (StringsNotes, TheOctaveMovesTheSoundingKeyWithinTheKeyboard)
{
    struct Case
    {
        int shift, key, sounding;
    };
    // One step is 12 keys, and the result is held within 0..127: 120 + 24 = 144 becomes 127, and 0
    // - 24 becomes 0.
    for (const auto& c : { Case { 2, 120, 127 }, Case { -2, 0, 0 }, Case { 1, 60, 72 }, Case { -1, 60, 48 } })
    {
        LoadedStrings s;
        ASSERT_TRUE (s.loaded);
        set (*s.strings, "octave", (float) c.shift);
        s.render (64, midiOf ({ { 0, c.key, 100 } }));
        // The stop must name the shifted key; a stop for the played key would leave the sounding
        // one hanging.
        s.render (64, midiOf ({ { 7, c.key, 0 } }));
        EXPECT_EQ (notesOf (s.strings->captured), (std::vector<NoteEvent> { { 7, false, c.sounding, 0 } }))
            << c.shift << " " << c.key;
    }
}

TEST (StringsNotes, VelocityFollowsDynamicsAndIntensity)
{
    struct Case
    {
        float dynamicsValue, intensity;
        int in, out;
    };
    // The rows fit 64 + (in - 64) * dynamics / 50 + (intensity - 50) / 2, rounded and held within
    // 1..127. For 100, 50, 80 that is 64 + 32 = 96; for 50, 51, 90 it is 90.5, rounded to 91. The
    // floor is 1 because a MIDI note-on with velocity 0 means a release.
    const Case cases[] = { { 50, 50, 90, 90 },     { 50, 100, 90, 115 }, { 0, 30, 120, 54 },
                           { 100, 100, 127, 127 }, { 100, 0, 1, 1 },     { 100, 50, 80, 96 },
                           { 50, 51, 90, 91 } };
    for (const auto& c : cases)
    {
        LoadedStrings s;
        ASSERT_TRUE (s.loaded);
        set (*s.strings, "dynamics", c.dynamicsValue);
        set (*s.strings, "emotionsoft", c.intensity);
        s.render (64, midiOf ({ { 0, 60, c.in } }));
        ASSERT_EQ (s.strings->started.size(), 1u);
        EXPECT_EQ (s.strings->started[0].velocity, c.out)
            << c.dynamicsValue << " " << c.intensity << " " << c.in;
    }
}

/** The steady level of a section playing alone, left and right, after the glides settled. */
std::pair<float, float> sectionLevel (int section, float widthValue, float violins = 0.0f)
{
    // GoogleTest's ASSERT macros return without a value, so they cannot be used in a function that
    // returns one.
    LoadedStrings s;
    for (int k = 0; k < 5; ++k)
        set (*s.strings, melodic::sourceEnabledId ((std::size_t) k), k == section ? 1.0f : 0.0f);
    // Solo gives the key to the one enabled section. Section 1 sounds too, through the -1 mask.
    set (*s.strings, "playmode", 0.0f);
    set (*s.strings, "width", widthValue);
    set (*s.strings, "mixviolins", violins);
    set (*s.strings, "output", 0.0f);
    set (*s.strings, "dynamics", 0.0f); // every note at 64
    s.render (256, midiOf ({ { 0, 60, 100 } }));
    s.render (256);
    const auto buffer = s.render (256);
    return { buffer.getSample (0, 200), buffer.getSample (1, 200) };
}

TEST (StringsSections, WidthPlacesEachSectionWithConstantPower)
{
    const auto centred = sectionLevel (0, 0.0f);
    ASSERT_GT (centred.first, 0.0f);
    EXPECT_NEAR (centred.first, centred.second, 1e-6f);
    // Dividing by the centred level cancels the section's own loudness. With constant power the
    // squares still add up to 2: 1.206 squared is 1.454, 0.739 squared is 0.546.
    const auto violinsTwo = sectionLevel (1, 100.0f);
    const auto violinsTwoCentre = sectionLevel (1, 0.0f);
    EXPECT_NEAR (violinsTwo.first / violinsTwoCentre.first, 1.206f, 0.002f);
    EXPECT_NEAR (violinsTwo.second / violinsTwoCentre.second, 0.739f, 0.002f);
    // Hard left: all the power is on one side, so the left gain rises by the square root of 2.
    const auto wide = sectionLevel (0, 200.0f);
    EXPECT_NEAR (wide.first / centred.first, 1.414f, 0.002f);
    EXPECT_NEAR (wide.second, 0.0f, 1e-6f);
}

TEST (StringsSections, TheViolinsLevelMutesBothViolinSections)
{
    for (const int section : { 0, 1 })
    {
        // Used as a plain gain, -59.95 dB would still pass about 0.001 of the signal. The exact 0
        // expected here requires a real mute.
        const auto muted = sectionLevel (section, 0.0f, -59.95f);
        EXPECT_EQ (muted.first, 0.0f) << section;
        EXPECT_EQ (muted.second, 0.0f) << section;
    }
    const auto violas = sectionLevel (2, 0.0f, -59.95f);
    EXPECT_GT (violas.first, 0.0f);
}

TEST (StringsMotion, SixteenthsAt120StrikeEvery6000SamplesAndReleaseAfter5400)
{
    LoadedStrings s ({ 1 }, 48000.0, 512);
    ASSERT_TRUE (s.loaded);
    // Free running at the default 120 BPM, a quarter is 24000 samples and a sixteenth 6000. The
    // note lasts 90 percent of its step, so the stops come at 5400 and at 6000 + 5400 = 11400.
    set (*s.strings, "motionrun", 1.0f);
    set (*s.strings, "motionsync", 0.0f);
    set (*s.strings, "motionrate", 2.0f);
    set (*s.strings, "dynamics", 50.0f);
    s.strings->fillMotionPattern (0);
    std::vector<std::pair<std::int64_t, NoteEvent>> events;
    // Event positions restart at 0 in each block; adding the block's start puts them on one time
    // line.
    std::int64_t clock = 0;
    s.render (512, midiOf ({ { 0, 60, 100 } }));
    for (const auto& e : notesOf (s.strings->captured))
        events.push_back ({ clock + e.position, e });
    for (clock = 512; clock < 14000; clock += 512)
    {
        s.render (512);
        for (const auto& e : notesOf (s.strings->captured))
            events.push_back ({ clock + e.position, e });
    }
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0].first, 0);
    EXPECT_TRUE (events[0].second.on);
    // The filled steps are at 0.9, and 0.9 * 127 = 114.3 gives 114. The key's own velocity of 100
    // plays no part.
    EXPECT_EQ (events[0].second.velocity, 114);
    EXPECT_EQ (events[1].first, 5400);
    EXPECT_FALSE (events[1].second.on);
    EXPECT_EQ (events[2].first, 6000);
    EXPECT_TRUE (events[2].second.on);
    EXPECT_EQ (events[3].first, 11400);
}

TEST (StringsMotion, NoHeldKeyPlaysNothingAndAStepEditReachesTheRunningPattern)
{
    LoadedStrings s ({ 1 }, 48000.0, 512);
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "motionrun", 1.0f);
    set (*s.strings, "motionsync", 0.0f);
    set (*s.strings, "motionrate", 2.0f);
    for (int b = 0; b < 30; ++b)
    {
        s.render (512);
        EXPECT_TRUE (notesOf (s.strings->captured).empty());
    }
    s.strings->clearMotionPattern (0);
    // One step ahead could begin within the next block, whose strikes are not counted; two steps
    // ahead cannot. The modulo wraps an edit near the pattern's end.
    s.strings->setMotionStep (0, (s.strings->currentMotionStep() + 2) % 16, 0.5f);
    s.render (512, midiOf ({ { 0, 60, 100 } }));
    int strikes = 0;
    // 40 blocks are 20480 samples, about 3.4 steps. That reaches the edited step, while the full
    // cycle of 96000 samples is too long for a second strike.
    for (int b = 0; b < 40; ++b)
    {
        s.render (512);
        for (const auto& e : notesOf (s.strings->captured))
            if (e.on)
            {
                ++strikes;
                EXPECT_EQ (e.velocity, 64);
            }
    }
    EXPECT_EQ (strikes, 1);
}

TEST (StringsMotion, SyncedItFollowsTheHostOnlyWhileItPlays)
{
    // Declared before the processor so that it outlives it, since setPlayHead keeps only a
    // pointer.
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setBpm (120.0);
            info.setPpqPosition (quarters);
            return info;
        }
        bool playing = false;
        double quarters = 0.0;
    } head;
    LoadedStrings s ({ 1 }, 48000.0, 512);
    ASSERT_TRUE (s.loaded);
    s.strings->setPlayHead (&head);
    set (*s.strings, "motionrun", 1.0f);
    set (*s.strings, "motionrate", 2.0f);
    set (*s.strings, "motiontempo", 60.0f);
    // At four steps per quarter, 2.75 * 4 = 11. The block adds only about 0.02 quarters, so the
    // step is still 11 at its end.
    head.quarters = 2.75; // step 11 when the host plays
    s.render (512);
    EXPECT_EQ (s.strings->currentMotionStep(), 0); // free, from step 0
    head.playing = true;
    s.render (512);
    EXPECT_EQ (s.strings->currentMotionStep(), 11);
}

TEST (StringsExpression, BowNoiseFollowsThePlayingAndCharacterFiltersBelowFifty)
{
    // Silence with bow noise on stays silent.
    {
        LoadedStrings s;
        ASSERT_TRUE (s.loaded);
        set (*s.strings, "bownoise", 100.0f);
        const auto buffer = s.render (512);
        EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    }
    // A held note with and without noise: the same at 0, different at 100.
    const auto held = [] (float bow)
    {
        LoadedStrings s;
        set (*s.strings, "bownoise", bow);
        s.render (256, midiOf ({ { 0, 60, 100 } }));
        s.render (256);
        return s.render (256);
    };
    // Two renders with equal settings must match sample for sample; only then can a difference in
    // the third be put down to the noise.
    const auto clean = held (0.0f);
    const auto again = held (0.0f);
    const auto noisy = held (100.0f);
    float difference = 0.0f;
    for (int i = 0; i < 256; ++i)
    {
        EXPECT_EQ (clean.getSample (0, i), again.getSample (0, i));
        difference = std::max (difference, std::abs (noisy.getSample (0, i) - clean.getSample (0, i)));
    }
    EXPECT_GT (difference, 1e-4f);
}

TEST (StringsExpression, AnExpressionJumpFadesTheBlockLinearly)
{
    LoadedStrings s;
    ASSERT_TRUE (s.loaded);
    set (*s.strings, "width", 0.0f);
    s.render (256, midiOf ({ { 0, 60, 100 } }));
    const auto steady = s.render (256);
    set (*s.strings, "expression", 0.0f);
    const auto faded = s.render (256);
    const float level = steady.getSample (0, 255);
    ASSERT_GT (level, 0.0f);
    // The gain at sample i is 1 - (i + 1) / 256: one half at 127 and 0 at 255. The fade is thus
    // complete within its block, and the next block is silent from its first sample.
    for (const int i : { 0, 63, 127, 200, 255 })
        EXPECT_NEAR (faded.getSample (0, i), level * (1.0f - (float) (i + 1) / 256.0f), 1e-4f) << i;
    EXPECT_EQ (s.render (256).getMagnitude (0, 256), 0.0f);
}

TEST (StringsExpression, CharacterTiltsAndClosesTheLowPassBelowFifty)
{
    struct Case
    {
        double characterValue, tilt, cutoff;
    };
    // Tilt is the value divided by 100. Up to 50 the cutoff fits 20000 * 0.35^(1 - value / 50),
    // about 11832 at 25; from there on it stays at 20000 while the tilt goes on rising.
    for (const auto& c : { Case { 0, 0.0, 7000.0 }, Case { 25, 0.25, 20000.0 * std::sqrt (0.35) },
                           Case { 50, 0.5, 20000.0 }, Case { 100, 1.0, 20000.0 } })
    {
        const auto settings = Processor::characterSettings (c.characterValue);
        EXPECT_DOUBLE_EQ (settings.amount, c.tilt) << c.characterValue;
        EXPECT_EQ (settings.mode, 0);
        EXPECT_NEAR (settings.cutoff, c.cutoff, 1e-6) << c.characterValue;
        EXPECT_DOUBLE_EQ (settings.resonance, 0.1);
    }
}

TEST (StringsNotes, OnlyTheFirst512OtherEventsOfABlockReachTheEngine)
{
    LoadedStrings s ({ 1 }, 48000.0, 1024);
    ASSERT_TRUE (s.loaded);
    juce::MidiBuffer midi;
    // One event per sample in a block of 1024, so none is lost for lying past its end.
    for (int i = 0; i < 600; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i);
    s.render (1024, midi);
    int passed = 0;
    for (const auto metadata : s.strings->captured)
        passed += metadata.getMessage().isController() ? 1 : 0;
    EXPECT_EQ (passed, 512);
}

TEST (StringsExpression, VibratoSendsAroundBothWheelsAndRecentresOnce)
{
    LoadedStrings s ({ 1 }, 48000.0, 512);
    ASSERT_TRUE (s.loaded);
    // Nothing moves the wheel: no bends at all.
    s.render (512);
    EXPECT_TRUE (s.strings->bends.empty());

    // The vibrato swings by 1024 around the player's bend of 9192, not around the centre: from
    // 8168 to 10216.
    s.strings->setModulationWheel (127);
    juce::MidiBuffer bend;
    bend.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 1000), 0);
    s.render (512, bend);
    // Both start at the opposite end of the 14-bit range, so the first bend replaces them. With
    // one bend per block the exact peaks can be missed, hence the tolerance of 20.
    int lowest = 16383, highest = 0;
    for (int b = 0; b < 40; ++b)
    {
        s.render (512);
        ASSERT_EQ (s.strings->bends.size(), 1u);
        lowest = std::min (lowest, s.strings->bends[0]);
        highest = std::max (highest, s.strings->bends[0]);
    }
    EXPECT_NEAR (highest, 8192 + 1000 + 1024, 20);
    EXPECT_NEAR (lowest, 8192 + 1000 - 1024, 20);

    s.strings->setModulationWheel (0);
    s.render (512);
    // One last bend returns to the player's 9192; without it the pitch would stay at the last
    // vibrato value.
    EXPECT_EQ (s.strings->bends, std::vector<int> { 8192 + 1000 });
    s.render (512);
    EXPECT_TRUE (s.strings->bends.empty());
}

TEST (StringsAllocation, MotionStackDivisiAndSpaceSwitchingAllocateNothing)
{
    LoadedStrings s ({ 1 }, 48000.0, 256);
    ASSERT_TRUE (s.loaded);
    s.strings->capture = false;
    juce::AudioBuffer<float> buffer (2, 256);
    long allocations = 0, locks = 0;
    // The MIDI is built and the buffer cleared before the scope opens, so the counts cover
    // processBlock alone. Parameters are set between runs for the same reason.
    const auto run = [&] (juce::MidiBuffer midi)
    {
        buffer.clear();
        const testing::CountingScope scope;
        s.strings->processBlock (buffer, midi);
        allocations += scope.counts().allocations;
        locks += scope.counts().locks;
    };
    set (*s.strings, "spacemix", 50.0f);
    run ({});
    for (const float mode : { 2.0f, 3.0f })
    {
        set (*s.strings, "playmode", mode);
        run (midiOf ({ { 0, 60, 100 }, { 3, 64, 100 }, { 9, 67, 100 } }));
        run (midiOf ({ { 10, 60, 0 }, { 20, 64, 0 }, { 30, 67, 0 } }));
    }
    set (*s.strings, "motionrun", 1.0f);
    set (*s.strings, "motionsync", 0.0f);
    set (*s.strings, "motionrate", 3.0f);
    run (midiOf ({ { 0, 60, 100 }, { 0, 67, 100 } }));
    // Type 0 comes last, so the change back is measured too. Eight blocks follow each change to
    // catch work that is put off to later blocks.
    for (const float type : { 1.0f, 2.0f, 3.0f, 0.0f })
    {
        set (*s.strings, "spacetype", type);
        set (*s.strings, "articulation", type);
        for (int b = 0; b < 8; ++b)
            run ({});
    }
    set (*s.strings, "bownoise", 60.0f);
    set (*s.strings, "vibrato", 80.0f);
    run ({});
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
} // namespace
} // namespace corvane::strings
