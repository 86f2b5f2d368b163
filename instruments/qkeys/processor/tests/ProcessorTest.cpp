/*
 * Drives a qKeys processor block by block and checks what it reports and plays, from its parameter
 * table to held notes and suspended audio. A test sets parameters in plain units, then gives
 * render its notes as sample, key, velocity and sometimes channel, with velocity 0 as the release.
 * make (false) leaves the prepare to the test, which matters because sounds are requested from the
 * first prepare on. Where no bank is loaded, the known level of the test tone lets a peak tell
 * which layers sound. Settings and held notes carry over from one render to the next on the same
 * processor.
 */
#include "instruments/qkeys/processor/tests/ProcessorFixture.h"
#include "testing/AllocationCounter.h"

#include <cstdlib>

namespace corvane::qkeys
{
namespace
{
using fixtures::Note;
using fixtures::QKeysTest;

// With no bank every layer plays the test tone: a sine at the note's pitch.
constexpr double toneLevel = 0.00625;

// Compares by position, so a parameter inserted in the middle fails at its own index and at those
// after it. The preset list at the end is checked on its own because it has another order and
// another extent.
TEST_F (QKeysTest, ListsItsParametersInTableOrderWithTheirDefaults)
{
    auto p = make (false);
    const juce::StringArray expected {
        "output",
        "layerA.enabled",
        "layerA.gain",
        "layerA.keyLow",
        "layerA.keyHigh",
        "layerA.tone",
        "layerA.body",
        "layerA.hammer",
        "layerA.space",
        "layerB.enabled",
        "layerB.gain",
        "layerB.keyLow",
        "layerB.keyHigh",
        "layerB.color",
        "layerB.motion",
        "layerB.attack",
        "layerB.shine",
        "keyboardMode",
        "singleLayer",
        "octave",
        "latch",
        "performanceMode",
        "character",
        "dynamics",
        "width",
        "drive",
        "air",
        "punch",
        "bloom",
        "fx.space.enabled",
        "fx.space.preDelay",
        "fx.space.size",
        "fx.space.damping",
        "fx.space.mix",
        "fx.delay.enabled",
        "fx.delay.time",
        "fx.delay.feedback",
        "fx.delay.mix",
        "fx.motion.enabled",
        "fx.motion.rate",
        "fx.motion.depth",
        "fx.motion.spread",
        "fx.motion.mix",
        "fx.comp.enabled",
        "fx.comp.amount",
        "fx.comp.attack",
        "fx.comp.release",
        "fx.comp.mix",
        "arp.on",
        "arp.rate",
        "arp.swing",
        "arp.direction",
        "arp.octaves",
        "arp.gate",
        "arp.tempo",
        "arp.follow",
        "ens.strings.on",
        "ens.brass.on",
        "ens.choir.on",
        "ens.hits.on",
        "ens.choir.variant",
    };
    const auto& parameters = p->getParameters();
    // A different count ends the test here, since comparing by index would then say little.
    ASSERT_EQ (parameters.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
    {
        // The processor hands out base class pointers, which carry no ID, so the cast is needed to
        // read one. A null result stops the test before it is dereferenced.
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i]) << i;
    }
    const auto text = [&p] (const char* id)
    { return p->parameterState().getParameter (id)->getCurrentValueAsText(); };
    EXPECT_EQ (text ("keyboardMode"), "Layer");
    EXPECT_EQ (text ("arp.rate"), "1/8");
    EXPECT_EQ (text ("arp.follow"), "On");
    EXPECT_EQ (text ("layerA.enabled"), "On");
    EXPECT_EQ (text ("layerB.enabled"), "On");
    EXPECT_EQ (p->parameterState().getParameter ("layerB.attack")->getName (64), "Layer B Attack");
    EXPECT_EQ (p->parameterState().getParameter ("bloom")->getName (64), "Bloom");
    EXPECT_EQ (p->parameterState().getParameter ("ens.hits.on")->getName (64), "Hits ensemble");
    // A skew below 1 gives slow rates more of the travel. Over 0.05 to 8 Hz the default of 0.8
    // sits at (0.75 / 7.95) ^ 0.4, about 0.39 of the way, where a linear range would put it at
    // 0.09.
    const auto& motion = p->parameterState().getParameter ("fx.motion.rate")->getNormalisableRange();
    EXPECT_FLOAT_EQ (motion.skew, 0.4f);
    EXPECT_FLOAT_EQ (motion.interval, 0.01f);
    EXPECT_FLOAT_EQ (plain (*p, "fx.motion.rate"), 0.8f);
    // Layer B starts at 60, right above layer A's top key of 59, so by default the two ranges meet
    // with no gap and no shared key.
    EXPECT_FLOAT_EQ (plain (*p, "layerB.keyLow"), 60.0f);
    EXPECT_FLOAT_EQ (plain (*p, "layerA.keyHigh"), 59.0f);

