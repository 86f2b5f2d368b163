/*
 * Plays short MIDI blocks through a brass processor with a test pack loaded and checks what comes
 * out. A test sets parameters on the processor, renders a block through the rig, then compares the
 * events passed on to the engine, the engine's settings or the audio level with worked-out values.
 * Held keys, keyswitch choice, glides and release tails carry over from one render to the next
 * within a test, so the order of the calls matters. The vibrato, velocity and mono output tests
 * call the processor's hooks directly, and one test counts allocations during a block.
 */
#include "instruments/brass/tests/BrassFixtures.h"
#include "testing/AllocationCounter.h"

namespace corvane::brass
{
namespace
{
using namespace fixtures;

// Positions are sample offsets within the block. The buffer sorts by position and keeps insertion
// order for equal positions, so the order of the list decides which of two simultaneous events
// comes first.
juce::MidiBuffer events (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : list)
        midi.addEvent (message, position);
    return midi;
}

// The cast picks the overload that takes a raw velocity from 0 to 127 instead of a float from 0 to
// 1.
juce::MidiMessage on (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}

juce::MidiMessage off (int note, int channel = 1)
{
    return juce::MidiMessage::noteOff (channel, note);
}

/** Only the Trumpet sounds, centred, so the output is its level. */
void trumpetAlone (Processor& brass)
{
    // The first layer keeps its value, and width is not touched here, so a test that needs a
    // centred signal sets width to 0 itself.
    for (const char* id : { "layer2", "layer3", "layer4" })
        set (brass, id, 0.0f);
}

TEST (BrassNotes, KeyswitchesSelectAnArticulationSilentlyOrPlayWhenOff)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    // The keyswitch pass comes first because it expects exact silence; notes sounded by the other
    // pass could leave a release tail in the output.
    for (const bool keyswitchesOn : { true, false })
    {
        SCOPED_TRACE (keyswitchesOn ? "keyswitches on" : "keyswitches off");
        set (brass, "keyswitches", keyswitchesOn ? 1.0f : 0.0f);
        // Seven keys select articulations 0 to 6 by their distance from note 12, so note 14
        // selects 2.
        for (int note = 12; note <= 18; ++note)
        {
            const auto out = rig.render (256, events ({ { on (note), 0 } }));
            const auto notes = notesOf (brass.rendered());
            if (keyswitchesOn)
            {
                EXPECT_TRUE (notes.empty()) << note;
                EXPECT_EQ (out.getMagnitude (0, 0, 256), 0.0f) << note;
                EXPECT_EQ (brass.activeArticulation(), note - 12);
            }
            else
            {
                // A NoteEvent reads as sample offset, on or off, note, velocity, channel.
                // Comparing whole vectors also proves that no extra event was sent.
                EXPECT_EQ (notes, (std::vector<NoteEvent> { { 0, true, note, 100, 1 } }));
                EXPECT_GT (out.getMagnitude (0, 0, 256), 0.01f) << note;
            }
            rig.render (256, events ({ { off (note), 0 } }));
        }
    }
    // Notes outside the keyswitch keys play whatever the switch says.
    set (brass, "keyswitches", 1.0f);
    // Note 19 is the first key above the keyswitches. The offset of 3 shows that the event keeps
    // its place in the block.
    rig.render (64, events ({ { on (19), 3 } }));
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 3, true, 19, 100, 1 } }));
}

