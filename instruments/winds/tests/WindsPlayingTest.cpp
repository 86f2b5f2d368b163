/*
 * Checks the winds processor from note input to output stage: the trill generator, velocity and
 * keyboard handling, vibrato, instrument choice, effects and allocations. Most tests load a pack
 * through LoadedWinds, set parameters, then either render blocks and read the captured notes or
 * call one processor stage directly. The pack's sources are constant levels, so a changed sample
 * comes from the processor and not from the material. A rig keeps its held notes, trill phase and
 * effect state between calls, so the steps inside a test depend on their order.
 */
#include "instruments/winds/tests/WindsFixtures.h"
#include "testing/AllocationCounter.h"

namespace corvane::winds
{
namespace
{
using namespace fixtures;

juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

// Events at the same position keep the order of the list, which matters where a controller has to
// arrive before a note.
juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : list)
        midi.addEvent (message, position);
    return midi;
}

constexpr int block = 256;

/** Renders blocks until `samples` have passed, collecting the render buffer's notes at their
    positions from the start; `first` goes into the first block. */
std::vector<NoteEvent> play (LoadedWinds& rig, int samples, const juce::MidiBuffer& first = {})
{
    std::vector<NoteEvent> all;
    // Whole blocks are rendered, so the span is rounded up: 10542 samples become 42 blocks, or
    // 10752. A later call carries on from the rig's state but counts positions from 0 again.
    for (int start = 0; start < samples; start += block)
    {
        rig.render (block, start == 0 ? first : juce::MidiBuffer());
        for (auto e : notesOf (rig.winds->rendered()))
        {
            e.position += start;
            all.push_back (e);
        }
    }
    return all;
}

/** Where the trill's k-th change lands: the first block sample at or after k/14 s. */
int flip (int k)
{
    // The changes fall at 3429, 6858 and 10286 samples for k = 1 to 3. Subtracting 1e-9 keeps a
    // rounding error just above a whole result, such as 24000 at k = 7, from adding a sample.
    return (int) std::ceil (k * 48000.0 / 14.0 - 1e-9);
}

TEST (WindsTrill, AlternatesAWholeToneUpAtFourteenChangesASecond)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    set (*rig.winds, "articulation", 5.0f);
    // The extra block makes sure the third change at 10286 is rendered, and the run ends at 10752,
    // well before the fourth at 13715.
    const auto notes = play (rig, flip (3) + block, events ({ { on (60, 100), 0 } }));
    // At each change the new note starts before the old one ends, at the same position, so the two
    // overlap. The first note keeps its velocity of 100 and the generated ones play at 84.
    const std::vector<NoteEvent> expected {
        { 0, true, 60, 100, 1 },       { flip (1), true, 62, 84, 1 }, { flip (1), false, 60, 0, 1 },
        { flip (2), true, 60, 84, 1 }, { flip (2), false, 62, 0, 1 }, { flip (3), true, 62, 84, 1 },
        { flip (3), false, 60, 0, 1 },
    };
    ASSERT_EQ (notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (notes[i].on, expected[i].on) << i;
        EXPECT_EQ (notes[i].note, expected[i].note) << i;
        EXPECT_EQ (notes[i].velocity, expected[i].velocity) << i;
        EXPECT_NEAR (notes[i].position, expected[i].position, 1) << i;
    }
    // Another key's release sends nothing; the base key's ends the sounding note.
    rig.render (block, events ({ { off (64), 3 } }));
    EXPECT_TRUE (notesOf (rig.winds->rendered()).empty());
    // Key 60 is released while 62 is sounding, so the note-off has to name 62, at the release's
    // own position.
    rig.render (block, events ({ { off (60), 5 } }));
    EXPECT_EQ (notesOf (rig.winds->rendered()), std::vector<NoteEvent> ({ { 5, false, 62, 0, 1 } }));
    // This covers two change intervals, so a generator still running would show up.
    EXPECT_TRUE (play (rig, flip (2)).empty());
}

