/*
 * Checks the synth by rendering short MIDI sequences and measuring the audio: pitch and level by
 * tone analysis, the envelope sample by sample, and voice handling by comparing whole renders.
 * Many checks rest on a default level of 0.25, a 4 ms attack and a release that falls at a fixed
 * slope, taking 40 ms from full level. Each render starts with a newly prepared synth, so notes
 * take voices from 0 upwards in the order they were added, which the voice tests depend on.
 */
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::midiOf;
using testing::noteOn;
using testing::render;

// Equal temperament around note 69 at 440 Hz: twelve semitones up or down double or halve it, so
// 57 gives 220 Hz and 81 gives 880 Hz.
double noteHz (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

struct PitchCase
{
    double sampleRate;
    int note;
};

class PolySynthPitch : public ::testing::TestWithParam<PitchCase>
{
};

TEST_P (PolySynthPitch, PlaysEqualTemperedPitchAtFullLevel)
{
    const auto [sampleRate, note] = GetParam();
    PolySynth synth;
    synth.prepare (sampleRate, 512);
    // One second of audio, so the length in samples is also the rate used for measuring. The 48000
    // for a zero rate must agree with the synth's own fallback, or the measured pitch would be
    // off.
    const int length = sampleRate > 0.0 ? (int) sampleRate : 48000;
    const auto out = render (synth, midiOf ({ { 0, noteOn (1, note, 127) } }), length);

    // Leaves out the first tenth of a second, well past the 4 ms attack, so only the steady tone
    // is measured.
    const int from = length / 10;
    const double rate = length;
    EXPECT_NEAR (testing::measuredFrequencyHz (out, 0, from, length - from, rate), noteHz (note),
                 noteHz (note) * 2e-4);
    EXPECT_NEAR (testing::toneAmplitude (out, 1, from, length - from, noteHz (note), rate), 0.25, 0.0025);
}

INSTANTIATE_TEST_SUITE_P (RatesAndNotes, PolySynthPitch,
                          ::testing::Values (PitchCase { 48000.0, 69 }, PitchCase { 44100.0, 57 },
                                             PitchCase { 96000.0, 81 }, PitchCase { 48000.0, 60 },
                                             PitchCase { 0.0, 72 } /* 0 means 48000 */),
                          [] (const auto& testCase)
                          {
                              // GoogleTest wants unique names without punctuation such as a
                              // decimal point, so the rate is cut to an integer: 44100.0 and note
                              // 57 give rate44100note57.
                              return "rate" + std::to_string ((int) testCase.param.sampleRate) + "note" +
                                     std::to_string (testCase.param.note);
                          });

TEST (PolySynth, LevelScalesWithVelocityAndParameter)
{
    struct Case
    {
        float level;
        int velocity;
    };
    for (const auto& c : { Case { 0.25f, 127 }, Case { 0.25f, 64 }, Case { 0.8f, 100 }, Case { 1.0f, 1 } })
    {
        PolySynth synth;
        synth.prepare (48000.0, 512);
        synth.setParameter (0, c.level);
        // Were the index ignored, this zero would overwrite the level and silence the tone.
        synth.setParameter (1, 0.0f); // no such parameter
        const auto out = render (synth, midiOf ({ { 0, noteOn (1, 69, c.velocity) } }), 24000);
        EXPECT_NEAR (testing::toneAmplitude (out, 0, 4800, 19200, 440.0, 48000.0),
                     c.level * c.velocity / 127.0, c.level * 0.01)
            << "level " << c.level << " velocity " << c.velocity;

        const auto params = synth.parameters();
        ASSERT_EQ (params.size(), 1u);
        EXPECT_EQ (params[0].index, 0);
        EXPECT_EQ (params[0].name, "Level");
        EXPECT_EQ (params[0].value, c.level);
    }
}

// At 28160 Hz note 117 (7040 Hz) advances the phase by exactly a quarter turn per sample, so every
// odd sample shows the envelope times the level with its sign.
constexpr double quarterTurnRate = 28160.0;
constexpr int quarterTurnNote = 117;

// Divides out the default level of 0.25, so an output of -0.125 reads as an envelope of 0.5. It
// holds for odd samples of a single voice at quarterTurnRate; at even ones the sine is near zero.
float envelopeAt (const juce::AudioBuffer<float>& out, int sample)
{
    return std::abs (out.getSample (0, sample)) / 0.25f;
}

int lastSoundingSample (const juce::AudioBuffer<float>& out)
{
    for (int i = out.getNumSamples() - 1; i >= 0; --i)
        if (out.getSample (0, i) != 0.0f)
            return i;
    return -1;
}

TEST (PolySynth, AttackTakesFourMillisecondsAndReleaseFortyFromFullLevel)
{
    struct Case
    {
        int velocity;
        double releaseSeconds; // from the velocity's level down to silence
    };
    // The attack takes the same time at both velocities, but the release falls at a fixed slope,
    // so velocity 64 needs only 64/127 of the 1126.4 samples, about 568.
    for (const auto& c : { Case { 127, 0.04 }, Case { 64, 0.04 * 64 / 127 } })
    {
        PolySynth synth;
        synth.prepare (quarterTurnRate, 512);
        const int releaseAt = 2000; // in sustain; the samples after it are odd
        const auto out = render (synth,
                                 midiOf ({ { 0, noteOn (1, quarterTurnNote, c.velocity) },
                                           { releaseAt, juce::MidiMessage::noteOff (1, quarterTurnNote) } }),
                                 4000, 1);
        const float target = c.velocity / 127.0f;
        const double attackSamples = quarterTurnRate * 0.004; // 112.64

        // The envelope steps before a sample is output, so sample i has i + 1 steps behind it:
        // sample 1 expects 2 / 112.64 of the target.
        for (int i = 1; i < 111; i += 2)
            EXPECT_NEAR (envelopeAt (out, i), target * (i + 1) / attackSamples, 1e-4)
                << "attack sample " << i;
        for (int i = 113; i < releaseAt; i += 2)
            ASSERT_NEAR (envelopeAt (out, i), target, 1e-6) << "sustain sample " << i;

        const int releaseSamples = lastSoundingSample (out) - releaseAt + 1;
        EXPECT_NEAR (releaseSamples, c.releaseSeconds * quarterTurnRate, 1.5) << "velocity " << c.velocity;
        // releaseAt + 1 is the first odd sample of the release and has two steps of 1 / 1126.4
        // behind it.
        EXPECT_NEAR (envelopeAt (out, releaseAt + 1), target - 2.0 / (0.04 * quarterTurnRate), 1e-4);
    }
}

juce::AudioBuffer<float> renderReleased (const juce::MidiMessage& release, int length = 6000)
{
    PolySynth synth;
    synth.prepare (48000.0, 512);
    return render (synth, midiOf ({ { 0, noteOn (1, 64, 127) }, { 1000, release } }), length);
}

TEST (PolySynth, NoteOffVelocityZeroAndAllNotesOffReleaseAlike)
{
    const auto byNoteOff = renderReleased (juce::MidiMessage::noteOff (1, 64));
    // 40 ms at 48000 Hz is 1920 samples, so the tail should end near sample 2920.
    EXPECT_GT (lastSoundingSample (byNoteOff), 1000 + 1900);
    EXPECT_LT (lastSoundingSample (byNoteOff), 1000 + 1925);

    for (const auto& release : { noteOn (1, 64, 0), juce::MidiMessage::allNotesOff (1) })
    {
        const auto out = renderReleased (release);
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (0, i), byNoteOff.getSample (0, i))
                << release.getDescription() << " @" << i;
    }

    // Messages that match nothing leave the note sounding.
    const auto untouched = renderReleased (juce::MidiMessage::noteOff (1, 65));
    const auto otherChannel = renderReleased (juce::MidiMessage::allNotesOff (2));
    // A controller message serves as the baseline; the last check of this test shows that the note
    // then sounds to the end of the render.
    const auto unreleased = renderReleased (juce::MidiMessage::controllerEvent (1, 7, 0));
    for (int i = 0; i < untouched.getNumSamples(); ++i)
    {
        ASSERT_EQ (untouched.getSample (0, i), unreleased.getSample (0, i));
        ASSERT_EQ (otherChannel.getSample (0, i), unreleased.getSample (0, i));
    }
    EXPECT_EQ (lastSoundingSample (unreleased), 5999);
}