TEST (BrassNotes, AKeyswitchHoldsUntilTheParameterMovesOrAStateIsRestored)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "keyswitches", 1.0f);
    rig.render (64, events ({ { on (14), 0 } }));
    EXPECT_EQ (brass.activeArticulation(), 2);
    // The next note plays the keyswitch's articulation.
    rig.render (64, events ({ { on (60), 0 } }));
    // The engine's setting is read after a note has started, since the selection has to reach the
    // engine and not just the processor's own record.
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 2);
    // Moving the parameter takes the selection back from the keyswitch at once, before any further
    // block is rendered.
    set (brass, "articulation", 5.0f);
    EXPECT_EQ (brass.activeArticulation(), 5);
    rig.render (64, events ({ { on (62), 0 } }));
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 5);

    // The keyswitch now says 6 while the parameter still says 5, so the checks after the restore
    // can tell which of the two survived.
    rig.render (64, events ({ { on (18), 0 } }));
    EXPECT_EQ (brass.activeArticulation(), 6);
    juce::MemoryBlock state;
    brass.getStateInformation (state);
    brass.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (brass.activeArticulation(), 5);
    // The playback description names the parameter's articulation, whatever a keyswitch says.
    EXPECT_EQ (brass.currentArticulation(), 5);
}

TEST (BrassNotes, LegatoPlaysTheNewestKeyAndReturnsToTheLastOneHeld)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    // In legato mode one key sounds at a time while the others stay held in silence. The steps
    // below depend on the keys left held by the step before.
    set (brass, "legato", 1.0f);
    rig.render (128, events ({ { on (60, 100), 0 } }));
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 0, true, 60, 100, 1 } }));
    // With no other key held, the first note is no transition and takes the parameter's
    // articulation, here 0.
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 0);

    // E starts as a legato transition and C stops at the same sample, after it.
    rig.render (128, events ({ { on (64, 80), 10 } }));
    // The vector fixes the order as well as the content: the new note's start must come before the
    // old note's stop, although both fall on sample 10.
    EXPECT_EQ (notesOf (brass.rendered()),
               (std::vector<NoteEvent> { { 10, true, 64, 80, 1 }, { 10, false, 60, 0, 1 } }));
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 3);

    // Releasing E restarts C at velocity 90, again as a transition.
    set (brass, "articulation", 1.0f);
    rig.render (128, events ({ { off (64), 20 } }));
    EXPECT_EQ (notesOf (brass.rendered()),
               (std::vector<NoteEvent> { { 20, true, 60, 90, 1 }, { 20, false, 64, 0, 1 } }));
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 3);

    // C released with nothing held: it stops; a fresh note takes the parameter's articulation.
    rig.render (128, events ({ { off (60), 0 } }));
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 0, false, 60, 0, 1 } }));
    rig.render (128, events ({ { on (67), 0 } }));
    EXPECT_EQ (brass.melodicEngine().settings.articulationIndex, 1);
}

TEST (BrassNotes, ReleasingAHeldSilentKeySendsNothing)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "legato", 1.0f);
    // After this block E sounds and C is held silently beneath it.
    rig.render (128, events ({ { on (60), 0 }, { on (64), 5 } }));
    // Releasing C just takes it off the held keys. Were it kept there, releasing E in the next
    // block would start C again instead of leaving silence.
    rig.render (128, events ({ { off (60), 7 } }));
    EXPECT_TRUE (notesOf (brass.rendered()).empty());
    // E stops with nothing to return to; a key never pressed is ignored.
    rig.render (128, events ({ { off (64), 9 }, { off (70), 10 } }));
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 9, false, 64, 0, 1 } }));
    // Keys on other channels are other keys.
    rig.render (128, events ({ { on (60, 100, 2), 0 }, { off (60, 1), 1 } }));
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 0, true, 60, 100, 2 } }));
}

TEST (BrassNotes, ASixtyFifthHeldKeyIsDropped)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "legato", 1.0f);
    juce::MidiBuffer held;
    // Note and channel together make each key distinct, even for a capacity above 128. With 64
    // keys they are notes 0 to 63 on channel 1, and note 63, the newest, is the one that sounds.
    for (int i = 0; i < Processor::legatoCapacity; ++i)
        held.addEvent (on (i % 128, 100, 1 + i / 128), 0);
    rig.render (256, held);
    rig.render (256, events ({ { on (100), 4 } }));
    EXPECT_TRUE (notesOf (brass.rendered()).empty());
    // Releasing one makes room again.
    rig.render (256, events ({ { off (10), 0 }, { on (100), 4 } }));
    const auto notes = notesOf (brass.rendered());
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.back(), (NoteEvent { 4, false, 63, 0, 1 }));
}

