/*
 * Checks sample playback by feeding in buffers whose values make the result predictable: a ramp,
 * where the output shows the read position, and constants, where it shows the gain. A note moves
 * through the sample at a speed set by its distance from the root note and by the source and
 * device rates, then stops after the last frame. The default level of 1 and centred pan leave the
 * values unscaled unless a test changes them.
 */
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::midiOf;
using testing::noteOn;
using testing::render;

// The first list sets the frame count, so there must be at least one channel and none may be
// longer than the first.
juce::AudioBuffer<float> bufferOf (std::initializer_list<std::vector<float>> channels)
{
    juce::AudioBuffer<float> buffer ((int) channels.size(), (int) channels.begin()->size());
    int c = 0;
    for (const auto& values : channels)
    {
        for (int i = 0; i < (int) values.size(); ++i)
            buffer.setSample (c, i, values[(size_t) i]);
        ++c;
    }
    return buffer;
}

// Frame i holds i / frames, so linear interpolation between frames is exact and output times
// frames gives the read position.
juce::AudioBuffer<float> ramp (int frames)
{
    juce::AudioBuffer<float> buffer (1, frames);
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, (float) i / (float) frames);
    return buffer;
}

TEST (SamplePlayer, PlaysAtThePitchOfTheNoteScaledBySourceAndDeviceRates)
{
    struct Case
    {
        int note;
        int rootNote;
        double sourceRate;
        double deviceRate;
    };
    // Long enough for the fastest case: 2 * 96000 / 44100 is about 4.35 frames per sample, so 4096
    // samples reach about frame 17830 and no note ends early.
    const int frames = 20000;
    for (const auto& c :
         { Case { 62, 60, 48000, 48000 }, Case { 60, 60, 44100, 48000 }, Case { 48, 60, 48000, 48000 },
           Case { 74, 62, 96000, 44100 }, Case { 65, 60, 0, 0 } /* both 48000 */ })
    {
        SamplePlayer player;
        player.setSample (ramp (frames), c.sourceRate, c.rootNote);
        player.prepare (c.deviceRate, 512);
        const auto out = render (player, midiOf ({ { 0, noteOn (1, c.note, 127) } }), 4096, 1);

        const double sourceRate = c.sourceRate > 0 ? c.sourceRate : 48000.0;
        const double deviceRate = c.deviceRate > 0 ? c.deviceRate : 48000.0;
        // Frames read per output sample: note 48 on root 60 gives 0.5 at equal rates.
        const double rate = std::pow (2.0, (c.note - c.rootNote) / 12.0) * sourceRate / deviceRate;
        for (int i = 0; i < 4096; i += 97)
            ASSERT_NEAR (out.getSample (0, i), i * rate / frames, 1e-5)
                << "note " << c.note << " sample " << i;
    }
}

TEST (SamplePlayer, PansAMonoSampleAcrossAStereoBuffer)
{
    struct Case
    {
        float panValue; // normalised parameter
        float left;
        float right;
    };
    const float gain = 0.5f * 64 / 127.0f; // level 0.5, velocity 64
    // Pan attenuates just the side it moves away from: at 0.75 the left drops to half while the
    // right stays full.
    for (const auto& c :
         { Case { 0.5f, 1, 1 }, Case { 1.0f, 0, 1 }, Case { 0.0f, 1, 0 }, Case { 0.75f, 0.5f, 1 },
           Case { 0.25f, 1, 0.5f }, Case { 1.5f, 0, 1 } /* clamped */ })
    {
        SamplePlayer player;
        player.setSample (bufferOf ({ { 1, 1, 1, 1, 1, 1, 1, 1 } }), 48000, 60);
        player.prepare (48000, 512);
        player.setParameter (0, 0.5f);
        player.setParameter (1, c.panValue);
        const auto out = render (player, midiOf ({ { 0, noteOn (1, 60, 64) } }), 16, 2);
        EXPECT_FLOAT_EQ (out.getSample (0, 3), c.left * gain) << "pan " << c.panValue;
        EXPECT_FLOAT_EQ (out.getSample (1, 3), c.right * gain) << "pan " << c.panValue;
        // The stored value is clamped too, so 1.5 reads back as 1.
        EXPECT_FLOAT_EQ (player.parameters()[1].value, juce::jmin (c.panValue, 1.0f));
    }
}