    // Presets leave out output, octave, latch and the arp parameters, so of the 61 parameters 50
    // remain. The order differs too: the keyboard mode and the ensembles come before the layers.
    const std::vector<juce::String> presetIds {
        "keyboardMode",
        "singleLayer",
        "ens.strings.on",
        "ens.brass.on",
        "ens.choir.on",
        "ens.hits.on",
        "ens.choir.variant",
        "layerA.enabled",
        "layerA.gain",
        "layerA.keyLow",
        "layerA.keyHigh",
        "layerA.tone",
        "layerA.body",
        "layerA.hammer",
        "layerA.space",
        "layerB.enabled",
        "layerB.gain",
        "layerB.keyLow",
        "layerB.keyHigh",
        "layerB.color",
        "layerB.motion",
        "layerB.attack",
        "layerB.shine",
        "performanceMode",
        "character",
        "dynamics",
        "width",
        "drive",
        "air",
        "punch",
        "bloom",
        "fx.space.enabled",
        "fx.space.preDelay",
        "fx.space.size",
        "fx.space.damping",
        "fx.space.mix",
        "fx.delay.enabled",
        "fx.delay.time",
        "fx.delay.feedback",
        "fx.delay.mix",
        "fx.motion.enabled",
        "fx.motion.rate",
        "fx.motion.depth",
        "fx.motion.spread",
        "fx.motion.mix",
        "fx.comp.enabled",
        "fx.comp.amount",
        "fx.comp.attack",
        "fx.comp.release",
        "fx.comp.mix",
    };
    EXPECT_EQ (p->presetParameterIds(), presetIds);
}

TEST_F (QKeysTest, TheBankFolderVariableIsSplitAtColons)
{
    const auto* before = std::getenv ("CORVANE_QKEYS_BANK_ROOTS");
    // Copied before the first setenv, because the pointer from getenv may refer to storage that
    // setenv changes. Later the pointer is only tested for null.
    const std::string saved = before != nullptr ? before : "";
    // A lone colon splits into two empty pieces and both are dropped. A variable that is set but
    // names no folder therefore gives an empty list, unlike an unset one, which gives the defaults
    // below.
    setenv ("CORVANE_QKEYS_BANK_ROOTS", ":", 1);
    EXPECT_TRUE (bankRoots().empty()) << "no default folder either";
    // Splits into four pieces, of which the second and the last are empty, so two folders remain
    // in the order they were written.
    setenv ("CORVANE_QKEYS_BANK_ROOTS", "/tmp/qkeys-a::/tmp/qkeys-b:", 1);
    const auto roots = bankRoots();
    ASSERT_EQ (roots.size(), 2u);
    EXPECT_EQ (roots[0], juce::File ("/tmp/qkeys-a"));
    EXPECT_EQ (roots[1], juce::File ("/tmp/qkeys-b"));
    // Only an unset variable brings in the default folders. Their number may vary, so the test
    // fixes the first and the last by name and asks for at least two.
    unsetenv ("CORVANE_QKEYS_BANK_ROOTS");
    const auto defaults = bankRoots();
    ASSERT_GE (defaults.size(), 2u);
    EXPECT_EQ (defaults.back().getFileName(), "banks");
    EXPECT_EQ (defaults.front().getFileName(), "factory-library");
    if (before != nullptr)
        setenv ("CORVANE_QKEYS_BANK_ROOTS", saved.c_str(), 1);
}

TEST_F (QKeysTest, ChoosesAGrandAndAPadButLoadsThemOnlyAfterTheFirstPrepare)
{
    fixtures::writeBank (root() / "bank", fixtures::standardSounds());
    auto p = make (false);
    // The choice is known before anything is loaded. The chosen id and the loaded sound are
    // separate states: here the id is already "grand" while the status still reports an empty
    // slot.
    EXPECT_EQ (p->soundIdOf (0), "grand");
    EXPECT_EQ (p->soundIdOf (1), "pad");
    // The Loader wakes every 100 ms; nothing may be requested before a prepare.
    std::this_thread::sleep_for (std::chrono::milliseconds (250));
    // 250 ms covers two wakes of the Loader, so a request made too early would have had time to
    // show.
    EXPECT_EQ (p->pendingLoads(), 0);
    EXPECT_EQ (p->layerStatus (0).display, "Empty slot / Test tone");
    EXPECT_FALSE (p->layerStatus (0).loaded);

    p->prepareToPlay (48000.0, 512);
    // Read right after the prepare, while the request is still waiting. The loaded state may be
    // checked only after settled, because the load ends later than prepareToPlay returns.
    EXPECT_TRUE (p->layerStatus (0).pending);
    EXPECT_EQ (p->layerStatus (0).display, "Loading Grand");
    ASSERT_TRUE (settled (*p));
    const auto a = p->layerStatus (0);
    EXPECT_TRUE (a.loaded) << a.message;
    EXPECT_EQ (a.display, "Grand");
    EXPECT_EQ (a.soundId, "grand");
    EXPECT_EQ (a.sourceCount, 1u);
    EXPECT_TRUE (p->layerStatus (1).loaded) << p->layerStatus (1).message;
}

TEST_F (QKeysTest, WithoutGrandOrPadBothLayersStayOnTheTestTone)
{
    // The bank has a sound, but neither a grand nor a pad. The layers take no substitute and keep
    // an empty id.
    fixtures::writeBank (root() / "bank", { { "upright", "A", "Upright", "Upright", "", 0.0 } });
    auto p = make();
    EXPECT_EQ (p->soundIdOf (0), "");
    EXPECT_EQ (p->soundIdOf (1), "");
    EXPECT_EQ (p->layerStatus (1).display, "Empty slot / Test tone");
    // The layers are 0 and 1, so 2 is out of range. Status and id then come back empty, while
    // clearLayer returns a text; its std::nullopt means success.
    const auto none = p->layerStatus (2);
    EXPECT_TRUE (none.display.isEmpty() && none.name.isEmpty() && none.message.isEmpty());
    EXPECT_FALSE (none.loaded || none.pending);
    EXPECT_EQ (none.sourceCount, 0u);
    EXPECT_EQ (p->soundIdOf (2), "");
    EXPECT_EQ (p->clearLayer (2, {}), std::optional<juce::String> ("Unknown layer"));
    EXPECT_EQ (
        p->clearLayer (0, "grand"),
        std::optional<juce::String> ("No qKeys sound bank is available. Built-in test tone is active."));
    EXPECT_EQ (p->clearLayer (0, {}), std::nullopt);
}

TEST_F (QKeysTest, TheTestToneIsASineAtTheNotesPitchWithItsEnvelopeAndBend)
{
    auto p = make();
    set (*p, "keyboardMode", 0.0f); // Single, layer A only
    // Half a second at 48 kHz, with the key released in the middle. The measuring windows below
    // stay clear of the 240 samples of attack and the 2400 of release unless they test those.
    const auto held = render (*p, 24000, { { 0, 69, 127 }, { 12000, 69, 0 } });
    EXPECT_NEAR (frequency (held, 1000, 11000), 440.0, 0.5);
    EXPECT_NEAR (peak (held, 2000, 11000), toneLevel, toneLevel * 0.01);
    // Attack: 5 ms to full level, so half way after 2.5 ms.
    EXPECT_LT (peak (held, 0, 24), toneLevel * 0.1);
    // Sample 120 is half of the 240-sample attack, and the window lies evenly around it.
    EXPECT_NEAR (peak (held, 110, 130), toneLevel * 0.5, toneLevel * 0.05);
    // The window runs 200 samples past the end of the attack, nearly two periods of 440 Hz at 109
    // samples each, so it is bound to contain a crest.
    EXPECT_GT (peak (held, 230, 240 + 200), toneLevel * 0.9);
    // Release: 50 ms to silence.
    EXPECT_GT (peak (held, 12000 + 1000, 12000 + 1300), toneLevel * 0.3);
    // The release is over after 2400 samples and 50 more are left as margin. The comparison is
    // with exactly 0, so a tail that merely gets very quiet would fail.
    EXPECT_EQ (peak (held, 12000 + 2450, 24000), 0.0);

    // Velocity 64 at half the level; the wheel at the top bends 2 semitones up, at the bottom down.
    auto q = make();
    set (*q, "keyboardMode", 0.0f);
    const auto soft = render (*q, 6000, { { 0, 69, 64 } });
    EXPECT_NEAR (peak (soft, 2000, 6000), toneLevel * 64 / 127, toneLevel * 0.01);
    // The wheel has 14 bits, from 0 to 16383. Two semitones are a factor of 2 ^ (2 / 12), or
    // 1.1225, so the targets are about 493.9 Hz and 392.0 Hz.
    for (const auto& [wheel, semitones] : { std::pair { 16383, 2.0 }, std::pair { 0, -2.0 } })
    {
        // Stored in the processor's own wheel value instead of being sent as MIDI. The note from
        // the render above was never released, so these renders go on with it and need no notes of
        // their own.
        q->uiPitchWheel.store (wheel);
        const auto bent = render (*q, 12000);
        EXPECT_NEAR (frequency (bent, 2000, 12000), 440.0 * std::pow (2.0, semitones / 12.0), 1.0) << wheel;
    }
}

/** The level of a note in each layer: layer A at 0 dB, layer B at +6 dB, so the peak tells which. */
struct RoutingCase
{
    const char* name;
    // Passed to the parameters as they are: mode 0 is Single, 1 Split and 2 Layer, single 0 picks
    // layer A and 1 layer B, and aHigh is layer A's top key.
    float mode, single, aHigh, octave;
    int note;
    bool a, b;
};

TEST_F (QKeysTest, RoutesNotesByModeRangesAndOctave)
{
    // In Split, layer B's range wins where the two overlap, so 65 plays B alone even with A
    // widened to 70. In the last case key 100 sounds as 112, above B's default top key of 108; it
    // still plays because the range is tested before the shift.
    const RoutingCase cases[] {
        { "split 59 plays A", 1, 0, 59, 0, 59, true, false },
        { "split 60 plays B", 1, 0, 59, 0, 60, false, true },
        { "split, A widened, 65 still B only", 1, 0, 70, 0, 65, false, true },
        { "layer, A widened, 65 both", 2, 0, 70, 0, 65, true, true },
        { "layer 59 A only", 2, 0, 59, 0, 59, true, false },
        { "single A ignores ranges", 0, 0, 59, 0, 120, true, false },
        { "single B ignores ranges", 0, 1, 59, 0, 5, false, true },
        { "octave shifts but the range tests the key", 2, 0, 59, 1, 100, false, true },
    };
    // +6 dB is a factor of about 1.995. The peak is then 1.0 times the tone level for A alone,
    // 1.995 for B alone and 2.995 for both, far enough apart for a tolerance of 0.05.
    const auto bGain = std::pow (10.0, 6.0 / 20.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = make();
        set (*p, "keyboardMode", c.mode);
        set (*p, "singleLayer", c.single);
        set (*p, "layerA.keyHigh", c.aHigh);
        set (*p, "layerB.gain", 6.0f);
        set (*p, "octave", c.octave);
        render (*p, 512); // the gains settle
        const auto out = render (*p, 4800, { { 0, c.note, 127 } });
        // Both layers play the same sine from the same sample, so their peaks simply add up.
        const auto expected = toneLevel * ((c.a ? 1.0 : 0.0) + (c.b ? bGain : 0.0));
        EXPECT_NEAR (peak (out, 1200, 4800), expected, toneLevel * 0.05);
    }

    // Octave +1 sends 127 for 120: the sounding pitch is that of key 127.
    auto p = make();
    set (*p, "keyboardMode", 0.0f);
    set (*p, "octave", 1.0f);
    const auto high = render (*p, 9600, { { 0, 120, 127 } });
    // Key 127 is about 12544 Hz. Without the limit, 120 + 12 = 132 would sound at about 16744 Hz,
    // far outside the tolerance.
    EXPECT_NEAR (frequency (high, 1000, 9600), 440.0 * std::pow (2.0, (127 - 69) / 12.0), 30.0);
}

TEST_F (QKeysTest, MapsVelocityThroughTheDynamicsCurve)
{
    // The results fit a power curve on velocity / 127. At 0.5 the exponent is 1 and 64 stays 64;
    // at 1.0 it is 2, so 127 * (64 / 127) ^ 2 gives 32; at 0.0 it is 0.5, which gives 90.
    EXPECT_EQ (mapVelocity (64, 0.5), 64);
    EXPECT_EQ (mapVelocity (64, 1.0), 32);
    EXPECT_EQ (mapVelocity (64, 0.0), 90);
    // Zero has to stay zero, since a note-on with velocity 0 counts as a release.
    EXPECT_EQ (mapVelocity (0, 0.0), 0);
    // The curve alone gives 127 * (1 / 127) ^ 2, about 0.008. Rounded to 0 it would turn a very
    // soft note into a release.
    EXPECT_EQ (mapVelocity (1, 1.0), 1) << "never below 1";
    // Input above the MIDI range is limited to 127.
    EXPECT_EQ (mapVelocity (200, 1.0), 127);
}

TEST_F (QKeysTest, HeldNotesObeyStealingRetriggerLatchAndPedal)
{
    // The 17th note steals the oldest: the first key falls silent, the others sound on.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        std::vector<Note> notes;
        // The starts lie 10 samples apart, so there is one oldest note, and the last at sample 160
        // still falls within the single 512-sample block.
        for (int k = 0; k < 17; ++k)
            notes.push_back ({ k * 10, 40 + k, 100 });
        render (*p, 512, notes);
        EXPECT_FALSE (p->isKeyLit (40));
        for (int k = 1; k < 17; ++k)
            EXPECT_TRUE (p->isKeyLit (40 + k)) << k;
    }
    // A repeated note releases its first instance: one voice's level, not two.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        // There is no note-off between the two. The first instance needs 2400 samples to fade, so
        // from 3000 samples after the repeat one voice is left; two could reach twice the level.
        const auto out = render (*p, 14400, { { 0, 69, 127 }, { 4800, 69, 127 } });
        EXPECT_LT (peak (out, 4800 + 3000, 14400), toneLevel * 1.05);
    }
    // Latch on holds released keys; switched off, they stop, unless the pedal holds them.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        set (*p, "latch", 1.0f);
        // The fourth number is the channel. Both keys are released under latch, but 64 belongs to
        // channel 2, the channel whose pedal goes down next.
        render (*p, 512, { { 0, 60, 100 }, { 10, 64, 100, 2 }, { 100, 60, 0 }, { 110, 64, 0, 2 } });
        juce::MidiBuffer pedal;
        pedal.addEvent (juce::MidiMessage::controllerEvent (2, 64, 127), 0);
        process (*p, pedal);
        EXPECT_TRUE (p->isKeyLit (60));
        EXPECT_TRUE (p->isKeyLit (64));
        // The switch takes effect in the next block. Key 60 goes dark although 512 samples are
        // fewer than the release needs, so a key is lit until its release and not until its tail
        // has faded.
        set (*p, "latch", 0.0f);
        render (*p, 512);
        EXPECT_FALSE (p->isKeyLit (60)) << "released under latch: stops";
        EXPECT_TRUE (p->isKeyLit (64)) << "its channel's pedal is down";
    }
    // Pedal up stops only the keys that are up.
    {
        auto p = make();
        juce::MidiBuffer midi;
        // The pedal has to be down before the note-off at sample 3, otherwise key 60 would end
        // there. Key 62 gets no note-off and must outlast the pedal.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1);
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 2);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
        process (*p, midi);
        EXPECT_TRUE (p->isKeyLit (60));
        juce::MidiBuffer up;
        up.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
        process (*p, up);
        EXPECT_FALSE (p->isKeyLit (60));
        EXPECT_TRUE (p->isKeyLit (62));
    }
}

