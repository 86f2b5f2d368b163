/*
 * Checks the built Vocoder bundle the way a host uses it. One table lists its parameters, ranges,
 * defaults and value sets; the shared hosted suite is instantiated with it and the single tests
 * draw on it too. They set plain values, send noise, constants or silence with MIDI through
 * processBlock and read the result from the same buffer, which needs the larger of the input and
 * output channel totals. Channels 0 and 1 are the main pair, and side channels start at 2.
 */
#include "effects/vocoder/editor/VocoderEditor.h"
#include "testing/AllocationCounter.h"
#include "testing/HostedProductSuite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::vocoder
{
namespace
{
using corvane::testing::HostedLayout;
using corvane::testing::HostedParameter;
using corvane::testing::HostedProduct;
using corvane::testing::HostedProductTest;

// Built on the first call and handed out by const reference, so the suite and the single tests
// share one table. Values in its sets are plain: units for numbers, zero-based indices for
// choices, 0 or 1 for switches.
const HostedProduct& vocoderProduct()
{
    static const HostedProduct product = []
    {
        using P = HostedParameter;
        HostedProduct p;
        p.bundle = CORVANE_VST3_BUNDLE;
        p.name = "Corvane Vocoder";
        p.editorSize = { Editor::defaultWidth, Editor::defaultHeight };
        p.acceptsMidi = true;
        juce::StringArray channels { "All Channels" };
        for (int c = 1; c <= 16; ++c)
            channels.add (juce::String (c));
        // Numbers give minimum, maximum, step, default and unit, choices the index of their
        // default: bands can be 8, 16, 24 or 32 and start at 24, the source starts at 1, External.
        // The order counts as well, because bands is picked by its position just below.
        p.parameters = {
            P::choice ("sidechainSource", "Sidechain source", { "Internal", "External" }, 1),
            P::number ("bands", "Bands", 8.0f, 32.0f, 8.0f, 24.0f),
            P::choice ("wave", "Waveform", { "Sine", "Square", "Triangle", "Saw" }, 3),
            P::choice ("character", "Character", { "Clean", "Robot", "Choir", "Vintage" }, 0),
            P::choice ("midiChannel", "MIDI Channel", channels, 0),
            P::choice ("scale", "Scale", { "C Major", "C Minor", "Chromatic" }, 0),
            P::number ("bandwidth", "Bandwidth", 50.0f, 200.0f, 0.1f, 100.0f, "%"),
            P::number ("formant", "Formant", -100.0f, 100.0f, 0.1f, 0.0f, "%"),
            P::number ("modLevel", "Modulator Level", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
            P::number ("gate", "Gate", -80.0f, 0.0f, 0.1f, -40.0f, "dB"),
            P::number ("sibilance", "Sibilance", 0.0f, 100.0f, 0.1f, 30.0f, "%"),
            P::number ("detune", "Detune", 0.0f, 100.0f, 0.1f, 0.0f, "%"),
            P::number ("stereo", "Stereo", 0.0f, 100.0f, 0.1f, 80.0f, "%"),
            P::number ("noise", "Noise", -80.0f, 0.0f, 0.1f, -30.0f, "dB"),
            P::number ("brightness", "Brightness", 0.0f, 100.0f, 0.1f, 70.0f, "%"),
            P::number ("mix", "Mix", 0.0f, 100.0f, 0.1f, 100.0f, "%"),
            P::number ("output", "Output", -24.0f, 24.0f, 0.1f, 0.0f, "dB"),
            P::number ("width", "Width", 0.0f, 200.0f, 0.1f, 80.0f, "%"),
            P::number ("transpose", "Transpose", -24.0f, 24.0f, 1.0f, 0.0f, "st"),
            P::onOff ("freeze", "Freeze", false),
            P::choice ("carrier", "Carrier", { "Internal carrier", "External main input" }, 0),
            P::onOff ("autoGain", "Auto Gain", true),
            P::onOff ("midiFollow", "MIDI Follow", true),
            P::onOff ("pitchTracking", "Pitch Tracking", true),
            P::onOff ("scaleFollow", "Scale / Chord Follow", false),
            P::choice ("follow", "Follow", { "Scale", "Held MIDI chord" }, 0),
            P::onOff ("bypass", "Bypass", false),
        };
        // The band count's middle of the travel lies between two steps of 8.
        p.parameters[1].showsNumber = false;
        // Each of the 20 values differs from its default, so one that did not arrive can be
        // noticed. As indices, wave 2 is Triangle, character 2 is Choir and scale 1 is C Minor.
        p.changed = {
            { "sidechainSource", 0.0f }, { "bands", 16.0f },   { "wave", 2.0f },        { "character", 2.0f },
            { "bandwidth", 130.0f },     { "formant", 20.0f }, { "modLevel", 3.0f },    { "gate", -60.0f },
            { "sibilance", 50.0f },      { "detune", 30.0f },  { "stereo", 40.0f },     { "noise", -20.0f },
            { "brightness", 50.0f },     { "mix", 80.0f },     { "output", -3.0f },     { "width", 120.0f },
            { "transpose", 5.0f },       { "autoGain", 0.0f }, { "scaleFollow", 1.0f }, { "scale", 1.0f },
        };
        p.donor = { { "sidechainSource", 0.0f }, { "bands", 8.0f } };
        p.foreignId = "mix";
        p.foreignValue = 40.0f;
        // The first set changes nothing. Later ones go to the ends of ranges, with 32 and then 8
        // bands, formant -100 and bandwidth 50; bypass goes on in the fifth and off again in the
        // sixth.
        p.phases = {
            {},
            { { "sidechainSource", 0.0f }, { "bands", 32.0f }, { "character", 2.0f }, { "wave", 2.0f } },
            { { "bands", 8.0f }, { "freeze", 1.0f }, { "scaleFollow", 1.0f }, { "follow", 1.0f } },
            { { "carrier", 1.0f }, { "character", 3.0f }, { "formant", -100.0f }, { "bandwidth", 50.0f } },
            { { "bypass", 1.0f } },
            { { "bypass", 0.0f }, { "midiFollow", 0.0f }, { "pitchTracking", 0.0f } },
        };
        return p;
    }();
    return product;
}

INSTANTIATE_TEST_SUITE_P (Vocoder, HostedProductTest, ::testing::Values (vocoderProduct()));

TEST (VocoderHosted, DefaultValuesReadAsTheUsersSeeThem)
{
    auto vocoder = vocoderProduct().load();
    ASSERT_NE (vocoder, nullptr);
    const std::pair<const char*, const char*> texts[] = {
        { "mix", "100.0 %" },    { "gate", "-40.0 dB" }, { "bands", "24" },
        { "transpose", "0 st" }, { "width", "80.0 %" },
    };
    for (const auto& [id, text] : texts)
    {
        auto* parameter = corvane::testing::findParameter (*vocoder, id);
        ASSERT_NE (parameter, nullptr) << id;
        // getText expects a normalised value from 0 to 1, which is what getDefaultValue returns;
        // 32 limits the text length.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 32), text) << id;
    }
}

// Runs the same checks on a new instance per layout. Without a sidechain the bus is still listed,
// just disabled, so the bus counts and names must match in both runs.
TEST (VocoderHosted, FourBusesByNameAndTheSidechainFeedsTheModulator)
{
    for (const bool sidechain : { false, true })
    {
        SCOPED_TRACE (sidechain ? "with sidechain" : "without");
        auto vocoder = vocoderProduct().load (HostedLayout { 2, sidechain });
        ASSERT_NE (vocoder, nullptr);
        // These counts are asserted because getBus returns null for an index that does not exist,
        // and the name checks below dereference its result.
        ASSERT_EQ (vocoder->getBusCount (true), 2);
        ASSERT_EQ (vocoder->getBusCount (false), 2);
        EXPECT_EQ (vocoder->getBus (true, 0)->getName(), "Input");
        EXPECT_EQ (vocoder->getBus (true, 1)->getName(), "Sidechain");
        EXPECT_EQ (vocoder->getBus (false, 0)->getName(), "Output");
        EXPECT_EQ (vocoder->getBus (false, 1)->getName(), "Sidechain Monitor");
        EXPECT_EQ (vocoder->getBus (true, 1)->isEnabled(), sidechain);
        EXPECT_EQ (vocoder->getLatencySamples(), 0);

        // Silent main input, noise on the sidechain, and a MIDI note to play the carrier.
        const int channels =
            juce::jmax (vocoder->getTotalNumInputChannels(), vocoder->getTotalNumOutputChannels());
        float loudest = 0.0f;
        for (int block = 0; block < 16; ++block)
        {
            juce::AudioBuffer<float> buffer (channels, 512);
            buffer.clear();
            juce::Random random (block + 1);
            for (int c = 2; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
            juce::MidiBuffer midi;
            // No note-off follows, so the key stays held through all 16 blocks and the peak may
            // come from any of them.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 110), 64);
            vocoder->processBlock (buffer, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, 0, 512));
            // Nothing is asked to listen, so the monitor stays silent.
            for (int c = 2; c < vocoder->getTotalNumOutputChannels(); ++c)
                ASSERT_EQ (buffer.getMagnitude (c, 0, 512), 0.0f);
        }
        // "External" without a connected sidechain has no modulator, so nothing is heard.
        if (sidechain)
            EXPECT_GT (loudest, 0.01f);
        else
            EXPECT_EQ (loudest, 0.0f);
    }
}

// The modulator noise goes on after the note-off, so the silence at the end has to come from the
// carrier. Internal is selected because the default External source would leave the main input
// unused as modulator.
TEST (VocoderHosted, ANoteOffThroughTheHostSilencesTheCarrier)
{
    auto vocoder = vocoderProduct().load();
    ASSERT_NE (vocoder, nullptr);
    vocoderProduct().setPlain (*vocoder, "sidechainSource", 0.0f);
    vocoderProduct().setPlain (*vocoder, "pitchTracking", 0.0f);
    vocoderProduct().setPlain (*vocoder, "autoGain", 0.0f);
    // The sibilance passes the modulator through whatever the carrier does.
    vocoderProduct().setPlain (*vocoder, "sibilance", 0.0f);
    // Each call plays the same noise from seed 3, so two results differ through the MIDI events
    // and the state the processor has reached, not through the input. The peak covers samples 256
    // to 511 and leaves out the first half, where a new note is still setting in.
    const auto blockPeak = [&vocoder] (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
        vocoder->processBlock (buffer, midi);
        return buffer.getMagnitude (0, 256, 256);
    };
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    EXPECT_GT (blockPeak (on), 0.01f);
    juce::MidiBuffer late;
    // At sample 300 the note ends inside the measured half, so the peak of this block still
    // contains held samples 256 to 299 and its result is dropped.
    late.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
    blockPeak (late);
    // The lowest bands ring for a while after their carrier stops.
    float last = 1.0f;
    for (int block = 0; block < 40; ++block)
    {
        juce::MidiBuffer none;
        last = blockPeak (none);
    }
    EXPECT_LT (last, 1e-3f);
}
// What the test itself has to allocate, such as the buffer, the events and the parameter changes,
// comes before each counting scope opens, so the count covers the noise fill and processBlock.
TEST (VocoderHosted, EightVoicesOverCrossfadingBandsAllocateNothing)
{
    const auto& p = vocoderProduct();
    auto vocoder = p.load (HostedLayout::withSidechain (2));
    ASSERT_NE (vocoder, nullptr);
    p.apply (*vocoder, { { "character", 2.0f }, { "wave", 2.0f }, { "scaleFollow", 1.0f } });
    const int channels =
        juce::jmax (vocoder->getTotalNumInputChannels(), vocoder->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, 512);
    const auto processNoise = [&] (juce::MidiBuffer& midi, int seed)
    {
        juce::Random random (seed);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.4f * (random.nextFloat() * 2.0f - 1.0f));
        vocoder->processBlock (buffer, midi);
    };
    // A few blocks with notes for the host to size its parameter and event queues before counting.
    for (int block = 0; block < 4; ++block)
    {
        // The warm-up switches between 8 and 24 bands, the counted loop between 32 and 16, so the
        // first change to either of those two counts falls into the counted part.
        p.setPlain (*vocoder, "bands", block % 2 == 0 ? 8.0f : 24.0f);
        juce::MidiBuffer notes;
        // Two new keys per block and no note-offs: after four blocks keys 30 to 33 and 60 to 63
        // are held, eight in all, so the counted notes find the voices taken. Channel 2 plays
        // because midiChannel defaults to all channels.
        notes.addEvent (juce::MidiMessage::noteOn (1, 30 + block, (juce::uint8) 100), 5);
        notes.addEvent (juce::MidiMessage::noteOn (2, 60 + block, (juce::uint8) 90), 200);
        processNoise (notes, block);
    }
    long allocations = 0;
    for (int block = 0; block < 16; ++block)
    {
        p.setPlain (*vocoder, "bands", block % 2 == 0 ? 32.0f : 16.0f);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (7 * block) % 40, (juce::uint8) 100), 5);
        midi.addEvent (juce::MidiMessage::noteOn (2, 50 + (5 * block) % 30, (juce::uint8) 90), 200);
        const corvane::testing::CountingScope scope;
        processNoise (midi, 10 + block);
        allocations += scope.counts().allocations;
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST (VocoderHosted, TheEditorOpensAtItsDefaultSizeAgainAndAgainWhileAudioRuns)
{
    auto vocoder = vocoderProduct().load (HostedLayout { 2, true });
    ASSERT_NE (vocoder, nullptr);
    const int channels =
        juce::jmax (vocoder->getTotalNumInputChannels(), vocoder->getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, 512);
    for (int i = 0; i < 3; ++i)
    {
        // createEditorIfNeeded returns an editor that is still open, so the unique_ptr has to
        // delete this one at the end of the round for the next call to build a new one.
        std::unique_ptr<juce::AudioProcessorEditor> editor (vocoder->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 933);
        EXPECT_EQ (editor->getHeight(), 700);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 512);
        juce::MidiBuffer midi;
        vocoder->processBlock (buffer, midi);
        EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 0, 512)));
    }
}
// Whatever a host does with the side buses, the main output is the processed main signal and the
// monitor carries nothing but what is listened to.
TEST (VocoderHosted, TheMainOutputStaysWhateverTheHostDoesWithTheSideBuses)
{
    const auto& p = vocoderProduct();
    // The callback applies the changed set, whose source is Internal, so the main input is the
    // modulator and the main output does not need the sidechain to sound.
    corvane::testing::expectMainOutputWhateverTheSideBuses (p.bundle, p.sampleRate, p.blockSize,
                                                            [&p] (juce::AudioPluginInstance& instance)
                                                            { p.apply (instance, p.changed); });
}
} // namespace
} // namespace corvane::vocoder