TEST (PolySynth, ChannelModeMessagesActOnTheirChannelOnly)
{
    const int at = 3000;
    const auto renderWith = [] (std::initializer_list<std::pair<int, juce::MidiMessage>> extra)
    {
        PolySynth synth;
        synth.prepare (48000.0, 512);
        auto midi = midiOf ({ { 0, noteOn (1, 60, 127) } });
        // A length of -1 takes every event. Channel 1's note is added first, so it gets voice 0
        // even when the extra note also starts at sample 0.
        midi.addEvents (midiOf (extra), 0, -1, 0);
        return render (synth, midi, 8000);
    };
    const auto channelOneAlone = renderWith ({});

    // Voice 0 holds channel 1's note in every render, so its samples add up identically.
    const auto soundOff =
        renderWith ({ { 0, noteOn (2, 72, 127) }, { at, juce::MidiMessage::allSoundOff (2) } });
    // Shows that the second note was sounding until the message arrived; otherwise the equality
    // below would prove nothing.
    EXPECT_NE (soundOff.getSample (0, at - 1), channelOneAlone.getSample (0, at - 1));
    for (int i = at; i < 8000; ++i)
        ASSERT_EQ (soundOff.getSample (0, i), channelOneAlone.getSample (0, i)) << "sample " << i;

    const auto notesOff =
        renderWith ({ { 0, noteOn (2, 72, 127) }, { at, juce::MidiMessage::allNotesOff (2) } });
    EXPECT_NE (notesOff.getSample (0, at + 100), channelOneAlone.getSample (0, at + 100)); // releasing
    // The release lasts 1920 samples, so after 1925 the channel 2 voice is idle and adds nothing.
    for (int i = at + 1925; i < 8000; ++i)
        ASSERT_EQ (notesOff.getSample (0, i), channelOneAlone.getSample (0, i)) << "sample " << i;
}