TEST_F (QKeysTest, AMonoBusGetsTheAverageOfBothSides)
{
    // Layer B's motion pans it, so the two sides differ.
    auto stereo = make();
    set (*stereo, "keyboardMode", 0.0f);
    set (*stereo, "singleLayer", 1.0f);
    set (*stereo, "layerB.motion", 100.0f);
    auto mono = make();
    set (*mono, "keyboardMode", 0.0f);
    set (*mono, "singleLayer", 1.0f);
    set (*mono, "layerB.motion", 100.0f);
    std::vector<float> right;
    const auto left = render (*stereo, 9600, { { 0, 69, 127 } }, 512, 2, &right);
    const auto one = render (*mono, 9600, { { 0, 69, 127 } }, 512, 1);
    double difference = 0.0;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        EXPECT_NEAR (one[i], (left[i] + right[i]) * 0.5f, 1e-6f) << i;
        difference = std::max (difference, (double) std::abs (left[i] - right[i]));
    }
    EXPECT_GT (difference, 1e-5) << "the sides must differ for this to show anything";
}

TEST_F (QKeysTest, AFullKeyboardQueueDropsTheLastKeyAndSilencesEverything)
{
    auto p = make();
    set (*p, "keyboardMode", 0.0f);
    // The arguments are key, velocity and whether it is a release. This note gives the overflow
    // something to silence.
    p->queueKeyboardNote (69, 1.0f, false);
    const auto playing = render (*p, 2400);
    EXPECT_GT (peak (playing, 1000, 2400), toneLevel * 0.9);
    // All 257 keys arrive without a block in between to empty the queue, one more than the test
    // lets it take. The remainder keeps the key numbers within 0 to 127.
    for (int k = 0; k < 257; ++k)
        p->queueKeyboardNote (k % 128, 1.0f, false);
    const auto after = render (*p, 2400);
    // Silent from the very first sample, so the playing note is cut off without its usual release.
    EXPECT_EQ (peak (after, 0, 2400), 0.0) << "the queue was thrown away and every note stopped";
    EXPECT_FALSE (p->isKeyLit (69));
}

