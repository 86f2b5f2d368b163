#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace mirelo
{
/** All Sound Off then All Notes Off on channels 1 to 16 at sample 0, each event costing its size
    plus 6 bytes and added only while within the budget. Returns the events that did not fit.
    Allocates nothing while the buffer has room for the budget. */
int addPanicMessages (juce::MidiBuffer& buffer, int budgetBytes) noexcept;

/** The largest absolute sample over all channels in the range; 0 for a buffer marked clear. */
float bufferPeak (const juce::AudioBuffer<float>& buffer, int startSample, int count) noexcept;

/** Delays the buffer's first count samples by delay (at most the delay length minus 1) by
    swapping them through the circular delay buffer, channel by channel; the write position then
    moves on by count. Nothing for a delay of 0 or less or an empty delay buffer. */
void applyDelayLine (juce::AudioBuffer<float>& buffer, int count, int delay,
                     juce::AudioBuffer<float>& delayBuffer, std::int32_t& writePosition) noexcept;
} // namespace mirelo
