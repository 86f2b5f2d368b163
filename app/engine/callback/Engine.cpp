/*
 * Produces the sound of each device block and moves the transport with it. A block takes the
 * current snapshot and the waiting MIDI and is cut into segments where the loop wraps; each
 * segment goes through the renderer and the metronome, then the delayed clicks, the built-in synth
 * and the preview are mixed over the whole block. Other threads steer it through atomics, and the
 * playhead is written back only if nobody moved it meanwhile. The device start sizes the buffers
 * and clears the history; blocks stay silent until acceptedGeneration matches the generation that
 * start raised.
 */
#include "app/engine/callback/Engine.h"

#include "app/engine/callback/BlockOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr int liveMidiReserve = 1024;
constexpr int flushMidiBytes = 16384;
constexpr int segmentMidiBytes = 16384;
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
// A juce::AudioBuffer referring to 32 or more channels allocates its pointer array.
constexpr int maxReferredChannels = 31;

// The amount must not be negative, or int64Max - amount would itself overflow; the callers pass
// lengths and clamped counts.
std::int64_t saturatingAdd (std::int64_t value, std::int64_t amount) noexcept
{
    return value > int64Max - amount ? int64Max : value + amount;
}
} // namespace

Engine::Engine()
    : alive (std::make_shared<Engine*> (this))
{
    // The message carries a copy of the take and only a weak handle, so it may arrive after the
    // engine is gone: lock() then gives null and the take is dropped.
    recorder.onAbortedTake = [weak = std::weak_ptr<Engine*> (alive)] (const AudioTake& take)
    {
        juce::MessageManager::callAsync (
            [weak, take]
            {
                if (const auto self = weak.lock(); self != nullptr && (*self)->onAbortedTake)
                    (*self)->onAbortedTake (take);
            });
    };
}

Engine::~Engine()
{
    if (audioStarted)
        shutdownAudio();
    else
        cancelPendingUpdate();
    alive.reset();
}

std::uint64_t Engine::beginMidiFlush()
{
    const auto generation = flushRequested.fetch_add (1) + 1;
    // Without a running device no block will acknowledge the flush, so it is acknowledged here at
    // once.
    if (!audioStarted || deviceManager.getCurrentAudioDevice() == nullptr)
        flushAcknowledged.store (generation);
    return generation;
}

std::uint64_t Engine::releaseMidiFlush (std::uint64_t generation)
{
    // Raises the value but never lowers it; a failed exchange reloads seen and the test runs
    // again. With 5 released, a call for 7 stores 7 and one for 3 stores nothing, and both return
    // 5.
    auto seen = flushReleased.load();
    while (seen < generation && !flushReleased.compare_exchange_weak (seen, generation))
    {
    }
    return seen;
}