TEST_F (QKeysTest, AKeyHeldAcrossAnArpeggiatorSwitchStillEnds)
{
    // Played with the arpeggiator off, released while it is on: the layer note ends.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        render (*p, 2400, { { 0, 69, 127 } });
        // The switch comes between note-on and note-off, so the release must still reach the
        // layer's note although new keys now go to the arpeggiator.
        set (*p, "arp.on", 1.0f);
        const auto released = render (*p, 9600, { { 0, 69, 0 } });
        EXPECT_EQ (peak (released, 4800, 9600), 0.0);
        EXPECT_FALSE (p->isKeyLit (69));
    }
    // Held for the arpeggiator, released while it is off: switched on again it plays nothing.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        set (*p, "arp.follow", 0.0f);
        set (*p, "arp.on", 1.0f);
        render (*p, 2400, { { 0, 69, 127 } });
        set (*p, "arp.on", 0.0f);
        // The arpeggiator is off here, yet the release must still take the key off its list of
        // held keys.
        render (*p, 9600, { { 0, 69, 0 } });
        set (*p, "arp.on", 1.0f);
        // One second at the default 120 BPM has room for four steps of 1/8, so a key still held
        // would be heard.
        const auto again = render (*p, 48000);
        EXPECT_EQ (peak (again, 0, 48000), 0.0) << "the released key is no longer held";
    }
    // The on-screen keyboard takes the same way.
    {
        auto p = make();
        set (*p, "keyboardMode", 0.0f);
        p->queueKeyboardNote (69, 1.0f, false);
        render (*p, 2400);
        set (*p, "arp.on", 1.0f);
        p->queueKeyboardNote (69, 0.0f, true);
        const auto released = render (*p, 9600);
        EXPECT_EQ (peak (released, 4800, 9600), 0.0);
    }
}