TEST (WindsTrill, AtTheTopOfTheRangeTheUpperNoteStaysAt127)
{
    struct Case
    {
        int note;
        std::vector<int> ons; ///< the notes started after the first
    };
    // 126 plus a whole tone would be 128, so the upper note is held at 127. From 127 both notes
    // are the same key, and nothing is restarted. Each case takes a new rig because a trill would
    // carry over.
    for (const auto& c : { Case { 126, { 127, 126, 127 } }, Case { 127, {} } })
    {
        LoadedWinds rig;
        ASSERT_TRUE (rig.loaded);
        set (*rig.winds, "articulation", 5.0f);
        std::vector<int> ons;
        // Position 0 is the played note itself; only the generated ones are compared.
        for (const auto& e : play (rig, flip (3) + block, events ({ { on (c.note), 0 } })))
            if (e.on && e.position > 0)
                ons.push_back (e.note);
        EXPECT_EQ (ons, c.ons) << c.note;
    }
}

TEST (WindsTrill, ChangingAwayStopsTheGeneratorAndTheNextNoteEndsTheTrill)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    set (*rig.winds, "articulation", 5.0f);
    // Rendering stops at 3840, after the first change, which leaves the upper note 62 sounding.
    play (rig, flip (1) + block, events ({ { on (60), 0 } }));
    set (*rig.winds, "articulation", 1.0f);
    // Neither a change nor a note-off appears: 62 is left sounding until another note takes over.
    EXPECT_TRUE (play (rig, flip (3)).empty());
    rig.render (block, events ({ { on (67, 90), 7 } }));
    // Outside the trill the old note ends before the new one starts, both at the new note's
    // position 7.
    EXPECT_EQ (notesOf (rig.winds->rendered()),
               std::vector<NoteEvent> ({ { 7, false, 62, 0, 1 }, { 7, true, 67, 90, 1 } }));

    // All-notes-off forgets a trill without a note-off of its own.
    set (*rig.winds, "articulation", 5.0f);
    rig.render (block, events ({ { on (50), 0 } }));
    rig.render (block, events ({ { juce::MidiMessage::allNotesOff (1), 0 } }));
    EXPECT_TRUE (play (rig, flip (3)).empty());
}

TEST (WindsNotes, BreathOffsetsVelocityWithinOneTo127)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    struct Case
    {
        float breathValue;
        int in, out;
    };
    // The offset is half the distance from 50: breath 0 takes 25 off, so 26 becomes 1, and breath
    // 100 adds 25, so 64 becomes 89. Results are held within 1 to 127, as with 10 and 120. Halves
    // go to the even number: 51 adds 0.5 and stays at 64, while 53 adds 1.5 and gives 66.
    for (const auto& c :
         { Case { 50, 102, 102 }, Case { 0, 10, 1 }, Case { 100, 120, 127 }, Case { 0, 26, 1 },
           Case { 100, 64, 89 }, Case { 51, 64, 64 }, Case { 53, 64, 66 }, Case { 0, 127, 102 } })
    {
        set (*rig.winds, "breath", c.breathValue);
        int velocity = c.in, offset = 0;
        rig.winds->noteStarted (60, velocity, offset, block);
        EXPECT_EQ (velocity, c.out) << c.breathValue << " " << c.in;
    }
}

TEST (WindsNotes, TheKeyboardQueuesItsVelocityAndIgnoresNotesWithoutAPack)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    // A queued key reaches the notes in the next rendered block, at position 0; 0.8 times 127 is
    // 101.6, which rounds to 102.
    rig.winds->queueKeyboardNote (60, 0.8f, false);
    rig.render (block);
    EXPECT_EQ (notesOf (rig.winds->rendered()), std::vector<NoteEvent> ({ { 0, true, 60, 102, 1 } }));
    rig.winds->queueKeyboardNote (60, 0.0f, true);
    // A key above 127 and a velocity that is not a number are both dropped, so only the release of
    // 60 comes through.
    rig.winds->queueKeyboardNote (128, 0.5f, false);
    rig.winds->queueKeyboardNote (61, std::nanf (""), false);
    rig.render (block);
    EXPECT_EQ (notesOf (rig.winds->rendered()), std::vector<NoteEvent> ({ { 0, false, 60, 0, 1 } }));

    // More than the ring holds: the next block drops them all and sends all-notes-off.
    for (int i = 0; i < 300; ++i)
        rig.winds->queueKeyboardNote (40 + i % 40, 0.5f, false);
    rig.render (block);
    EXPECT_TRUE (notesOf (rig.winds->rendered()).empty());
    bool allOff = false;
    for (const auto metadata : rig.winds->rendered())
        allOff = allOff || metadata.getMessage().isAllNotesOff();
    EXPECT_TRUE (allOff);

    // A library root without a pack: the key is queued after prepareToPlay, yet no note is
    // rendered.
    Winds empty (rootOf (sampler::fixtures::freshFolder ("winds-empty")));
    empty.prepareToPlay (48000.0, block);
    empty.queueKeyboardNote (60, 0.8f, false);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    empty.processBlock (buffer, midi);
    EXPECT_TRUE (notesOf (empty.rendered()).empty());
}