void Engine::notifyStateChanged()
{
    // Counted before anyone is told, so the owner's callback already sees the new count. Queued
    // updates merge into one, so the counter can rise by more than the number of callbacks.
    stateChangeCounter.fetch_add (1);
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void Engine::handleAsyncUpdate()
{
    if (onStateChanged)
        onStateChanged();
}

void Engine::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    deviceSampleRate = device->getCurrentSampleRate();
    deviceBlockSize = device->getCurrentBufferSizeSamples();
    workingBlockSize = deviceBlockSize < 1 ? 512 : deviceBlockSize;
    deviceInputLatency = device->getInputLatencyInSamples();
    deviceOutputLatency = device->getOutputLatencyInSamples();

    metronome.clickSampleRate = deviceSampleRate;
    metronome.setSampleRate (deviceSampleRate);
    metronome.remaining = 0;
    metronome.amplitude = 0.0;

    renderer.prepare (deviceSampleRate, workingBlockSize);
    if (const auto* current = publisher.readCurrent())
        renderer.resetForSnapshot (*current);

    synth.prepare (deviceSampleRate, workingBlockSize);
    preview.prepare (deviceSampleRate);
    midiInput.collector.reset (deviceSampleRate);

    // Reserved up front so that filling them in the callback needs no allocation within these
    // sizes; a full panic set takes 32 * 9 = 288 bytes.
    liveMidi.ensureSize (liveMidiReserve);
    flushMidi.ensureSize (flushMidiBytes);
    segmentMidi.ensureSize (segmentMidiBytes);

    // Sized here, never by the constructor: a buffer made that way reallocates when grown later.
    metronomeBus.setSize (2, workingBlockSize, false, false, true);
    // Two seconds, 96000 samples at 48 kHz; applyDelayLine() limits a longer latency to one sample
    // less.
    metronomeDelay.setSize (2, std::max ((int) std::ceil (2.0 * deviceSampleRate), 1), false, false, true);
    // setSize() may leave earlier samples in place, which would come out as stray clicks.
    if (!metronomeDelay.hasBeenCleared())
        metronomeDelay.clear();
    metronomeDelayWrite = 0;

    wasPlaying = wrappedAtEnd = remapValid = false;
    hasTempoMapVersion = false;
    latencyAnchor = playheadSample.load();
    audiblePosition.store (latencyAnchor);
    samplesSinceAnchor = 0;
    lastLoopStart = lastLoopEnd = 0;
    lastLoopOn = false;

    recorder.prepare (workingBlockSize);
    // Raised last, when everything is prepared: the callback puts out silence until
    // acceptedGeneration reaches this value.
    startGeneration.fetch_add (1);
}

void Engine::audioDeviceStopped()
{
    recorder.abort ({});
    notifyStateChanged();
    metronome.remaining = 0;
    metronome.amplitude = 0.0;
    preview.reset();
    masterPeak = peakLeft = peakRight = 0.0f;
    // Once the device has stopped, no block will acknowledge a pending flush, so it is done here.
    flushAcknowledged.store (flushRequested.load());
    publisher.releaseAllButLatest();
}

void Engine::clearOutputs (float* const* outputs, int numOutputs, int numSamples) noexcept
{
    for (int c = 0; c < numOutputs; ++c)
        if (outputs != nullptr && outputs[c] != nullptr && numSamples > 0)
            juce::FloatVectorOperations::clear (outputs[c], numSamples);
}

// Cuts off the part of the block up to the loop end and moves pos past it. With a loop of 200 to
// 1000, pos 900 and 256 samples left, the first segment is 100 long and wraps to 200; the next is
// 156 long and ends at 356. The minimum of 1 makes a looped segment progress. The caller activates
// the loop only for a pos before loopEnd, so a segment never passes it and an exact comparison
// finds the wrap.
Engine::Segment Engine::advance (std::int64_t& pos, int remaining, bool loopActive, std::int64_t loopStart,
                                 std::int64_t loopEnd) const noexcept
{
    Segment segment;
    segment.length = loopActive
                         ? (int) std::min<std::int64_t> (std::max<std::int64_t> (loopEnd - pos, 1), remaining)
                         : remaining;
    pos = saturatingAdd (pos, segment.length);
    if (loopActive && pos == loopEnd)
    {
        pos = loopStart;
        segment.wrapped = true;
    }
    return segment;
}

void Engine::captureMidi (int offset, int length, std::int64_t segmentStart) noexcept
{
    for (const auto event : liveMidi)
    {
        if (event.samplePosition < offset || event.samplePosition >= offset + length)
            continue;
        // Read from the raw bytes: making a message of a long system exclusive would allocate.
        if (event.numBytes != 3)
            continue;
        const auto status = event.data[0] & 0xF0;
        const auto data1 = (std::int32_t) event.data[1];
        const auto data2 = (std::int32_t) event.data[2];
        RecordedMidiEvent entry;
        // Block position to timeline: in a segment that starts at sample 200 with offset 100, an
        // event at 130 lands on sample 230.
        entry.sample = segmentStart + event.samplePosition - offset;
        entry.channel = (event.data[0] & 0x0F) + 1;
        if (status == 0xB0 && (data1 == 120 || data1 == 123))
        {
            entry.allOff = true;
        }
        else if (status == 0x80 || status == 0x90)
        {
            entry.note = data1;
            entry.noteOn = status == 0x90 && data2 > 0;
            entry.velocity = entry.noteOn ? data2 : 0;
        }
        else
        {
            continue;
        }

        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        recordedMidiFifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 + size2 < 1)
        {
            droppedMidiEvents.fetch_add (1);
            continue;
        }
        // Stored before finishedWrite(), which makes the slot visible to the reader.
        recordedMidi[(size_t) (size1 > 0 ? start1 : start2)] = entry;
        recordedMidiFifo.finishedWrite (1);
    }
}