TEST_F (QKeysTest, ProcessingAllocatesNothingAcrossNotesArpeggiosPanicsAndOverflow)
{
    auto p = make();
    set (*p, "fx.space.enabled", 1.0f);
    set (*p, "fx.space.mix", 40.0f);
    set (*p, "fx.delay.enabled", 1.0f);
    set (*p, "fx.delay.mix", 30.0f);
    set (*p, "drive", 40.0f);
    set (*p, "punch", 40.0f);
    // Takes the first block with the effects switched on out of the measurement.
    render (*p, 1024);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const auto block = [&] (const std::function<void (juce::MidiBuffer&)>& fill)
    {
        midi.clear();
        fill (midi);
        buffer.clear();
        // Opened after fill has run, so the events the test adds itself are not counted and
        // processBlock is measured alone.
        testing::CountingScope scope;
        p->processBlock (buffer, midi);
        EXPECT_EQ (scope.counts().allocations, 0);
        EXPECT_EQ (scope.counts().locks, 0);
    };
    block (
        [] (juce::MidiBuffer& m)
        {
            // 40 notes on three channels are more than the 16 that can be held, so this block also
            // goes through note stealing.
            for (int k = 0; k < 40; ++k)
                m.addEvent (juce::MidiMessage::noteOn (1 + k % 3, 30 + k, (juce::uint8) 100), k * 5);
            m.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 300);
        });
    set (*p, "arp.on", 1.0f);
    set (*p, "arp.rate", 3.0f);
    // None of these 20 keys is released, so the arpeggiator's set of held keys keeps growing from
    // block to block.
    for (int i = 0; i < 20; ++i)
        block ([i] (juce::MidiBuffer& m)
               { m.addEvent (juce::MidiMessage::noteOn (1, 50 + i, (juce::uint8) 90), 7); });
    // Presses and releases alternate, and 300 of them overflow the keyboard queue. The empty block
    // that follows has to deal with that without allocating.
    for (int k = 0; k < 300; ++k)
        p->queueKeyboardNote (60, 0.5f, (k % 2) == 1);
    block ([] (juce::MidiBuffer&) {});
    block ([] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allNotesOff (1), 0); });
    set (*p, "arp.on", 0.0f);
    block ([] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allSoundOff (1), 10); });
}
} // namespace
} // namespace corvane::qkeys