TEST (WindsNotes, AttackAndReleaseWithinHalfAStepOf50KeepThePacksTimes)
{
    struct Case
    {
        double value, attackSeconds, releaseSeconds;
    };
    // A result of -1 stands for the pack's own time, and 49.6 and 50.4 count as 50. The attack
    // runs from about 0.06 ms at 0 to about 150 ms at 100, and the release from 5 ms to 500 ms.
    for (const auto& c : { Case { 50.0, -1, -1 }, Case { 49.6, -1, -1 }, Case { 50.4, -1, -1 },
                           Case { 0.0, 0.003 * std::pow (10.0, -1.7), 0.005 },
                           Case { 100.0, 0.003 * std::pow (10.0, 1.7), 0.5 } })
    {
        const auto times = Processor::envelopeTimes (c.value, c.value);
        EXPECT_NEAR (times.attackSeconds, c.attackSeconds, 1e-9) << c.value;
        EXPECT_NEAR (times.releaseSeconds, c.releaseSeconds, 1e-9) << c.value;
    }
}

/** The pitch bends the engine holds, in queue order. */
std::vector<int> bends (melodic::Engine& engine)
{
    std::vector<int> list;
    // Queued events with a negative pitchWheel carry no bend and are skipped.
    for (std::size_t i = 0; i < engine.queuedCount(); ++i)
        if (engine.queued (i).pitchWheel >= 0)
            list.push_back (engine.queued (i).pitchWheel);
    return list;
}

TEST (WindsNotes, VibratoTakesTheDeeperOfWheelAndParameterAndSettlesOnTheWheels)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto& winds = *rig.winds;
    auto& engine = winds.melodicEngine();
    // A quarter cycle of 5.2 Hz puts the vibrato at its crest.
    const int quarter = 2308;
    struct Case
    {
        int wheel;
        float vibratoValue;
        int bend;
    };
    // Full depth is a tenth of the 8192 half range, about 819. Parameter 40 gives 0.4 of it, 328;
    // wheel 64 gives 64/127 of it, 413, and wins over the 40. With both at 0 no bend is queued.
    for (const auto& c : { Case { 127, 0, 8192 + 819 }, Case { 0, 40, 8192 + 328 },
                           Case { 64, 40, 8192 + 413 }, Case { 0, 0, -1 } })
    {
        // Both resets are needed for each case: one restarts the vibrato, so the chunk ends on its
        // crest, and the other clears bends queued by the case before.
        winds.resetEffects();
        engine.resetSampler();
        winds.setModulationWheel (c.wheel);
        set (winds, "vibrato", c.vibratoValue);
        winds.beforeChunk (0, quarter);
        EXPECT_EQ (bends (engine), c.bend < 0 ? std::vector<int>() : std::vector<int> { c.bend })
            << c.wheel << " " << c.vibratoValue;
    }

    // Back at depth 0: one bend to where the wheels stand, then none.
    winds.resetEffects();
    engine.resetSampler();
    winds.setModulationWheel (127);
    winds.setScreenPitchWheel (9000);
    // This chunk runs with vibrato on, so that there is something to settle from once the depth
    // drops to 0.
    winds.beforeChunk (0, 64);
    winds.setModulationWheel (0);
    set (winds, "vibrato", 0.0f);
    engine.resetSampler();
    winds.beforeChunk (0, 64);
    EXPECT_EQ (bends (engine), std::vector<int> { 9000 });
    // The queue is not cleared here, so a repeated bend would show as a second entry.
    winds.beforeChunk (0, 64);
    winds.beforeChunk (0, 64);
    EXPECT_EQ (bends (engine), std::vector<int> { 9000 });
}

