#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace mirelo
{
inline constexpr int maxChannelMessageBytes = 3;

/** Splits a block at its MIDI events so that each event takes effect at its own sample.

    renderSpan (startSample, numSamples) is called for the stretch before each event (when it is
    not empty) and for the rest of the block; handleEvent (message) is called for every channel
    message in buffer order. Event positions are clamped to the block. Longer events (system
    exclusive) are passed over unseen: a juce::MidiMessage of them would allocate. Audio thread;
    allocates nothing. */
template <typename HandleEvent, typename RenderSpan>
void renderBetweenMidiEvents (int numSamples, const juce::MidiBuffer& midi, HandleEvent&& handleEvent,
                              RenderSpan&& renderSpan)
{
    int rendered = 0;
    for (const auto metadata : midi)
    {
        const int position = juce::jlimit (0, numSamples, metadata.samplePosition);
        if (position > rendered)
        {
            renderSpan (rendered, position - rendered);
            rendered = position;
        }
        if (metadata.numBytes >= 1 && metadata.numBytes <= maxChannelMessageBytes)
            handleEvent (juce::MidiMessage (metadata.data, metadata.numBytes, metadata.samplePosition));
    }
    if (numSamples > rendered)
        renderSpan (rendered, numSamples - rendered);
}
} // namespace mirelo