TEST (BrassNotes, DynamicsSpreadVelocitiesAroundTheMiddle)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    struct Case
    {
        float dynamicsValue;
        int in, out;
    };
    // The distance from 64 is multiplied by dynamics / 50: at 100, velocity 70 becomes 64 + 6 * 2
    // = 76, and at 0 every velocity becomes 64. Results are held within 1 to 127, so 100 at full
    // dynamics gives 136 and ends at 127. Halves go to the even number: at 25, velocity 65 gives
    // 64.5 and becomes 64, while 67 gives 65.5 and becomes 66.
    const Case cases[] = {
        { 50, 1, 1 },   { 50, 64, 64 }, { 50, 100, 100 }, { 50, 127, 127 },  { 0, 1, 64 },
        { 0, 127, 64 }, { 100, 1, 1 },  { 100, 70, 76 },  { 100, 100, 127 }, { 100, 30, 1 },
        { 25, 65, 64 }, { 25, 67, 66 }, { 75, 10, -17 },  { 75, 90, 103 },
    };
    for (const auto& c : cases)
    {
        set (brass, "dynamics", c.dynamicsValue);
        int velocity = c.in, offset = 0;
        // The hook changes the velocity in place, so the local variable holds the result after the
        // call.
        brass.noteStarted (60, velocity, offset, 64);
        // The table keeps -17 as the bare result of 64 - 54 * 1.5; the lower limit of 1 is applied
        // here, because a note-on with velocity 0 means a note-off.
        EXPECT_EQ (velocity, std::max (c.out, 1)) << c.dynamicsValue << " " << c.in;
    }
}

TEST (BrassNotes, AttackAndReleaseNearTheMiddleKeepThePacksTimes)
{
    struct Case
    {
        double a, r, attackSeconds, releaseSeconds;
    };
    // A time of -1 stands for keeping the pack's own time, which holds for values that round to
    // 50. Elsewhere the attack is 0.003 * 10^(1.7 * (a - 50) / 50) and the release 0.05 * 10^((r -
    // 50) / 50): an attack of 75 gives the exponent 0.85, a release of 25 gives -0.5.
    const Case cases[] = {
        { 50.0, 50.0, -1.0, -1.0 },
        { 50.4, 49.6, -1.0, -1.0 },
        { 0.0, 0.0, 0.003 * std::pow (10.0, -1.7), 0.005 },
        { 100.0, 100.0, 0.003 * std::pow (10.0, 1.7), 0.5 },
        { 75.0, 25.0, 0.003 * std::pow (10.0, 0.85), 0.05 * std::pow (10.0, -0.5) },
        { 49.0, 51.0, 0.003 * std::pow (10.0, -0.034), 0.05 * std::pow (10.0, 0.02) },
    };
    for (const auto& c : cases)
    {
        const auto times = Processor::envelopeTimes (c.a, c.r);
        EXPECT_NEAR (times.attackSeconds, c.attackSeconds, 1e-9) << c.a;
        EXPECT_NEAR (times.releaseSeconds, c.releaseSeconds, 1e-9) << c.r;
    }
    // The two settings are judged apart: a release of 50 does not hold back the attack, which
    // comes to about 150 ms.
    EXPECT_NEAR (Processor::envelopeTimes (100.0, 50.0).attackSeconds, 0.150, 0.001);

    // A slow attack is heard: the first samples of a note come in far quieter.
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    trumpetAlone (*rig.brass);
    const auto plain = rig.render (256, events ({ { on (60), 0 } }));
    rig.render (256, events ({ { off (60), 0 } }));
    // One second at 48 kHz lets the first note die away, so its tail cannot raise the level of the
    // slow one.
    rig.render (48000);
    set (*rig.brass, "attack", 100.0f);
    rig.render (64);
    const auto slow = rig.render (256, events ({ { on (62), 0 } }));
    // Samples 128 to 255 lie about 2.7 to 5.3 ms into the note, a small part of a 150 ms attack.
    EXPECT_LT (slow.getMagnitude (0, 128, 128), 0.5f * plain.getMagnitude (0, 128, 128));
}