TEST (PolySynth, SeventeenthNoteRestartsVoiceZeroAndIdleVoicesAreReusedFirst)
{
    const double rate = 48000.0;
    const int stealAt = 24000;
    const int length = stealAt * 4;

    PolySynth stolen;
    stolen.prepare (rate, 512);
    juce::MidiBuffer midi;
    for (int v = 0; v < PolySynth::numVoices; ++v)
        midi.addEvent (noteOn (1, 48 + v, 127), 0);
    midi.addEvent (noteOn (1, 84, 127), stealAt);
    const auto out = render (stolen, midi, length);

    // The same sound built without stealing: notes 49..63, then 84 starting from silence.
    PolySynth reference;
    reference.prepare (rate, 512);
    juce::MidiBuffer referenceMidi;
    for (int v = 1; v < PolySynth::numVoices; ++v)
        referenceMidi.addEvent (noteOn (1, 48 + v, 127), 0);
    referenceMidi.addEvent (noteOn (1, 84, 127), stealAt);
    const auto expected = render (reference, referenceMidi, length);

    // Equality is not exact because note 84 sits in voice 0 here but in voice 15 in the reference,
    // and float rounding depends on the order of summing. Agreement from stealAt on also means
    // that the stolen voice starts again from zero phase and envelope.
    for (int i = stealAt; i < length; ++i)
        ASSERT_NEAR (out.getSample (0, i), expected.getSample (0, i), 2e-6f) << "sample " << i;
    EXPECT_NEAR (testing::toneAmplitude (out, 0, 0, stealAt, noteHz (48), rate), 0.25, 0.01);

    // With a voice free again (note 50 released and faded), a new note takes it and voice 0 plays on.
    PolySynth reused;
    reused.prepare (rate, 512);
    midi.clear();
    for (int v = 0; v < PolySynth::numVoices; ++v)
        midi.addEvent (noteOn (1, 48 + v, 127), 0);
    // The release is over by about sample 25920, long before note 84 arrives at 48000, so voice 2
    // is idle by then.
    midi.addEvent (juce::MidiMessage::noteOff (1, 50), stealAt);
    midi.addEvent (noteOn (1, 84, 127), stealAt * 2);
    const auto reusedOut = render (reused, midi, length);
    const int window = stealAt * 3;
    EXPECT_NEAR (testing::toneAmplitude (reusedOut, 0, window, length - window, noteHz (48), rate), 0.25,
                 0.01);
    EXPECT_NEAR (testing::toneAmplitude (reusedOut, 0, window, length - window, noteHz (84), rate), 0.25,
                 0.01);
    EXPECT_LT (testing::toneAmplitude (reusedOut, 0, window, length - window, noteHz (50), rate), 0.01);
}
} // namespace
} // namespace mirelo
