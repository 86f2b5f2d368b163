#pragma once

#include "app/engine/devices/Device.h"

#include <cmath>

namespace mirelo::testing
{
/** Renders numSamples through the device in blocks of blockSize, handing each block the events of
    midi that fall into it. */
inline juce::AudioBuffer<float> render (Device& device, const juce::MidiBuffer& midi, int numSamples,
                                        int numChannels = 2, int blockSize = 512)
{
    juce::AudioBuffer<float> out (numChannels, numSamples);
    out.clear();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer blockMidi;
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int count = juce::jmin (blockSize, numSamples - start);
        block.setSize (numChannels, count, false, false, true);
        block.clear();
        blockMidi.clear();
        blockMidi.addEvents (midi, start, count, -start);
        device.process (block, blockMidi);
        for (int c = 0; c < numChannels; ++c)
            out.copyFrom (c, start, block, c, 0, count);
    }
    return out;
}

/** Amplitude of the sine component at frequencyHz in a stretch of one channel, correlated with a
    Hann-windowed sine and cosine so that neighbouring tones a few analysis bins away barely leak
    in. */
inline double toneAmplitude (const juce::AudioBuffer<float>& buffer, int channel, int start, int count,
                             double frequencyHz, double sampleRate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const double w = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;
    for (int i = 0; i < count; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / count);
        const double x = buffer.getSample (channel, start + i) * window;
        re += x * std::cos (w * i);
        im += x * std::sin (w * i);
        windowSum += window;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

/** Frequency of a steady tone from the spacing of its upward zero crossings, interpolated
    between samples. */
inline double measuredFrequencyHz (const juce::AudioBuffer<float>& buffer, int channel, int start, int count,
                                   double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (int i = start + 1; i < start + count; ++i)
    {
        const float a = buffer.getSample (channel, i - 1);
        const float b = buffer.getSample (channel, i);
        if (a < 0.0f && b >= 0.0f)
        {
            const double at = (i - 1) + a / (a - b);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
}

inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [position, message] : events)
        midi.addEvent (message, position);
    return midi;
}

inline juce::MidiMessage noteOn (int channel, int note, int velocity)
{
    return juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity);
}
} // namespace mirelo::testing