/** The left level the chunk settles on, after a note of the given velocity. */
float settledLevel (LoadedBrass& rig, int note = 60)
{
    // The note plays at velocity 100. Its first block is thrown away and the level is read 456
    // samples after the start. The last render is a full second, so that a following call measures
    // its own note alone.
    rig.render (256, events ({ { on (note), 0 } }));
    const auto out = rig.render (256);
    rig.render (256, events ({ { off (note), 0 } }));
    rig.render (48000);
    return out.getSample (0, 200);
}

TEST (BrassNotes, BlendsScaleTheirInstrumentAndZeroSilencesIt)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "width", 0.0f);
    for (const char* id : { "layer1", "layer3", "layer4" })
        set (brass, id, 0.0f);
    // The second instrument at its starting blend and gain is the reference; the checks below are
    // ratios to it and do not depend on the pack's absolute level.
    const float full = settledLevel (rig);
    EXPECT_GT (full, 0.01f);
    set (brass, "layer2", 50.0f);
    EXPECT_NEAR (settledLevel (rig) / full, 0.5f, 1e-3f);
    set (brass, "layer2", 100.0f);
    // 6 dB is a factor of 10^(6 / 20) = 10^0.3, about 1.995.
    set (brass, "source2gain", 6.0f);
    EXPECT_NEAR (settledLevel (rig) / full, std::pow (10.0f, 0.3f), 1e-3f);
    set (brass, "layer2", 0.0f);
    // The gain is raised on purpose: a blend of 0 has to give exact silence whatever the gain
    // says.
    set (brass, "source2gain", 12.0f);
    EXPECT_EQ (settledLevel (rig), 0.0f);
}

TEST (BrassNotes, RoundRobinOffAlwaysPlaysTheFirstTake)
{
    PackOptions options;
    options.roundRobin = true;
    LoadedBrass rig (options);
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "width", 0.0f);
    trumpetAlone (brass);
    std::vector<float> levels;
    for (int i = 0; i < 4; ++i)
        levels.push_back (settledLevel (rig));
    // On: the two takes alternate.
    EXPECT_NEAR (levels[1] / levels[0], secondTakeLevel / levelOf (0), 0.01f)
        << levels[0] << " " << levels[1];
    EXPECT_NEAR (levels[2], levels[0], 1e-5f);
    set (brass, "roundrobin", 0.0f);
    // The first note after the switch moves is played but not measured. The four after it must
    // agree with one another and with the louder of the two takes.
    settledLevel (rig);
    const float first = settledLevel (rig);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (settledLevel (rig), first, 1e-5f);
    EXPECT_NEAR (first, std::max (levels[0], levels[1]), 1e-5f);
}

