/*
 * Hands samples from the message thread to the audio callback through an atomic pointer and mixes
 * the current one into the output with linear interpolation. Each publish creates a numbered
 * entry; process stores the number it has reached, which lets publish and releaseRetired drop
 * older ones. The read position carries over from block to block.
 */
#include "app/engine/preview/SamplePreview.h"

namespace mirelo
{
void SamplePreview::publish (std::shared_ptr<const SamplePreviewData> data)
{
    const auto version = ++versionCounter;
    // Taken before data is moved into the entry, since the moved-from pointer is null afterwards.
    const auto* pointer = data.get();
    const auto& entry = retained.append ({ version, pointer, std::move (data) });
    // Release pairs with the acquire loads, so the audio thread sees a fully built entry.
    current.store (&entry, std::memory_order_release);
    active.store (pointer != nullptr, std::memory_order_relaxed);
    retained.dropOlderThan (acknowledgedVersion.load (std::memory_order_relaxed));
}

void SamplePreview::releaseRetired()
{
    retained.dropOlderThan (acknowledgedVersion.load (std::memory_order_relaxed));
}

void SamplePreview::releaseAllButLatest()
{
    retained.dropAllButLatest();
}

void SamplePreview::prepare (double deviceSampleRate)
{
    sampleRate = deviceSampleRate > 0.0 ? deviceSampleRate : 48000.0;
    markCurrentFinished();
}

void SamplePreview::reset()
{
    markCurrentFinished();
}

void SamplePreview::markCurrentFinished()
{
    const auto* entry = current.load (std::memory_order_acquire);
    // Makes process see no change of entry; otherwise it would clear finishedVersion and play
    // again.
    lastEntry = entry;
    if (entry != nullptr)
        acknowledgedVersion.store (entry->version, std::memory_order_relaxed);
    finishedVersion = entry != nullptr ? entry->version : 0;
    position = 0.0;
    active.store (false, std::memory_order_relaxed);
}

void SamplePreview::process (juce::AudioBuffer<float>& output) noexcept
{
    const auto* entry = current.load (std::memory_order_acquire);
    if (entry != nullptr)
        acknowledgedVersion.store (entry->version, std::memory_order_relaxed);
    // Compares entries, not data, so publishing the same data again restarts it.
    if (entry != lastEntry)
    {
        lastEntry = entry;
        finishedVersion = 0;
        position = 0.0;
    }

    const auto* data = entry != nullptr ? entry->data : nullptr;
    const int length = data != nullptr ? data->buffer.getNumSamples() : 0;
    const int sourceChannels = data != nullptr ? data->buffer.getNumChannels() : 0;
    // Checking the end first keeps a finished sample from flashing active for a block.
    if (entry == nullptr || entry->version == finishedVersion || length == 0 || sourceChannels == 0 ||
        output.getNumSamples() == 0 || position >= length)
    {
        active.store (false, std::memory_order_relaxed);
        return;
    }

    active.store (true, std::memory_order_relaxed);
    // Source frames per output frame: 44100 into 48000 gives 0.91875, so 4410 frames last 4800.
    const double step = (data->sampleRate > 0.0 ? data->sampleRate : sampleRate) / sampleRate;
    for (int i = 0; i < output.getNumSamples(); ++i)
    {
        const auto k = static_cast<int> (position);
        if (k >= length)
            break;
        const auto frac = static_cast<float> (position - k);
        for (int c = 0; c < output.getNumChannels(); ++c)
        {
            const float* source = data->buffer.getReadPointer (std::min (c, sourceChannels - 1));
            const float a = source[k];
            // The last frame has no successor and is held instead of reading past the buffer.
            const float b = k + 1 < length ? source[k + 1] : a;
            output.addSample (c, i, ((b - a) * frac + a) * data->gain);
        }
        position += step;
    }
    if (position >= length)
        active.store (false, std::memory_order_relaxed);
}
} // namespace mirelo