TEST (WindsNotes, ANoteKeepsTheInstrumentItStartedWithAndThePedalChangesNothing)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto& winds = *rig.winds;
    auto& engine = winds.melodicEngine();
    set (winds, "instrument", 2.0f);
    EXPECT_TRUE (winds.sourceActive (2));
    EXPECT_FALSE (winds.sourceActive (0));
    // The pedal goes down ahead of the note in the same block, so the note is played with it held.
    rig.render (block, events ({ { juce::MidiMessage::controllerEvent (1, 64, 127), 0 }, { on (60), 0 } }));
    // A slot counts as sounding when its peak is above zero; the pack gives every source a
    // non-zero level, so a playing one cannot pass for silent.
    const auto sounding = [&engine]
    {
        std::vector<int> slots;
        for (std::size_t s = 0; s < (std::size_t) sourceCount; ++s)
            if (engine.sourcePeak (s) > 0.0f)
                slots.push_back ((int) s);
        return slots;
    };
    EXPECT_EQ (sounding(), std::vector<int> { 2 });
    // The choice applies to notes started from now on: 60 stays on slot 2, and only 72 below
    // starts on slot 3.
    set (winds, "instrument", 3.0f);
    rig.render (block);
    EXPECT_EQ (sounding(), std::vector<int> { 2 });
    EXPECT_TRUE (winds.sourceActive (3));
    EXPECT_FALSE (winds.sourceActive (2));
    rig.render (block, events ({ { on (72), 0 } }));
    EXPECT_EQ (sounding(), std::vector<int> ({ 2, 3 }));
    rig.render (block, events ({ { off (60), 0 } }));
    // The pedal is still down here, yet the release of 60 ends the key at once.
    EXPECT_FALSE (winds.isNoteHeld (60));
    EXPECT_FALSE (engine.isKeyDown (60));
}

TEST (WindsNotes, TheEngineIsToldTheArticulationWithTrillAsLegato)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    // Index 5 is the trill, which the engine is given as 1, legato. The processor reports the
    // mapped index straight away, while the engine's settings take it in beforeChunk.
    for (const auto& [index, played] :
         std::vector<std::pair<int, int>> { { 0, 0 }, { 2, 2 }, { 4, 4 }, { 5, 1 } })
    {
        set (*rig.winds, "articulation", (float) index);
        EXPECT_EQ (rig.winds->currentArticulation(), played);
        rig.winds->beforeChunk (0, 16);
        EXPECT_EQ (rig.winds->melodicEngine().settings.articulationIndex, played);
    }
}

/** A stereo chunk of constant level through the output stage. */
struct Chunk
{
    explicit Chunk (int n, float level = 0.5f, bool stereo = true)
        : left ((std::size_t) n, level)
        , right ((std::size_t) (stereo ? n : 0), level)
    {
    }
    void through (Processor& winds)
    {
        // The samples are changed in place, and an empty right side is passed as a null pointer,
        // which makes the chunk mono.
        winds.processEffects (nullptr, 0, left.data(), right.empty() ? nullptr : right.data(),
                              (int) left.size(), 0);
    }
    std::vector<float> left, right;
};

TEST (WindsOutput, ExpressionFadesLinearlyOverTheNextBlockToSilence)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    // At the default settings the stage returns the input exactly, which shows the gain standing
    // at 1 before the fade.
    Chunk steady (64, 0.5f);
    steady.through (*rig.winds);
    for (float v : steady.left)
        ASSERT_EQ (v, 0.5f);
    set (*rig.winds, "expression", 0.0f);
    Chunk fade (64, 1.0f);
    fade.through (*rig.winds);
    // The gain reaches its target on the chunk's last sample: 0.984375 at i = 0, 0.5 at i = 31 and
    // exactly 0 at i = 63.
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_NEAR (fade.left[(std::size_t) i], 1.0 - (i + 1) / 64.0, 1e-6) << i;
        EXPECT_EQ (fade.left[(std::size_t) i], fade.right[(std::size_t) i]);
    }
    EXPECT_EQ (fade.left.back(), 0.0f);
}