TEST (BrassNotes, OnScreenNotesPanicAndOverflowStopEverything)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    // The last argument is false for a press and true for a release. Velocity 0.5 becomes 0.5 *
    // 127 = 63.5, rounded to 64, and the event lands on sample 0 of channel 1.
    brass.pushNoteEvent (62, 0.5f, false);
    rig.render (64);
    EXPECT_EQ (notesOf (brass.rendered()), (std::vector<NoteEvent> { { 0, true, 62, 64, 1 } }));

    // True only if the block holds an all-notes-off and the first one sits on sample 0, ahead of
    // whatever else the block plays.
    const auto allOffAtStart = [&brass]
    {
        for (const auto metadata : brass.rendered())
            if (metadata.getMessage().isAllNotesOff())
                return metadata.samplePosition == 0;
        return false;
    };
    brass.requestPanic();
    rig.render (64);
    EXPECT_TRUE (allOffAtStart());
    // A panic request is used up by one block; if it stayed set, later notes would be cut off too.
    rig.render (64);
    EXPECT_FALSE (allOffAtStart());

    // No block runs between these calls, so the queue overflows. Playing just part of it could
    // lose a release and leave a note hanging, so the queued notes are discarded and everything is
    // stopped instead.
    for (int i = 0; i < 300; ++i)
        brass.pushNoteEvent (60, 0.8f, (i % 2) == 1);
    rig.render (64);
    EXPECT_TRUE (allOffAtStart());
    EXPECT_TRUE (notesOf (brass.rendered()).empty());

    // Beyond 512 other events in a block, the rest are dropped.
    juce::MidiBuffer many;
    for (int i = 0; i < 600; ++i)
        many.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i % 64);
    // Of the 600 events, 512 pass and 88 are left out.
    rig.render (64, many);
    EXPECT_EQ (brass.rendered().getNumEvents(), Processor::maxPassedEvents);
}

/** Calls the chunk hook as the base would and returns the pitch bends it queued. */
std::vector<int> bendsOf (Brass& brass, int length)
{
    auto& engine = brass.melodicEngine();
    // Nothing renders between calls, so earlier entries may still be queued; counting from here
    // picks out those this call adds. A negative pitchWheel marks an entry without a bend. Each
    // call also moves the vibrato's time on by the given length, so the order of calls matters.
    const auto before = engine.queuedCount();
    brass.beforeChunk (0, length);
    std::vector<int> bends;
    for (std::size_t i = before; i < engine.queuedCount(); ++i)
        if (engine.queued (i).pitchWheel >= 0)
            bends.push_back (engine.queued (i).pitchWheel);
    return bends;
}

TEST (BrassExpression, AutoVibratoFadesInAfterTheNoteStartsAndReachesSeventyPercent)
{
    PackOptions options;
    // Three seconds of sample at 48 kHz, so that the note outlasts the vibrato's delay and fade.
    options.frames = 144000;
    LoadedBrass rig (options);
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "autovibrato", 1.0f);
    rig.render (4800, events ({ { on (60), 0 } }));
    ASSERT_GE (brass.melodicEngine().activeVoiceCount(), 1);
    // Held time from here on: a reset starts it at 0 while the note keeps sounding.
    brass.resetEffects();
    EXPECT_TRUE (bendsOf (brass, 16800).empty()) << "no vibrato at 0.35 s";
    // At 0.95 s the depth is 0.7 and the phase has gone three whole cycles.
    EXPECT_EQ (bendsOf (brass, 28800), (std::vector<int> { 8192 }));
    // Then 25 ms more, an eighth of a 5 Hz cycle, at full auto depth.
    const auto bends = bendsOf (brass, 1200);
    ASSERT_EQ (bends.size(), 1u);
    // sin(45 degrees) * 0.7 * 819.2 is about 405.5 and rounds to 405, which gives 8597.
    EXPECT_EQ (bends[0],
               8192 + (int) std::lround (std::sin (juce::MathConstants<double>::pi / 4) * 0.7 * 819.2));
}

TEST (BrassExpression, TheModulationWheelAddsVibratoAroundBothPitchWheels)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    // The wheels' distances from the centre add up: 9000 is 808 above 8192 and 10000 is 1808 above
    // it, so the vibrato swings around 10808.
    brass.handleMidiEvent (juce::MidiMessage::pitchWheel (1, 9000), 0);
    brass.setScreenPitchWheel (10000);
    rig.render (64);
    // No key is held here: the wheel's vibrato needs neither a sounding note nor the delay and
    // fade of the automatic one.
    brass.setModulationWheel (127);
    // A quarter of a cycle at 5 Hz: the full excursion of 819.2.
    EXPECT_EQ (bendsOf (brass, 2400), (std::vector<int> { 8192 + 1808 + 808 + 819 }));
    // One closing bend is needed, or the pitch would stay where the vibrato left it. After that
    // there is no change to send.
    brass.setModulationWheel (0);
    // Depth 0 after vibrato: the wheels alone, once.
    EXPECT_EQ (bendsOf (brass, 2400), (std::vector<int> { 8192 + 1808 + 808 }));
    EXPECT_TRUE (bendsOf (brass, 2400).empty());
}

