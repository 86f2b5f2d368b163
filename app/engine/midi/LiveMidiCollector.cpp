/*
 * Turns messages stamped in seconds into sample positions inside the next audio block. Adding a
 * message measures its offset from the time of the last block; taking a block moves that time
 * forward, fits the positions into the block and empties the queue. Both therefore run under one
 * lock, together with the byte count they share.
 */
#include "app/engine/midi/LiveMidiCollector.h"

#include <algorithm>
#include <cmath>

namespace mirelo
{
namespace
{
double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

LiveMidiCollector::LiveMidiCollector()
{
    queue.ensureSize (queueBytes);
}

void LiveMidiCollector::reset (double sampleRate)
{
    const juce::ScopedLock scoped (lock);
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    lastBlockSeconds = nowSeconds();
    queue.clear();
    queuedBytes = 0;
}

void LiveMidiCollector::addMessageToQueue (const juce::MidiMessage& message)
{
    const auto size = message.getRawDataSize();
    const juce::ScopedLock scoped (lock);
    if (queuedBytes + size + eventHeaderBytes > queueBytes)
    {
        droppedMessages.fetch_add (1, std::memory_order_relaxed);
        return;
    }
    // A stamp older than the last block goes to sample 0; at 48000 Hz, one 0.01 s after it goes to
    // sample 480.
    const auto offset = std::max (0.0, message.getTimeStamp() - lastBlockSeconds) * rate;
    const auto sample = (int) std::min (offset, (double) std::numeric_limits<int>::max() / 2);
    queue.addEvent (message.getRawData(), size, sample);
    queuedBytes += size + eventHeaderBytes;
}

void LiveMidiCollector::removeNextBlockOfMessages (juce::MidiBuffer& dest, int n)
{
    if (n <= 0)
        return;
    const auto now = nowSeconds();
    const juce::ScopedLock scoped (lock);
    const auto elapsedSamples = std::max (1.0, std::round ((now - lastBlockSeconds) * rate));
    lastBlockSeconds = now;

    // Messages that arrived over more time than one block are squeezed into it in their order.
    const auto scale = elapsedSamples > (double) n ? (double) n / elapsedSamples : 1.0;
    int handedOver = 0;
    for (const auto event : queue)
    {
        const auto cost = event.numBytes + eventHeaderBytes;
        if (handedOver + cost > handOverBytes)
        {
            // Going on instead of stopping counts each message left over and lets a shorter one
            // still use the remaining bytes.
            droppedMessages.fetch_add (1, std::memory_order_relaxed);
            continue;
        }
        // With 1024 samples elapsed and n = 256 the scale is 0.25, so sample 480 lands at 120.
        const auto position = juce::jlimit (0, n - 1, (int) ((double) event.samplePosition * scale));
        dest.addEvent (event.data, event.numBytes, position);
        handedOver += cost;
    }
    queue.clear();
    queuedBytes = 0;
}
} // namespace mirelo
