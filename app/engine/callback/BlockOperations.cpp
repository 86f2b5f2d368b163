/*
 * Works on one audio block at a time without keeping state of its own: fills a MIDI buffer with
 * silencing messages, measures a peak and runs audio through a circular delay whose storage and
 * write position the caller keeps between calls.
 */
#include "app/engine/callback/BlockOperations.h"

#include <algorithm>

namespace mirelo
{
int addPanicMessages (juce::MidiBuffer& buffer, int budgetBytes) noexcept
{
    constexpr int headerBytes = 6;
    int added = 0;
    int notFitting = 0;
    for (int channel = 1; channel <= 16; ++channel)
        for (const juce::uint8 controller : { (juce::uint8) 120, (juce::uint8) 123 })
        {
            const juce::uint8 data[] = { (juce::uint8) (0xB0 | (channel - 1)), controller, 0 };
            const int cost = (int) sizeof (data) + headerBytes;
            if (added + cost > budgetBytes)
            {
                ++notFitting;
                // Counting goes on after the first miss: an event costs 3 + 6 = 9 bytes, so a
                // budget of 20 takes two events and returns 30.
                continue;
            }
            buffer.addEvent (data, (int) sizeof (data), 0);
            added += cost;
        }
    return notFitting;
}

float bufferPeak (const juce::AudioBuffer<float>& buffer, int startSample, int count) noexcept
{
    if (buffer.hasBeenCleared() || count <= 0)
        return 0.0f;
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, startSample, count));
    return peak;
}

void applyDelayLine (juce::AudioBuffer<float>& buffer, int count, int delay,
                     juce::AudioBuffer<float>& delayBuffer, std::int32_t& writePosition) noexcept
{
    const int length = delayBuffer.getNumSamples();
    if (delay <= 0 || length == 0 || count <= 0)
        return;
    // Staying below length keeps the read index from going negative: length 8, position 2 and
    // delay 20 give 2 - 7 + 8 = 3.
    const int effective = std::min (delay, length - 1);
    const int channels = std::min (buffer.getNumChannels(), delayBuffer.getNumChannels());
    // A negative or oversized position is folded into the line: with length 8, -3 becomes 5.
    const int start = ((writePosition % length) + length) % length;
    for (int c = 0; c < channels; ++c)
    {
        auto* samples = buffer.getWritePointer (c);
        auto* line = delayBuffer.getWritePointer (c);
        int position = start;
        for (int i = 0; i < count; ++i)
        {
            const int read = (position - effective + length) % length;
            const float delayed = line[read];
            line[position] = samples[i];
            samples[i] = delayed;
            position = position + 1 == length ? 0 : position + 1;
        }
    }
    writePosition = (std::int32_t) (((std::int64_t) start + count) % length);
}
} // namespace mirelo