/** Both channels' levels at the end of a held Trumpet note. */
std::pair<float, float> trumpetLevels (LoadedBrass& rig)
{
    // Long enough for the 20 ms glides to settle.
    rig.render (256, events ({ { on (60), 0 } }));
    rig.render (9600);
    const auto out = rig.render (256);
    rig.render (256, events ({ { off (60), 0 } }));
    rig.render (48000);
    return { out.getSample (0, 255), out.getSample (1, 255) };
}

TEST (BrassOutput, WidthPlacesEachInstrumentWithEqualPowerGains)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    trumpetAlone (brass);
    set (brass, "width", 0.0f);
    const auto centre = trumpetLevels (rig);
    EXPECT_NEAR (centre.first, centre.second, 1e-6f);
    // The trumpet sits at -0.8 * width / 100. At width 50 theta is 0.15 pi, or 27 degrees, which
    // gives about 1.260 on the left and 0.642 on the right. The factor sqrt(2) is there because
    // the levels are compared with the centre, where each side's gain is already 1 / sqrt(2).
    for (const auto& [widthValue, pan] : { std::pair { 50.0f, -0.4 }, std::pair { 100.0f, -0.8 } })
    {
        set (brass, "width", widthValue);
        const auto placed = trumpetLevels (rig);
        const double theta = (pan + 1.0) * juce::MathConstants<double>::pi / 4.0;
        EXPECT_NEAR (placed.first / centre.first, std::sqrt (2.0) * std::cos (theta), 1e-4) << widthValue;
        EXPECT_NEAR (placed.second / centre.second, std::sqrt (2.0) * std::sin (theta), 1e-4) << widthValue;
    }
}

TEST (BrassOutput, ToneTiltsTheLowsSixDecibelsEitherWay)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    trumpetAlone (brass);
    set (brass, "width", 0.0f);
    // Measured before tone is touched, as the reference for both tilts. Tone 0 lifts the lows to
    // about 1.995 times this level and 100 lowers them to about 0.501.
    const auto neutral = trumpetLevels (rig);
    // The constant samples lie wholly below the 1 kHz split.
    for (const auto& [toneValue, db] : { std::pair { 0.0f, 6.0f }, std::pair { 100.0f, -6.0f } })
    {
        set (brass, "tone", toneValue);
        EXPECT_NEAR (trumpetLevels (rig).first / neutral.first, juce::Decibels::decibelsToGain (db), 2e-3f)
            << toneValue;
    }
}

TEST (BrassOutput, MonoOutputTakesOnlyTheExpression)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    set (brass, "expression", 50.0f);
    // Tone, reverb and the effects are set so that they would change the signal if mono output
    // used them; the exact comparison at the end would show it.
    set (brass, "tone", 100.0f);
    set (brass, "reverb", 100.0f);
    set (brass, "fxreverb", 1.0f);
    set (brass, "fxeq", 1.0f);
    std::vector<float> left (128, 0.5f), sourceLeft (128, 0.5f), sourceRight (128, 0.5f);
    const sampler::StereoBus sources[4] = { { sourceLeft.data(), sourceRight.data() },
                                            { sourceLeft.data(), sourceRight.data() },
                                            { sourceLeft.data(), sourceRight.data() },
                                            { sourceLeft.data(), sourceRight.data() } };
    // The first chunk glides from full expression; the next holds it.
    brass.processEffects (sources, 4, left.data(), nullptr, 128, 0);
    // The first call worked on the buffer in place, so it is filled again. With the glide over,
    // 0.5 at half expression is exactly 0.25.
    std::fill (left.begin(), left.end(), 0.5f);
    brass.processEffects (sources, 4, left.data(), nullptr, 128, 128);
    for (const float sample : left)
        ASSERT_EQ (sample, 0.25f);
}

