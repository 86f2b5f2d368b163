/*
 * Runs a Processor without a host: preparedProcessor makes it ready, setPlain sets a parameter,
 * processNotes renders one block and renderLeft strings blocks together. State carries over
 * between calls, so successive calls to processNotes are successive stretches of time.
 */
#pragma once

#include "instruments/qdrums/Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** A qDrums processor driven directly, as a host would, at 48 kHz. */
namespace corvane::drums::fixtures
{
struct Note
{
    int sample, note, velocity;
};

// Takes the value in the parameter's own units, such as dB, and converts it to the 0 to 1 range
// that hosts use. The id must exist, as getParameter gives null for an unknown one.
inline void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::unique_ptr<Processor> preparedProcessor (int block = 512, double rate = 48000.0)
{
    auto processor = std::make_unique<Processor>();
    processor->setRateAndBufferSizeDetails (rate, block);
    processor->prepareToPlay (rate, block);
    return processor;
}

/** One block of `channels` channels with the notes. */
inline juce::AudioBuffer<float> processNotes (Processor& processor, const std::vector<Note>& notes,
                                              int samples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const auto& n : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8) n.velocity), n.sample);
    processor.processBlock (buffer, midi);
    return buffer;
}

/** Blocks of `block` samples for `total` samples, the notes placed by their sample from the start. */
inline std::vector<float> renderLeft (Processor& processor, const std::vector<Note>& notes, int total,
                                      int block)
{
    std::vector<float> left;
    // Only whole blocks are rendered: a total of 1000 with blocks of 512 returns 1024 samples.
    for (int start = 0; start < total; start += block)
    {
        std::vector<Note> inBlock;
        // The range excludes its end, so a note on a block border lands in one block only.
        for (const auto& n : notes)
            if (n.sample >= start && n.sample < start + block)
                inBlock.push_back ({ n.sample - start, n.note, n.velocity });
        const auto buffer = processNotes (processor, inBlock, block);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return left;
}

// Any value other than exact zero counts as sound, however faint; -1 means silence throughout.
inline int firstSound (const float* samples, int n)
{
    for (int i = 0; i < n; ++i)
        if (samples[i] != 0.0f)
            return i;
    return -1;
}
} // namespace corvane::drums::fixtures
