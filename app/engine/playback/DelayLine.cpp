/*
 * Delays audio by swapping each sample with the one written length samples earlier in a circular
 * buffer, so a single exchange both reads and writes.
 */
#include "app/engine/playback/DelayLine.h"

#include <algorithm>

namespace mirelo
{
DelayLine DelayLine::zeroed (int length)
{
    DelayLine line;
    if (length < 1)
        return line;
    line.length = length;
    line.storage = std::make_shared<Storage>();
    line.storage->buffer.assign ((size_t) length * 2, 0.0f);
    return line;
}

void DelayLine::clear() const noexcept
{
    if (storage == nullptr)
        return;
    storage->position = 0;
    std::fill (storage->buffer.begin(), storage->buffer.end(), 0.0f);
}
void DelayLine::process (juce::AudioBuffer<float>& buffer, int n, const DelayLine& line) noexcept
{
    auto* const storage = line.storage.get();
    if (line.length < 1 || storage == nullptr || storage->buffer.size() < (size_t) line.length * 2)
        return;
    const int channels = juce::jmin (2, buffer.getNumChannels());
    float* stored = storage->buffer.data();
    // Clamped so that the first run starts inside the buffer and is at least one sample long.
    int position = juce::jlimit (0, line.length - 1, storage->position);
    // Runs between wraps of the position, so the swap works on contiguous stretches.
    for (int done = 0; done < n;)
    {
        // With length 5, position 3 and n 4, the first run covers entries 3 and 4, then the
        // position wraps and the second covers 0 and 1.
        const int run = juce::jmin (n - done, line.length - position);
        for (int m = 0; m < channels; ++m)
        {
            float* samples = buffer.getWritePointer (m) + done;
            std::swap_ranges (samples, samples + run, stored + position + (size_t) line.length * (size_t) m);
        }
        // Both channels share one position, so it advances only after each has been swapped.
        done += run;
        position += run;
        if (position == line.length)
            position = 0;
    }
    storage->position = position;
}
} // namespace mirelo