TEST (WindsOutput, AirFollowsThePlayingLevel)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto& winds = *rig.winds;
    Chunk plain (512, 0.3f);
    plain.through (winds);
    for (float v : plain.left)
        ASSERT_EQ (v, 0.3f);

    set (winds, "air", 100.0f);
    winds.resetEffects();
    // Air at full adds nothing to silence, because its noise is scaled by the level of the input.
    Chunk silent (512, 0.0f);
    silent.through (winds);
    for (float v : silent.left)
        ASSERT_EQ (v, 0.0f);

    Chunk played (4800, 0.3f);
    played.through (winds);
    double noise = 0.0;
    // Measuring starts after 2400 samples, 50 ms, to give the level follower time to rise. The
    // input is the same on both sides, so the difference checked below comes from the noise.
    for (std::size_t i = 2400; i < played.left.size(); ++i)
        noise = std::max (noise, std::abs (played.left[i] - 0.3));
    EXPECT_GT (noise, 1e-4);
    EXPECT_LT (noise, 0.1);
    EXPECT_NE (played.left, played.right);
}

TEST (WindsOutput, TheSpaceStageOpensOnlyForStereoAndTheMix)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto& winds = *rig.winds;
    const auto differs = [] (const Chunk& c, float level)
    {
        for (std::size_t i = 0; i < c.left.size(); ++i)
            if (c.left[i] != level || (!c.right.empty() && c.right[i] != level))
                return true;
        return false;
    };
    for (const char* id : { "spacehall", "spaceroom", "spacedelay" })
        set (winds, id, 100.0f);
    set (winds, "spacemix", 0.0f);
    // Twenty chunks are 10240 samples, about 0.2 s, so a delayed or slowly rising return would
    // also be noticed.
    for (int i = 0; i < 20; ++i)
    {
        Chunk closed (512, 0.25f);
        closed.through (winds);
        ASSERT_FALSE (differs (closed, 0.25f)) << i;
    }
    set (winds, "spacemix", 100.0f);
    for (int i = 0; i < 20; ++i)
    {
        Chunk mono (512, 0.25f, false);
        mono.through (winds);
        ASSERT_FALSE (differs (mono, 0.25f)) << i;
    }
    bool opened = false;
    // The effects need time to be heard, so up to 40 chunks are tried, about 0.43 s, stopping at
    // the first changed sample.
    for (int i = 0; i < 40 && !opened; ++i)
    {
        Chunk open (512, 0.25f);
        open.through (winds);
        opened = differs (open, 0.25f);
    }
    EXPECT_TRUE (opened);

    // 0.03273 is about -29.7 dB, which fits 0.3 dB per percent below full level at 100. Zero is
    // exact silence and does not follow that curve.
    EXPECT_NEAR (Processor::delayLevel (1.0), 0.03273, 1e-5);
    EXPECT_NEAR (Processor::delayLevel (100.0), 1.0, 1e-12);
    EXPECT_EQ (Processor::delayLevel (0.0), 0.0);
}

TEST (WindsAllocation, TrillsRingOverflowsAndOpenSendsAllocateNothing)
{
    LoadedWinds rig;
    ASSERT_TRUE (rig.loaded);
    auto& winds = *rig.winds;
    // Copying the events for inspection could allocate and would be counted against the processor.
    winds.capture = false;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto run = [&] (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
    {
        midi.clear();
        for (const auto& [message, position] : list)
            midi.addEvent (message, position);
        buffer.clear();
        // Counting starts after the events are in place, so only processBlock is measured.
        const testing::CountingScope scope;
        winds.processBlock (buffer, midi);
        return scope.counts().allocations;
    };
    set (winds, "articulation", 5.0f);
    set (winds, "air", 60.0f);
    set (winds, "vibrato", 50.0f);
    for (const char* id : { "spacehall", "spaceroom", "spacedelay" })
        set (winds, id, 80.0f);
    // With the 40 empty blocks that follow, 10496 samples are rendered, enough to cross the
    // trill's changes at 3429, 6858 and 10286.
    EXPECT_EQ (run ({ { on (60), 0 } }), 0);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (run ({}), 0) << i;
    for (int i = 0; i < 300; ++i)
        winds.queueKeyboardNote (50 + i % 20, 0.5f, i % 2 == 1);
    EXPECT_EQ (run ({}), 0);
    // Leaving the trill with its note still held also covers the path where a new note ends it.
    set (winds, "articulation", 0.0f);
    EXPECT_EQ (run ({ { on (64), 0 }, { off (60), 10 }, { juce::MidiMessage::pitchWheel (1, 12000), 20 } }),
               0);
}
} // namespace
} // namespace corvane::winds
