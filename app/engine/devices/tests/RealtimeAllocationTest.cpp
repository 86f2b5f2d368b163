// Counting through the shared counter is armed only around process() calls, so setting up and
// checking may allocate freely.

#include "app/engine/devices/GainEffect.h"
#include "app/engine/devices/LowpassEffect.h"
#include "app/engine/devices/PolySynth.h"
#include "app/engine/devices/SamplePlayer.h"
#include "app/engine/devices/tests/DeviceTestSupport.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
using corvane::testing::CountingScope;

/** Processes blocks with busy MIDI (notes beyond the voice count, releases, channel-mode messages
    and a system-exclusive message) and returns how many allocations and frees (a free on the
    audio thread is as bad) happened inside process(). */
long allocationsDuringProcess (Device& device, int numChannels)
{
    device.prepare (48000, 256);
    juce::AudioBuffer<float> buffer (numChannels, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

    long total = 0;
    for (int block = 0; block < 64; ++block)
    {
        buffer.clear();
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, 0, 0.5f);
        midi.clear();
        for (int n = 0; n < 40; ++n)
            midi.addEvent (
                juce::MidiMessage::noteOn (1 + n % 3, 40 + (n + block) % 50, (juce::uint8) (1 + n * 3)),
                (n * 7) % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 41), 100);
        midi.addEvent (juce::MidiMessage::allNotesOff (2), 150);
        midi.addEvent (juce::MidiMessage::allSoundOff (3), 200);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), 210);

        CountingScope scope;
        device.process (buffer, midi);
        device.setParameterFromAutomation (0, 0.5f);
        device.setPlayHeadInfo (PlayHeadInfo {});
        total += scope.counts().allocations + scope.counts().frees;
    }
    return total;
}

TEST (RealtimeAllocation, CountingSeesAnAllocation)
{
    {
        CountingScope scope;
        juce::AudioBuffer<float>* volatile probe = new juce::AudioBuffer<float> (2, 16); // kept, not elided
        delete probe;
        EXPECT_GE (scope.counts().allocations, 2);
        EXPECT_GE (scope.counts().frees, 2);
    }

    // JUCE allocates long MIDI messages with malloc.
    const juce::uint8 sysex[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    CountingScope scope;
    {
        const auto longMessage = juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex));
        juce::ignoreUnused (longMessage);
    }
    EXPECT_GE (scope.counts().allocations, 1);
    EXPECT_GE (scope.counts().frees, 1);
}

TEST (RealtimeAllocation, BuiltInDevicesProcessWithoutAllocating)
{
    PolySynth synth;
    EXPECT_EQ (allocationsDuringProcess (synth, 2), 0);

    SamplePlayer player;
    juce::AudioBuffer<float> sample (2, 1000);
    sample.clear();
    player.setSample (std::move (sample), 44100, 60);
    EXPECT_EQ (allocationsDuringProcess (player, 2), 0);

    GainEffect gain;
    EXPECT_EQ (allocationsDuringProcess (gain, 2), 0);

    LowpassEffect lowpass;
    EXPECT_EQ (allocationsDuringProcess (lowpass, 10), 0);
}
} // namespace
} // namespace mirelo
