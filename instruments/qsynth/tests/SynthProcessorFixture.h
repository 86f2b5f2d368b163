/*
 * Wraps a Processor so that tests can play it block by block and look at the resulting samples.
 * The constructor prepares it for 48 kHz and blocks of 512, after which set changes parameters in
 * plain units and block feeds MIDI and returns a copy of the first channel. One buffer is reused
 * for all blocks, and the processor keeps its voices between calls, so the order of calls matters.
 */
#pragma once

#include "instruments/qsynth/SynthProcessor.h"
#include "testing/ProcessorBlocks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <vector>

namespace corvane::synth::fixtures
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A prepared processor driven as a host's audio thread would, one block at a time. */
struct Played
{
    Processor processor;
    juce::AudioBuffer<float> buffer;

    // No inputs and the given number of outputs; 1 makes a mono instance. The layout is set before
    // preparing, so that preparation already sees it.
    explicit Played (int channels = 2)
        : buffer (channels, blockSize)
    {
        processor.setPlayConfigDetails (0, channels, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    void set (const std::map<juce::String, float>& values)
    {
        for (const auto& [id, value] : values)
            testing::setPlain (processor, id, value);
    }

    float value (const juce::String& id) { return testing::plainValue (processor, id); }

    /** One block with these MIDI messages at their sample positions; the output of channel 0. */
    std::vector<float> block (const std::vector<std::pair<int, juce::MidiMessage>>& events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& [at, message] : events)
            midi.addEvent (message, at);
        processor.processBlock (buffer, midi);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize };
    }

    /** Several blocks, channel 0 joined. */
    std::vector<float> blocks (int count)
    {
        std::vector<float> out;
        for (int i = 0; i < count; ++i)
        {
            const auto b = block();
            out.insert (out.end(), b.begin(), b.end());
        }
        return out;
    }
};

// Gives 0 for an empty signal. NaN samples do not raise the result, because std::max keeps its
// first argument when the comparison with NaN is false.
inline double peakOf (const std::vector<float>& signal)
{
    double p = 0.0;
    for (float v : signal)
        p = std::max (p, (double) std::abs (v));
    return p;
}

inline juce::MidiMessage noteOn (int note, int velocity = 100, int channel = 1)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}
} // namespace corvane::synth::fixtures
