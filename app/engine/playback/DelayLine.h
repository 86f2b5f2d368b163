#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace mirelo
{
/** A two-channel delay of whole samples, for latency compensation.

    The position and samples live in storage that a later snapshot with the same delay layout
    takes over (continueDelayStateFrom), so a republished mixer keeps sounding without a click
    and nothing is copied on the audio thread. Storage is made and freed on the message thread
    only; the audio thread reads and writes its contents. */
struct DelayLine
{
    struct Storage
    {
        int position = 0;          ///< next index to read and write, 0 .. length - 1
        std::vector<float> buffer; ///< channel 0 in the first length entries, channel 1 after
    };

    int length = 0; ///< samples; 0 means no delay
    std::shared_ptr<Storage> storage;

    /** A line of that length with zeroed samples; no storage for a length below 1. Message
        thread. */
    static DelayLine zeroed (int length);

    int position() const noexcept { return storage != nullptr ? storage->position : 0; }
    float* samples() noexcept { return storage != nullptr ? storage->buffer.data() : nullptr; }

    /** Zeroes the samples and the position. Allocates nothing. Const because the storage is the
        one part of a published snapshot that its renderer writes. */
    void clear() const noexcept;

    /** Delays the first two channels of the buffer's first n samples by exactly length samples,
        swapping them through the line; nothing for a line without storage of its length. The
        buffer is then no longer marked clear. Audio thread, allocates nothing. */
    static void process (juce::AudioBuffer<float>& buffer, int n, const DelayLine& line) noexcept;
};
} // namespace mirelo