namespace corvane::qkeys
{
namespace
{
/** A processor whose audio the test suspends, as an install or a restore does. */
struct Suspendable : Processor
{
    using Processor::Processor;
    // Sets the inherited flag directly, so the test decides exactly which blocks are suspended.
    void suspend (bool on) { audioSuspended.store (on); }
};

TEST_F (QKeysTest, NoteOffsOfASuspendedBlockEndTheirNotesWhenAudioResumes)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::MidiBuffer&)> whileSuspended;
    };
    const Case cases[] {
        { "note-off", [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOff (1, 69), 5); } },
        { "pedal up",
          [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 5); } },
        { "all notes off", [] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allNotesOff (1), 5); } },
        { "more than the deferred list holds",
          [] (juce::MidiBuffer& m)
          {
              // The keys run from 0 to 59 and never name 69. That note can therefore end only
              // because an overflowing list stops everything, not through a note-off of its own.
              for (int k = 0; k < 300; ++k)
                  m.addEvent (juce::MidiMessage::noteOff (1, k % 60), k % 400);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Suspendable p (std::vector<juce::File> { folder });
        p.prepareToPlay (48000.0, 512);
        set (p, "keyboardMode", 0.0f);
        const auto pedal = juce::String (c.name) == "pedal up";
        juce::MidiBuffer start;
        // Added before the note-on at the same sample; a MidiBuffer keeps that order, so the pedal
        // is down first.
        if (pedal)
            start.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        start.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 127), 0);
        if (pedal)
            start.addEvent (juce::MidiMessage::noteOff (1, 69), 10); // the pedal holds it
        process (p, start);
        EXPECT_TRUE (p.isKeyLit (69));
        p.suspend (true);
        juce::MidiBuffer suspended;
        c.whileSuspended (suspended);
        // This block makes no notes end by itself. Its events must be kept and applied once audio
        // runs again, or key 69 would hang.
        process (p, suspended);
        p.suspend (false);
        const auto after = render (p, 9600);
        EXPECT_EQ (peak (after, 4800, 9600), 0.0);
        EXPECT_FALSE (p.isKeyLit (69));
    }
}
} // namespace
} // namespace corvane::qkeys