// Works out what is heard now as anchor + played - latency, folded into the loop. Anchor 1000,
// latency 300 and 100 samples played give 800, and the result stops at 0. With a loop of 200 to
// 1000, anchor 900, latency 100 and 300 played, 200 samples have been heard: 100 reach the loop
// end and the other 100 lead to 300. An anchor at or past the loop end runs straight on.
std::int64_t Engine::audibleWhilePlaying (bool looping, std::int64_t loopStart,
                                          std::int64_t loopEnd) const noexcept
{
    const std::int64_t latency = std::max (renderLatency.load (std::memory_order_relaxed), 0);
    const auto anchor = std::max<std::int64_t> (latencyAnchor, 0);
    const auto played = std::max<std::int64_t> (samplesSinceAnchor, 0);
    if (latency > played)
        return latency - played >= anchor ? 0 : anchor - (latency - played);
    const auto heard = played - latency;
    if (looping && loopStart >= 0 && loopEnd > loopStart && anchor < loopEnd)
        return heard < loopEnd - anchor ? anchor + heard
                                        : loopStart + (heard - (loopEnd - anchor)) % (loopEnd - loopStart);
    return saturatingAdd (anchor, heard);
}

void Engine::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                               float* const* outputs, int numOutputs, int numSamples,
                                               const juce::AudioIODeviceCallbackContext&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (startGeneration.load() != acceptedGeneration.load (std::memory_order_relaxed))
    {
        clearOutputs (outputs, numOutputs, numSamples);
        masterPeak = peakLeft = peakRight = 0.0f;
        return;
    }

    const bool p = playing.load (std::memory_order_relaxed);
    // Read once: the same value is acknowledged at the end, so a flush requested during this block
    // waits for the next one.
    const auto req = flushRequested.load();
    const auto ack = flushAcknowledged.load();
    const auto rel = flushReleased.load();

    // Drained also during a flush, so events arriving meanwhile are discarded and do not pile up
    // until it ends.
    liveMidi.clear();
    if (numSamples > 0)
        midiInput.collector.removeNextBlockOfMessages (liveMidi, numSamples);
    juce::MidiBuffer* source = &liveMidi;
    // Requested 3, acknowledged 2 and released 2: this block sends the panic messages and
    // acknowledges 3, and later blocks get an empty buffer until 3 is released.
    if (rel < req)
    {
        flushMidi.clear();
        if (ack < req)
            addPanicMessages (flushMidi, flushMidiBytes);
        source = &flushMidi;
    }

    auto blockStart = playheadSample.load();
    const auto* snapshot = publisher.readAndAcknowledge();
    std::int64_t loopStart = 0, loopEnd = 0;
    bool loopOn = false;
    if (snapshot != nullptr)
    {
        const auto mapVersion = snapshot->tempoMap.getVersion();
        if (hasTempoMapVersion && mapVersion != lastTempoMapVersion && remapValid &&
            blockStart == lastEndSample)
        {
            // The same musical position in the new map, unless the owner moved the playhead.
            const auto remapped = std::max<std::int64_t> (
                snapshot->tempoMap.fractionalTicksToSamples (lastEndTicks, deviceSampleRate), 0);
            auto expected = blockStart;
            if (playheadSample.compare_exchange_strong (expected, remapped))
            {
                // Moved along with the playhead, or the remap would look like a seek and reset the
                // notes.
                if (wasPlaying && expectedStart == blockStart)
                    expectedStart = remapped;
                latencyAnchor = remapped;
                samplesSinceAnchor = 0;
                blockStart = remapped;
            }
        }
        lastTempoMapVersion = mapVersion;
        hasTempoMapVersion = true;
        loopStart = snapshot->loopStartSample;
        loopEnd = snapshot->loopEndSample;
        loopOn = snapshot->loopEnabled;
    }
    else
    {
        remapValid = false;
        hasTempoMapVersion = false;
    }

    const bool looping = p && snapshot != nullptr && loopOn;
    const bool seek = p && wasPlaying && blockStart != expectedStart;
    // A stop, a jump or a loop wrap on the previous block's last sample makes the first segment
    // reset its notes.
    const bool firstDiscontinuity = seek || wrappedAtEnd || (!p && wasPlaying);
    const bool loopChanged = loopStart != lastLoopStart || loopEnd != lastLoopEnd || looping != lastLoopOn;
    // audibleWhilePlaying() counts from one anchor with one loop, so a start, a seek or a changed
    // loop begins a new count.
    if (p && (!wasPlaying || seek || loopChanged))
    {
        latencyAnchor = blockStart;
        samplesSinceAnchor = 0;
    }
    wrappedAtEnd = false;
    auto pos = std::max<std::int64_t> (blockStart, 0);
    int remaining = std::max (numSamples, 0);
    const bool loopActive = looping && loopStart >= 0 && loopEnd > loopStart && pos < loopEnd;

    bool renderable = numOutputs > 0 && outputs != nullptr && numSamples <= workingBlockSize;
    for (int c = 0; renderable && c < numOutputs; ++c)
        renderable = outputs[c] != nullptr;

    std::int64_t wraps = 0;
    bool lastWrapped = false;
    lastBlock.segments = 0;
    if (!renderable)
    {
        // A block longer than the device announced is treated like one without outputs: the
        // buffers are sized for the announced block.
        clearOutputs (outputs, numOutputs, numSamples);
        while (remaining > 0)
        {
            const auto segment = advance (pos, remaining, loopActive, loopStart, loopEnd);
            remaining -= segment.length;
            wraps += segment.wrapped ? 1 : 0;
            lastWrapped = segment.wrapped;
        }
        wrappedAtEnd = p && lastWrapped;
        loopWrapCount.fetch_add (wraps);
    }
    else
    {
        // Outputs past the referred ones carry the right side, so they copy channel 1 at the end.
        const int referred = std::min (numOutputs, maxReferredChannels);
        juce::AudioBuffer<float> output (outputs, referred, numSamples);
        const std::int32_t latency = snapshot != nullptr ? snapshot->outputLatency : 0;
        renderLatency.store (latency, std::memory_order_relaxed);
        if (!metronomeBus.hasBeenCleared())
            metronomeBus.clear (0, numSamples);
        if (snapshot == nullptr)
            output.clear();

        const auto signature = timeSignature.load (std::memory_order_relaxed);
        const bool clicking = p && metronomeEnabled.load (std::memory_order_relaxed);
        const bool capturing = rel >= req && p && recordingActive.load();
        int offset = 0;
        bool markNext = false;
        while (remaining > 0)
        {
            const auto segmentStart = pos;
            const auto segment = advance (pos, remaining, loopActive, loopStart, loopEnd);
            const int length = segment.length;
            remaining -= length;
            // A wrap inside the block resets the next segment; a wrap on its last sample has none
            // left here and passes through wrappedAtEnd to the next block.
            const bool resetNotes = (offset == 0 && firstDiscontinuity) || markNext;
            markNext = segment.wrapped && remaining > 0;
            wraps += segment.wrapped ? 1 : 0;
            lastWrapped = segment.wrapped;
            if (lastBlock.segments < BlockTrace::kept)
                lastBlock.first[(size_t) lastBlock.segments] = { segmentStart, offset, length, resetNotes };
            ++lastBlock.segments;

            segmentMidi.clear();
            for (const auto event : *source)
                if (event.samplePosition >= offset && event.samplePosition < offset + length)
                    segmentMidi.addEvent (event.data, event.numBytes, event.samplePosition - offset);

            if (snapshot != nullptr)
            {
                juce::AudioBuffer<float> view (outputs, referred, offset, length);
                renderer.render (*snapshot, segmentStart, view, &meters, &segmentMidi, p, resetNotes);
            }

            // Fetching the write pointers also drops the bus's clear flag; with it set, addFrom()
            // would skip the clicks.
            juce::AudioBuffer<float> bus (metronomeBus.getArrayOfWritePointers(), 2, offset, length);
            metronome.process (bus, clicking, segmentStart,
                               snapshot != nullptr ? &snapshot->tempoMap : nullptr,
                               snapshot != nullptr && snapshot->timeBaseValid ? &snapshot->meterMap : nullptr,
                               (std::int32_t) (signature >> 16), (std::int32_t) (signature & 0xFFFF));

            if (capturing)
                captureMidi (offset, length, segmentStart);
            offset += length;
        }

        wrappedAtEnd = p && lastWrapped;
        loopWrapCount.fetch_add (wraps);
        // The clicks are shifted by the same latency that audiblePosition subtracts, over the
        // whole block and after the last segment.
        applyDelayLine (metronomeBus, numSamples, latency, metronomeDelay, metronomeDelayWrite);
        for (int c = 0; c < referred; ++c)
            output.addFrom (c, 0, metronomeBus, std::min (c, 1), 0, numSamples);

        // With a live channel set in the snapshot, the live MIDI goes only to the renderer, in
        // segmentMidi.
        if (snapshot == nullptr || snapshot->liveChannel < 0)
            synth.process (output, *source);
        preview.process (output);
        for (int c = referred; c < numOutputs; ++c)
            juce::FloatVectorOperations::copy (outputs[c], outputs[1], numSamples);

        masterPeak = bufferPeak (output, 0, numSamples);
        peakLeft = output.hasBeenCleared() ? 0.0f : output.getMagnitude (0, 0, numSamples);
        peakRight = output.hasBeenCleared() || numOutputs < 2 ? 0.0f : output.getMagnitude (1, 0, numSamples);
    }

    flushAcknowledged.store (req);
    if (p)
    {
        if (recordingActive.load() && recorder.activeWriter.load() != nullptr)
            recorder.write (inputs, numInputs, numSamples, blockStart, deviceInputLatency,
                            renderLatency.load (std::memory_order_relaxed), deviceOutputLatency);
        auto expected = blockStart;
        // A playhead moved during the block is kept: if 5000 was stored while 1000 to 1512 played,
        // the exchange fails, and the next block finds 5000 instead of the expected 1512 and
        // treats it as a seek.
        playheadSample.compare_exchange_strong (expected, std::max<std::int64_t> (pos, 0));
        samplesSinceAnchor = saturatingAdd (samplesSinceAnchor, std::max (numSamples, 0));
        audiblePosition.store (audibleWhilePlaying (looping, loopStart, loopEnd), std::memory_order_relaxed);
        expectedStart = pos;
        wasPlaying = true;
    }
    else
    {
        wasPlaying = false;
        const auto latency = renderLatency.load (std::memory_order_relaxed);
        audiblePosition.store (blockStart > latency ? blockStart - latency : 0, std::memory_order_relaxed);
    }
    if (snapshot != nullptr)
    {
        // The next block needs the end in ticks as well as samples: the ticks keep the musical
        // position when the tempo map changes.
        lastEndSample = p ? pos : blockStart;
        lastEndTicks = snapshot->tempoMap.samplesToTicks (lastEndSample, deviceSampleRate);
        remapValid = true;
    }
    lastLoopStart = loopStart;
    lastLoopEnd = loopEnd;
    lastLoopOn = looping;
}
} // namespace mirelo
