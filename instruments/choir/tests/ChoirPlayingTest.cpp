/*
 * Tests how the choir turns its controls into envelopes, pitch bends, note shaping and room
 * effects. Envelope values are read from a static function and then heard in rendered audio, while
 * vibrato and note shaping are checked by calling the processor's hooks directly and reading back
 * what they queued or changed. Each case but the first loads a pack through a fixture and confirms
 * that before playing. Vibrato phase and random draws carry over from call to call, so the order
 * of calls within a case matters.
 */
#include "instruments/choir/tests/ChoirFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::choir
{
namespace
{
using namespace fixtures;

// Reads the left channel only, the one that play fills below; the sample at `to` is not included.
float peakBetween (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    return buffer.getMagnitude (0, from, to - from);
}

TEST (ChoirPlaying, ArticulationsOverrideTheEnvelopeAsTheirTableSays)
{
    // Times are in seconds. A value of -1 stands for a part the articulation leaves to the pack,
    // so row 0 overrides nothing.
    struct Row
    {
        int articulationIndex;
        double attack, decay, sustain, release;
    };
    const Row rows[] {
        { 0, -1, -1, -1, -1 },    { 1, 0.08, -1, -1, 0.3 }, { 2, -1, 0.15, 0, 0.06 },
        { 3, -1, 0.5, 0.55, -1 }, { 4, 0.35, -1, -1, 0.6 },
    };
    for (const auto& row : rows)
    {
        // 2000 ms is the top of the release range, where the articulation's own release comes
        // through.
        const auto top = Processor::envelopeFor (row.articulationIndex, 2000.0);
        EXPECT_DOUBLE_EQ (top.attack, row.attack) << row.articulationIndex;
        EXPECT_DOUBLE_EQ (top.decay, row.decay) << row.articulationIndex;
        EXPECT_DOUBLE_EQ (top.sustain, row.sustain) << row.articulationIndex;
        EXPECT_DOUBLE_EQ (top.release, row.release) << row.articulationIndex;
        // Below its top the release control wins over every articulation.
        const auto below = Processor::envelopeFor (row.articulationIndex, 1999.0);
        // The control counts milliseconds and the envelope seconds: 1999 / 1000 = 1.999. The
        // attack stays that of the row.
        EXPECT_DOUBLE_EQ (below.release, 1.999) << row.articulationIndex;
        EXPECT_DOUBLE_EQ (below.attack, row.attack) << row.articulationIndex;
        EXPECT_DOUBLE_EQ (Processor::envelopeFor (row.articulationIndex, 20.0).release, 0.02);
    }
}

TEST (ChoirPlaying, SustainHoldsAStaccatoNoteDiesAndReleaseEndsANote)
{
    LoadedChoir fixture ({ "ah" }, 48000.0, 480);
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    // Strikes key 60 and renders 10 ms blocks into one buffer. noteOffAt is a position in the
    // whole take, and -1 matches no block, so the note stays held. The length must be a multiple
    // of 480, because a full block is copied each time.
    const auto play = [&fixture] (int noteOffAt, int length)
    {
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> out (2, length);
        for (int start = 0; start < length; start += 480)
        {
            juce::MidiBuffer block;
            if (start == 0)
                block = notes;
            if (noteOffAt >= start && noteOffAt < start + 480)
                block.addEvent (juce::MidiMessage::noteOff (1, 60), noteOffAt - start);
            const auto rendered = fixture.render (480, block);
            out.copyFrom (0, start, rendered, 0, 0, 480);
        }
        // Let the note go for the next case.
        juce::MidiBuffer off;
        // The held cases send no note-off, so without this their note would sound on under the
        // next one.
        off.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        fixture.render (480, off);
        return out;
    };

    // Sustain at the top release: the pack's envelope, the note holds its level.
    const auto held = play (-1, 28800);
    const float level = peakBetween (held, 4800, 9600);
    ASSERT_GT (level, 0.1f);
    EXPECT_NEAR (peakBetween (held, 24000, 28800), level, level * 0.02f);

    set (choir, "articulation", 2.0f);
    const auto staccato = play (-1, 28800);
    // Decay 0.15 s to sustain 0: sounding on, silent from about 0.15 s while still held.
    EXPECT_GT (peakBetween (staccato, 0, 480), 0.5f * level);
    EXPECT_GT (peakBetween (staccato, 4320, 4800), 0.002f * level);
    // 7440 samples are 155 ms, just past the end of the 150 ms decay.
    EXPECT_LT (peakBetween (staccato, 7440, 28800), 1.0e-4f * level);

    set (choir, "articulation", 0.0f);
    set (choir, "release", 100.0f);
    const auto released = play (4800, 28800);
    // The note holds until its note-off at 0.1 s and is gone 0.1 s later.
    EXPECT_NEAR (peakBetween (released, 3840, 4800), level, level * 0.02f);
    // 80 to 90 ms into the release some tail must be left, which rules out a note cut off at once.
    EXPECT_GT (peakBetween (released, 8640, 9120), 0.002f * level);
    // Sample 10080 is 110 ms after the note-off, so the 100 ms release is over.
    EXPECT_LT (peakBetween (released, 10080, 28800), 1.0e-4f * level);
}

TEST (ChoirPlaying, VibratoSwingsAroundTheWheelsAndReturnsToThemOnce)
{
    struct Case
    {
        // Both wheels rest at 8192 and their distances from it add up: centre = midiBend +
        // screenBend - 8192. In the last case 2000 up and 2000 down cancel out.
        int midiBend, screenBend, centre;
    };
    for (const auto& wheel : { Case { 8192, 8192, 8192 }, Case { 12000, 8192, 12000 },
                               Case { 8192, 5000, 5000 }, Case { 10192, 6192, 8192 } })
    {
        // At 44 kHz a 5.5 Hz period is 8000 samples: chunks of 2000 land on its peaks.
        LoadedChoir fixture ({ "ah" }, 44000.0, 2000);
        ASSERT_TRUE (fixture.loaded);
        auto& choir = *fixture.choir;
        choir.setScreenPitchWheel (wheel.screenBend);
        choir.handleMidiEvent (juce::MidiMessage::pitchWheel (1, wheel.midiBend), 0);
        EXPECT_EQ (choir.takeBends(), std::vector<int> { wheel.centre });

        set (choir, "vibrato", 100.0f);
        std::vector<int> bends;
        for (int chunk = 0; chunk < 8; ++chunk)
        {
            choir.beforeChunk (0, 2000);
            const auto queued = choir.takeBends();
            ASSERT_EQ (queued.size(), 1u);
            bends.push_back (queued[0]);
        }
        // The phase moves on a quarter period before each bend is formed, so the first value is
        // already the peak and the pattern repeats every four chunks.
        const std::vector<int> expected { wheel.centre + 1365, wheel.centre,        wheel.centre - 1365,
                                          wheel.centre,        wheel.centre + 1365, wheel.centre,
                                          wheel.centre - 1365, wheel.centre };
        EXPECT_EQ (bends, expected) << wheel.midiBend << " " << wheel.screenBend;

        set (choir, "vibrato", 0.0f);
        choir.beforeChunk (0, 2000);
        // Switching the vibrato off queues one last bend to the wheels' position, even though the
        // eighth chunk had already ended there; after that nothing more is sent.
        EXPECT_EQ (choir.takeBends(), std::vector<int> { wheel.centre });
        choir.beforeChunk (0, 2000);
        EXPECT_TRUE (choir.takeBends().empty());
    }
}

TEST (ChoirPlaying, TheModulationWheelSetsTheVibratoDepth)
{
    LoadedChoir fixture ({ "ah" }, 44000.0, 2000);
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    // Controller 1 is the modulation wheel. The knob is still at 0, so the wheel alone sets the
    // depth: 1365 * 64 / 127 = 687.9, rounded to 688.
    choir.handleMidiEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 0);
    choir.beforeChunk (0, 2000);
    // Depth 64/127 of the 1365-step swing.
    EXPECT_EQ (choir.takeBends(), std::vector<int> { 8192 + 688 });
    // The larger of wheel and knob wins.
    set (choir, "vibrato", 25.0f);
    // The knob's 25 percent is below the wheel's 50.4, so the swing stays at 688. The phase runs
    // on from the peak above, through the centre to the trough, and both bends queue in that
    // order.
    choir.beforeChunk (0, 2000);
    choir.beforeChunk (0, 2000);
    EXPECT_EQ (choir.takeBends(), (std::vector<int> { 8192, 8192 - 688 }));
    // Now the knob is larger: 0.75 * 1365 = 1023.75, rounded to 1024. The first chunk lands on the
    // centre, where the depth does not show.
    set (choir, "vibrato", 75.0f);
    choir.beforeChunk (0, 2000);
    EXPECT_EQ (choir.takeBends(), std::vector<int> { 8192 });
    choir.beforeChunk (0, 2000);
    EXPECT_EQ (choir.takeBends(), std::vector<int> { 8192 + 1024 });
}

TEST (ChoirPlaying, ShapesVelocityByDynamicsAndMarcato)
{
    LoadedChoir fixture ({ "ah" });
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    struct Case
    {
        float dynamicsValue, articulationIndex;
        int velocity, expected;
    };
    // Dynamics blends the played velocity with 127: v * d + 127 * (1 - d). At 50 percent, 28 gives
    // 14 + 63.5 = 77.5, rounded up to 78. Marcato's 18 is added and the result stops at 127, as
    // with 120 + 18 = 138.
    const Case cases[] {
        { 100, 0, 1, 1 },     { 100, 0, 64, 64 }, { 100, 0, 127, 127 }, // nothing changes
        { 0, 0, 1, 127 },     { 0, 0, 90, 127 },                        // everything at the top
        { 50, 0, 27, 77 },    { 50, 0, 28, 78 },  { 70, 0, 10, 45 },    // 10 * 0.7 + 38.1 = 45.1
        { 100, 3, 120, 127 }, { 100, 3, 60, 78 }, { 0, 3, 5, 127 },     // Marcato adds 18
    };
    for (const auto& c : cases)
    {
        set (choir, "dynamics", c.dynamicsValue);
        set (choir, "articulation", c.articulationIndex);
        int velocity = c.velocity, offset = 17;
        choir.noteStarted (60, velocity, offset, 256);
        EXPECT_EQ (velocity, c.expected) << c.dynamicsValue << " " << c.velocity;
        // With humanize at its default of 0 the note is not delayed.
        EXPECT_EQ (offset, 17);
    }
}

TEST (ChoirPlaying, HumanizeStaysInItsBoundsAndRepeatsAfterAPrepare)
{
    LoadedChoir fixture ({ "ah" });
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    set (choir, "humanize", 100.0f);
    const auto run = [&choir]
    {
        std::vector<std::pair<int, int>> notes;
        for (int i = 0; i < 200; ++i)
        {
            int velocity = 64, offset = 0;
            // The block length of 100000 is far above the longest delay, so it cannot cut the
            // offsets short here.
            choir.noteStarted (60, velocity, offset, 100000);
            notes.emplace_back (velocity, offset);
        }
        return notes;
    };
    const auto first = run();
    int lowest = 127, highest = 0, latest = 0;
    for (const auto& [velocity, offset] : first)
    {
        lowest = std::min (lowest, velocity);
        highest = std::max (highest, velocity);
        latest = std::max (latest, offset);
        EXPECT_GE (offset, 0);
    }
    EXPECT_GE (lowest, 64 - 32);
    EXPECT_LE (highest, 64 + 32);
    // The bounds would also hold if nothing varied, so the 200 notes must also spread by more than
    // 14 steps each way.
    EXPECT_LT (lowest, 50);
    EXPECT_GT (highest, 78);
    EXPECT_LE (latest, 576); // 12 ms at 48 kHz
    EXPECT_GT (latest, 400);

    // Preparing again restarts the random sequence, so the same calls give the same pairs.
    choir.prepareToPlay (48000.0, 256);
    EXPECT_EQ (run(), first);
    // The delay never passes the block's end.
    int velocity = 64, offset = 250;
    // The offset is not reset between calls, so delays add up. From 250 only 6 samples are left
    // before the limit.
    for (int i = 0; i < 50; ++i)
    {
        choir.noteStarted (60, velocity, offset, 256);
        EXPECT_LE (offset, 256);
    }
}

TEST (ChoirPlaying, EveryFactoryPresetPlaysFiniteAndAudibly)
{
    // The packs of some presets are not installed: those play the loaded one.
    LoadedChoir fixture ({ "ah", "oo", "mm" }, 48000.0, 512);
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    juce::StringArray names;
    for (const auto& entry : choir.presetLibrary().entries)
        if (entry.isFactory)
            names.add (entry.name);
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (loadPreset (choir, name));
        // Register levels may be waiting for a pack, so the timer runs until they are applied
        // before the chord is played.
        ASSERT_TRUE (tickUntilApplied (choir));
        juce::MidiBuffer chord;
        for (const int note : { 48, 60, 67 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        // One long block, worked in chunks of the prepared size.
        const auto out = fixture.render (4096, chord);
        for (int c = 0; c < 2; ++c)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (out.getReadPointer (c), 4096);
            EXPECT_TRUE (std::isfinite (range.getStart()) && std::isfinite (range.getEnd())) << c;
        }
        EXPECT_GT (out.getMagnitude (0, 0, 4096), 0.01f);
        juce::MidiBuffer allOff;
        allOff.addEvent (juce::MidiMessage::allSoundOff (1), 0);
        fixture.render (512, allOff);
    }
}

TEST (ChoirPlaying, PlayingWithVibratoAndTheWholeSpaceAllocatesNothing)
{
    LoadedChoir fixture ({ "ah" }, 48000.0, 256);
    ASSERT_TRUE (fixture.loaded);
    auto& choir = *fixture.choir;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Reserved up front, so that adding a note inside the counted loop needs no new memory.
    midi.ensureSize (256);
    const auto block = [&] (bool withNote)
    {
        buffer.clear();
        midi.clear();
        if (withNote)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
        choir.processBlock (buffer, midi);
    };
    block (true);
    for (const auto& [id, value] :
         std::initializer_list<std::pair<const char*, float>> { { "vibrato", 60.0f },
                                                                { "hall", 50.0f },
                                                                { "room", 40.0f },
                                                                { "delay", 30.0f },
                                                                { "mix", 70.0f },
                                                                { "humanize", 30.0f },
                                                                { "articulation", 3.0f },
                                                                { "spacetype", 1.0f },
                                                                { "release", 300.0f } })
        set (choir, id, value);
    // The new values take effect in a block that is not counted.
    block (false);
    testing::CountingScope scope;
    // Blocks 0, 10, 20 and 30 strike the key again, so starting notes is counted as well as
    // sounding them.
    for (int i = 0; i < 40; ++i)
        block (i % 10 == 0);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
    // The zero counts say something about the effects only if these were running.
    EXPECT_TRUE (choir.space().hallStage().reverbActive());
    EXPECT_TRUE (choir.space().roomStage().reverbActive());
    EXPECT_TRUE (choir.space().echoStage().isActive());
    // The block hands the stage the parameters as they stand.
    const auto& settings = choir.space().settings();
    EXPECT_FLOAT_EQ ((float) settings.hall, 50.0f);
    EXPECT_FLOAT_EQ ((float) settings.room, 40.0f);
    EXPECT_FLOAT_EQ ((float) settings.delay, 30.0f);
    EXPECT_FLOAT_EQ ((float) settings.mix, 70.0f);
    EXPECT_EQ (settings.spaceType, 1);
}
} // namespace
} // namespace corvane::choir
