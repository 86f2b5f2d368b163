/*
 * Runs the same checks on a synth and a sample player through the Device interface: output that
 * does not depend on block size, events that lie past a block's end, and silence after prepare.
 * Two factories return prepared devices, and each test calls them afresh, because sounding voices
 * carry over from one process call to the next. A shared MIDI sequence overlaps notes, releases
 * and channel-mode messages on two channels.
 */
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using testing::noteOn;

std::unique_ptr<Device> makeSynth()
{
    auto synth = std::make_unique<PolySynth>();
    synth->prepare (44100, 512);
    return synth;
}

std::unique_ptr<Device> makeSampler()
{
    juce::AudioBuffer<float> sample (2, 3000);
    for (int i = 0; i < 3000; ++i)
    {
        sample.setSample (0, i, std::sin (i * 0.05f));
        sample.setSample (1, i, std::cos (i * 0.031f));
    }
    auto player = std::make_unique<SamplePlayer>();
    player->setSample (std::move (sample), 44100, 60);
    player->prepare (44100, 512);
    // Off-centre pan gives the channels different gains: at 0.3 the left stays full and the right
    // drops to 0.6, so swapped channels would show.
    player->setParameter (1, 0.3f);
    return player;
}

juce::MidiBuffer busyMidi()
{
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (1, 60, 100), 0);
    midi.addEvent (noteOn (1, 64, 90), 0);
    midi.addEvent (noteOn (2, 67, 127), 333);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 1500);
    midi.addEvent (noteOn (1, 72, 50), 1500);
    // Sample 2047 is the last one of the first 2048-sample block.
    midi.addEvent (juce::MidiMessage::allNotesOff (2), 2047);
    midi.addEvent (noteOn (1, 55, 127), 4000);
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 5001);
    return midi;
}

class InstrumentBlocks : public ::testing::TestWithParam<int>
{
};

// Events take effect at their own sample, so how the stream is cut into blocks never shows.
TEST_P (InstrumentBlocks, OutputDoesNotDependOnBlockSize)
{
    // The first element fixes the list's type as std::function, and the braced second one converts
    // to it.
    for (const auto& make : { std::function<std::unique_ptr<Device>()> (makeSynth), { makeSampler } })
    {
        auto whole = make();
        auto cut = make();
        const auto expected = testing::render (*whole, busyMidi(), 6000, 2, 6000);
        const auto out = testing::render (*cut, busyMidi(), 6000, 2, GetParam());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 6000; ++i)
                ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i)) << ch << "/" << i;
        // Two silent renders would also be equal, so this proves that the device sounded.
        EXPECT_GT (expected.getMagnitude (0, 6000), 0.1f);
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, InstrumentBlocks, ::testing::Values (1, 7, 64, 511, 2048));

TEST (InstrumentBlocks, EventsOutsideTheBlockAreClampedToItsEdges)
{
    for (const auto& make : { std::function<std::unique_ptr<Device>()> (makeSynth), { makeSampler } })
    {
        auto late = make();
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (noteOn (1, 60, 127), 500); // past the end: handled after the block
        late->process (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
        midi.clear();
        // With no new events, sound here can come only from the note held over from the first
        // call.
        late->process (buffer, midi);
        EXPECT_GT (buffer.getMagnitude (0, 128), 0.0f); // the note was started
    }
}

TEST (InstrumentBlocks, PrepareSilencesEveryVoice)
{
    for (const auto& make : { std::function<std::unique_ptr<Device>()> (makeSynth), { makeSampler } })
    {
        auto device = make();
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        auto midi = busyMidi();
        device->process (buffer, midi);
        ASSERT_GT (buffer.getMagnitude (0, 256), 0.0f);

        device->prepare (48000, 256);
        buffer.clear();
        midi.clear();
        // Buffer and MIDI are both empty, so a voice that survived prepare would be heard: the
        // player's notes last 3000 frames, far beyond the first block's 256.
        device->process (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
        EXPECT_TRUE (device->isBuiltIn());
        EXPECT_EQ (device->latencySamples(), 0);
    }
}
} // namespace
} // namespace mirelo