TEST (SamplePlayer, MapsSourceChannelsOntoOutputChannels)
{
    SamplePlayer player;
    // Opposite signs tell which source channel reached an output.
    player.setSample (bufferOf ({ { 1, 1 }, { -1, -1 } }), 48000, 60);
    player.prepare (48000, 512);
    player.setParameter (1, 0.75f); // left at half

    const auto wide = render (player, midiOf ({ { 0, noteOn (1, 60, 127) } }), 4, 3);
    EXPECT_FLOAT_EQ (wide.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (wide.getSample (1, 0), -1.0f);
    EXPECT_FLOAT_EQ (wide.getSample (2, 0), -1.0f); // third output: last source channel, plain gain

    player.prepare (48000, 512);
    const auto mono = render (player, midiOf ({ { 0, noteOn (1, 60, 127) } }), 4, 1);
    EXPECT_FLOAT_EQ (mono.getSample (0, 0), 1.0f); // one output: first source channel, plain gain
}

TEST (SamplePlayer, EndsRightAfterTheLastFrameWithoutInterpolatingIt)
{
    struct Case
    {
        int note;
        std::vector<float> expected;
    };
    // Note 48 reads at half speed, at positions 0, 0.5, 1 and so on. Position 3.5 has no next
    // frame to blend with, so it repeats the 4, and position 4 ends the note: 8 samples from 4
    // frames.
    for (const auto& c :
         { Case { 60, { 1, 2, 3, 4, 0, 0 } }, Case { 48, { 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4, 0, 0 } } })
    {
        SamplePlayer player;
        player.setSample (bufferOf ({ { 1, 2, 3, 4 } }), 48000, 60);
        player.prepare (48000, 512);
        const auto out =
            render (player, midiOf ({ { 0, noteOn (1, c.note, 127) } }), (int) c.expected.size(), 1);
        for (int i = 0; i < (int) c.expected.size(); ++i)
            EXPECT_FLOAT_EQ (out.getSample (0, i), c.expected[(size_t) i])
                << "note " << c.note << " sample " << i;
    }
}

TEST (SamplePlayer, IgnoresNoteOffsAndControllersSoEveryNotePlaysToItsEnd)
{
    SamplePlayer player;
    player.setSample (bufferOf ({ { 1, 1, 1, 1, 1, 1, 1, 1 } }), 48000, 60);
    player.prepare (48000, 512);
    // The messages at 2, 3 and 4 all fall inside the 8-frame sample, so a cut would show before
    // index 8.
    const auto out = render (player,
                             midiOf ({ { 0, noteOn (1, 60, 127) },
                                       { 2, juce::MidiMessage::noteOff (1, 60) },
                                       { 3, juce::MidiMessage::allSoundOff (1) },
                                       { 4, noteOn (1, 60, 0) } }),
                             10, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (out.getSample (0, i), 1.0f) << i;
    EXPECT_EQ (out.getSample (0, 8), 0.0f);
}

TEST (SamplePlayer, ThirtyThirdNoteRestartsVoiceZero)
{
    const int frames = 4000;
    SamplePlayer player;
    player.setSample (ramp (frames), 48000, 60);
    player.prepare (48000, 512);
    juce::MidiBuffer midi;
    for (int v = 0; v < SamplePlayer::numVoices; ++v)
        midi.addEvent (noteOn (1, 60, 127), 0);
    midi.addEvent (noteOn (1, 60, 127), 1000);
    const auto out = render (player, midi, 2000, 1);

    // From sample 1000 on, 31 voices are at frame i and the restarted one at i - 1000. At i = 1000
    // the sum is 31 * 1000 / 4000 = 7.75, where 32 undisturbed voices would give 8.
    for (int i = 1000; i < 2000; i += 37)
        ASSERT_NEAR (out.getSample (0, i), (31.0f * i + (float) (i - 1000)) / frames, 1e-4) << i;
}

TEST (SamplePlayer, WithoutASampleStaysSilent)
{
    SamplePlayer player;
    player.prepare (48000, 512);
    const auto out = render (player, midiOf ({ { 0, noteOn (1, 60, 127) } }), 64, 2);
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);

    const auto params = player.parameters();
    ASSERT_EQ (params.size(), 2u);
    EXPECT_EQ (params[0].name, "Level");
    EXPECT_EQ (params[0].value, 1.0f);
    EXPECT_EQ (params[1].name, "Pan");
    EXPECT_EQ (params[1].value, 0.5f);
}
} // namespace
} // namespace mirelo