TEST (BrassAllocation, NotesPanicOverflowAndRackSwitchingAllocateNothing)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    // This test reads no rendered events, so capturing is off and cannot add to the count.
    brass.capture = false;
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto block = [&] (std::initializer_list<std::pair<juce::MidiMessage, int>> list)
    {
        midi.clear();
        for (const auto& [message, position] : list)
            midi.addEvent (message, position);
        buffer.clear();
        // Counting starts after the events are in the buffer, so just processBlock is measured.
        // Parameter changes made between blocks are not counted, but the block that first meets
        // them is.
        const testing::CountingScope scope;
        brass.processBlock (buffer, midi);
        return scope.counts().allocations;
    };
    const juce::MidiMessage c = on (60), e = on (64), cOff = off (60), eOff = off (64);
    EXPECT_EQ (block ({ { c, 0 }, { e, 10 } }), 0);
    set (brass, "legato", 1.0f);
    set (brass, "autovibrato", 1.0f);
    // Covers a legato transition at sample 10 and the return to the held key at 40, with automatic
    // vibrato running.
    EXPECT_EQ (block ({ { c, 0 }, { e, 10 }, { eOff, 40 } }), 0);
    brass.requestPanic();
    EXPECT_EQ (block ({}), 0);
    for (int i = 0; i < 300; ++i)
        brass.pushNoteEvent (67, 0.7f, false);
    EXPECT_EQ (block ({}), 0);
    // The effects stay on once switched, so the later passes run with several at a time and the
    // type changes below meet the complete set.
    for (const char* id : { "fxeq", "fxcomp", "fxchorus", "fxdelay", "fxreverb" })
    {
        set (brass, id, 1.0f);
        EXPECT_EQ (block ({ { c, 0 } }), 0) << id;
    }
    set (brass, "fxcomptype", 2.0f);
    set (brass, "fxreverbtype", 2.0f);
    set (brass, "reverb", 80.0f);
    set (brass, "hall", 3.0f);
    EXPECT_EQ (block ({ { cOff, 0 } }), 0);
    set (brass, "fxpower", 0.0f);
    EXPECT_EQ (block ({}), 0);
}
} // namespace
} // namespace corvane::brass

namespace corvane::brass
{
namespace
{
using namespace fixtures;

TEST (BrassPresets, EveryFactoryPresetPlaysFiniteAndAudibly)
{
    LoadedBrass rig;
    ASSERT_TRUE (rig.loaded);
    auto& brass = *rig.brass;
    auto& library = brass.presetLibrary();
    for (int i = 0; i < (int) library.entries.size(); ++i)
    {
        const auto& entry = library.entries[(std::size_t) i];
        if (!entry.isFactory)
            continue;
        SCOPED_TRACE (entry.name);
        ASSERT_TRUE (library.load (i));
        juce::MidiBuffer chord;
        // Several registers at once, so that presets favouring low or high instruments have notes
        // to play.
        for (const int note : { 40, 52, 60, 67 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        float peak = 0.0f;
        bool finite = true;
        for (int block = 0; block < 8; ++block)
        {
            const auto out = rig.render (512, block == 0 ? chord : juce::MidiBuffer {});
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 512; ++s)
                {
                    // Finiteness needs its own flag: std::max keeps the old peak when compared
                    // with a NaN, so the peak alone would hide one.
                    finite = finite && std::isfinite (out.getSample (c, s));
                    peak = std::max (peak, std::abs (out.getSample (c, s)));
                }
        }
        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 0.01f);
        // Stopping the chord and rendering a second of silence keeps one preset's notes from
        // counting towards the next one's peak.
        juce::MidiBuffer allOff;
        allOff.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        rig.render (512, allOff);
        rig.render (48000);
    }
}
} // namespace
} // namespace corvane::brass
