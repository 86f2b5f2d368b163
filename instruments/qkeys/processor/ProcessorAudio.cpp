/*
 * Turns notes, wheel moves and parameter values into stereo audio from six slots, two layers
 * followed by four ensembles. Within a block, switches and settings are read first, then editor
 * and MIDI events are queued with sample offsets, and only then is sound rendered in chunks and
 * passed through the tone, performance, rack and output gain stages. The table of held notes
 * records in a bit mask which slots sound each key, and every release works from that mask. An
 * event that a slot refuses generally ends in a panic that silences everything, because a lost
 * release would leave a note sounding. Preparing and releasing take the lock and suspend audio
 * while they change the shared state.
 */
#include "instruments/qkeys/processor/Processor.h"

#include <cmath>

namespace corvane::qkeys
{
namespace
{
// -20 dB gives 0.1 and 0 dB gives 1. At -100 dB and below the result is exactly zero, so a fader
// at its bottom is truly silent.
float decibelGain (double db)
{
    return db <= -100.0 ? 0.0f : (float) std::pow (10.0, db / 20.0);
}

// Rounds to the nearest whole number before limiting, so a choice stored as 1.9999 reads as 2 and
// not 1, and the result can index an array of the given range.
int rounded (const std::atomic<float>* value, int low, int high)
{
    return juce::jlimit (low, high, (int) std::lround (value->load()));
}

// Exactly 0.5 counts as off.
bool isOn (const std::atomic<float>* value)
{
    return value->load() > 0.5f;
}

// About 0.631, which is -4 dB. It scales each ensemble on top of its pan gains.
const double ensembleMix = std::pow (10.0, -0.2);

/** Stops the offline wait at two minutes. */
constexpr std::uint32_t offlineWaitMs = 120000;
} // namespace

// Lays out 16 stereo pairs in one allocation: pair k has its left channel at 2k blocks and its
// right at 2k + 1. With a block of 512, pair 3 starts at 3072 and 3584.
void Processor::prepareSlotBuffers (Slot& slot, int block)
{
    if (slot.bufferBlock != block)
    {
        slot.renderBuffer.assign ((std::size_t) block * 32, 0.0f);
        slot.bufferBlock = block;
    }
    // The pointers are rebuilt after the assignment above, which may have moved the storage and
    // left the old ones dangling.
    for (std::size_t k = 0; k < 16; ++k)
        slot.pairs[k] = { slot.renderBuffer.data() + (2 * k) * (std::size_t) block,
                          slot.renderBuffer.data() + (2 * k + 1) * (std::size_t) block };
    slot.left.assign ((std::size_t) block, 0.0f);
    slot.right.assign ((std::size_t) block, 0.0f);
}

// Works in two phases. Under the lock, with audio suspended, it resizes and resets everything and
// notes what must be loaded again; after the lock is let go it frees old engines and requests the
// loads. Non-realtime rendering also waits for those loads, so that its first block has its
// sounds.
void Processor::prepareToPlay (double givenRate, int givenBlock)
{
    std::array<bool, 2> request {};
    std::vector<std::unique_ptr<melodic::Engine>> dropped;
    {
        const std::scoped_lock guard (lock);
        suspendAudio();
        // A rate that is NaN, infinite, zero or negative falls back to 48000, since later steps
        // divide by it. A block below one sample becomes one, so the chunk loop in processBlock
        // always advances.
        const auto rate = std::isfinite (givenRate) && givenRate > 0.0 ? givenRate : 48000.0;
        const auto block = givenBlock < 2 ? 1 : givenBlock;
        sampleRate = rate;
        blockSize = block;
        prepared = true;
        // Five milliseconds, or 240 samples at 48000.
        const auto rampLength = (int) std::lround (rate * 0.005);
        for (unsigned layer = 0; layer < 2; ++layer)
        {
            auto& slot = slots[layer];
            slot.rate = rate;
            resetSlot (slot);
            prepareSlotBuffers (slot, block);
            slot.tone.prepare (rate, block);
            slot.layerGain.length = rampLength;
            slot.layerGain.jump (isOn (slot.enabled) ? decibelGain (slot.gain->load()) : 0.0f);
            // Taking the present switch state as the previous one keeps the first block from
            // seeing a switch-off that never happened. The ensemble switches and the latch are
            // treated alike below.
            slot.wasEnabled = isOn (slot.enabled);
            // An engine is tied to the rate and block size it was prepared with. On a mismatch it
            // is moved out and its sound requested again, not adapted in place.
            if (slot.engine != nullptr && (slot.preparedRate != rate || slot.preparedBlock != block))
            {
                dropped.push_back (std::move (slot.engine));
                resetSlot (slot);
                emptyLayer (layer);
            }
            // Also covers a layer whose sound was requested earlier but has no engine yet.
            if (slot.engine == nullptr && requestedSoundId[layer].isNotEmpty())
                request[layer] = true;
        }
        for (unsigned e = 0; e < 4; ++e)
        {
            auto& slot = slots[e + 2];
            slot.rate = rate;
            resetSlot (slot);
            prepareSlotBuffers (slot, block);
            if (slot.engine != nullptr && (slot.preparedRate != rate || slot.preparedBlock != block))
            {
                dropped.push_back (std::move (slot.engine));
                slot.sampleBytes = 0;
                slot.loadedPack = {};
            }
            if (slot.engine == nullptr)
                requestedEnsemblePack[e] = {};
            slot.active = false;
            slot.wasOn = isOn (slot.on);
        }
        mixLeft.assign ((std::size_t) block, 0.0f);
        mixRight.assign ((std::size_t) block, 0.0f);
        performance.prepare (rate, block);
        rack.prepare (rate, block);
        resetStagesAtTheirSettings();
        arpeggiator.prepare (rate);
        for (std::size_t step = 0; step < 16; ++step)
            arpeggiator.setStep (0, (int) step, arpLevels[step].load());
        outputGain.length = rampLength;
        outputGain.jump (decibelGain (outputParameter->load()));
        latchWasOn = isOn (latch);
        deferredCount = 0;
        deferredOverflow = false;
        // An engine that was kept may still have voices or queued events from before, so all slots
        // are silenced before audio resumes.
        panic();
        discardKeyboardQueue();
        // Comes last under the lock: from here on processBlock may use the buffers and stages set
        // up above.
        audioSuspended.store (false);
    }
    // Engines are destroyed only now, outside the lock and with audio running again, so freeing
    // them holds up neither.
    dropped.clear();
    for (unsigned layer = 0; layer < 2; ++layer)
        if (request[layer])
            requestLayer (layer);
    syncEnsembles();
    if (isNonRealtime())
        waitForLoadsOffline();
}

void Processor::resetStagesAtTheirSettings()
{
    // Settled at the present settings, so a prepared instance sounds as a fresh one given them.
    updateStages();
    for (unsigned layer = 0; layer < 2; ++layer)
        slots[layer].tone.reset();
    performance.reset();
    rack.reset();
}

void Processor::settleGains()
{
    // A reopened song starts at its levels; it never glides there.
    for (unsigned layer = 0; layer < 2; ++layer)
    {
        auto& slot = slots[layer];
        // Updated together with the gain, so the next block does not take the restored state for a
        // layer being switched off.
        slot.wasEnabled = isOn (slot.enabled);
        // The bank gain is added in decibels, before conversion: a fader at -6 with a bank gain of
        // 2 gives -4 dB.
        slot.layerGain.jump (
            slot.wasEnabled ? decibelGain ((double) slot.gain->load() + layerBankGainDb[layer]) : 0.0f);
    }
    outputGain.jump (decibelGain (outputParameter->load()));
}

// Polls every two milliseconds and returns without an error when the limit is reached, so a caller
// cannot assume that the loads have finished.
void Processor::waitForLoadsOffline()
{
    const auto start = juce::Time::getMillisecondCounter();
    // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967000 to
    // 704 it still gives 1000.
    while (pendingCount.load() != 0 && juce::Time::getMillisecondCounter() - start < offlineWaitMs)
        juce::Thread::sleep (2);
}

// Silences and resets the slots but keeps their engines and buffers, so playing can go on without
// another load.
void Processor::releaseResources()
{
    const std::scoped_lock guard (lock);
    suspendAudio();
    arpeggiator.reset();
    for (auto& slot : slots)
    {
        resetSlot (slot);
        if (slot.engine != nullptr)
            slot.engine->resetSampler();
    }
    resetStagesAtTheirSettings();
    clearHeldNotes();
    // Moving the read index up to the write index drops on-screen key events that were still
    // waiting.
    queueRead.store (queueWrite.load());
    audioSuspended.store (false);
}

void Processor::reset()
{
    releaseResources();
}

// Clears only the built-in test tone's voices, bends and waiting events. A loaded engine keeps its
// own notes and must be reset separately, as panic does.
void Processor::resetSlot (Slot& slot)
{
    for (auto& voice : slot.voices)
        voice = {};
    slot.eventCount = 0;
    for (auto& bend : slot.bend)
        bend = {};
}

void Processor::clearHeldNotes()
{
    for (auto& channel : heldNotes)
        channel.fill ({});
    sustainPedal.fill (false);
    for (auto& light : keyLights)
        light.store (false, std::memory_order_relaxed);
}

// Stops every slot at once and forgets all held keys, pedals and arpeggiator notes. It takes no
// lock, because the audio path calls it whenever an event cannot be delivered. Callers return
// right after it, since the held-note entry they were working on has been wiped.
void Processor::panic()
{
    for (auto& slot : slots)
    {
        resetSlot (slot);
        if (slot.engine != nullptr)
            slot.engine->resetSampler();
    }
    arpeggiator.reset();
    clearHeldNotes();
}

// A key is lit while the arpeggiator holds it or any channel still sounds it. The light belongs to
// the key as played, not to the pitch after the octave shift.
void Processor::refreshKeyLight (int note)
{
    if (note < 0 || note > 127)
        return;
    bool lit = arpeggiator.isHeld (note);
    for (const auto& channel : heldNotes)
        lit = lit || channel[(std::size_t) note].mask != 0;
    keyLights[(std::size_t) note].store (lit, std::memory_order_relaxed);
}

void Processor::refreshAllKeyLights()
{
    for (int note = 0; note < 128; ++note)
        refreshKeyLight (note);
}

// The event types are 0 for note start, 1 for release, 2 for pitch bend, 3 for all notes off and 4
// for all sound off. With an engine the event goes into its queue; without one it waits in the
// slot's own list, which renderTestTone empties. False means the event was not accepted, and the
// caller must then deal with the lost event.
bool Processor::sendToSlot (int index, const SlotEvent& event)
{
    auto& slot = slots[(std::size_t) index];
    if (auto* engine = slot.engine.get())
    {
        switch (event.type)
        {
            case 0:
                return engine->startNote (event.note, event.channel, event.value, event.offset);
            case 1:
                return engine->releaseNote (event.note, event.channel, 0, event.offset);
            case 2:
                return engine->queuePitchBend (event.channel, event.value, event.offset);
            default:
                return engine->queueAllNotesOff (event.offset, event.type == 4);
        }
    }
    if (slot.eventCount >= slot.events.size())
        return false;
    slot.events[slot.eventCount++] = event;
    return true;
}

// Removes the slot's bit from every held note, so a later key release sends it nothing. Key lights
// are not updated here; processBlock refreshes them once after all its switches are handled.
void Processor::sendSlotAllOff (int index)
{
    if (!sendToSlot (index, { 3, 0, 1, 0, 0 }))
        panic();
    const auto bit = 1u << (unsigned) index;
    for (auto& channel : heldNotes)
        for (auto& held : channel)
            held.mask &= ~bit;
}

// Makes room for one more note, so a slot has at most 16 held at a time, counting those kept by
// pedal or latch. It must run before the new note's mask is written, or that note would be counted
// too.
void Processor::limitHeldNotes (int index, int offset)
{
    const auto bit = 1u << (unsigned) index;
    int count = 0;
    HeldNote* oldest = nullptr;
    int oldestChannel = 0, oldestNote = 0;
    for (int c = 0; c < 16; ++c)
        for (int n = 0; n < 128; ++n)
        {
            auto& held = heldNotes[(std::size_t) c][(std::size_t) n];
            if ((held.mask & bit) == 0)
                continue;
            ++count;
            // The order number grows with each note started, so the smallest one marks the oldest
            // note.
            if (oldest == nullptr || held.order < oldest->order)
            {
                oldest = &held;
                oldestChannel = c + 1;
                oldestNote = n;
            }
        }
    if (count < 16 || oldest == nullptr)
        return;
    if (!sendToSlot (index, { 1, oldest->sounding, oldestChannel, 0, offset }))
    {
        panic();
        return;
    }
    // Only this slot gives the note up. With mask 5 and slot 0 the mask becomes 4, and slot 2
    // sounds on until the key is released.
    oldest->mask &= ~bit;
    refreshKeyLight (oldestNote);
}

// Starts a key in every slot that should play it and stores the result as a mask. If any slot
// refuses an event, the whole instrument is silenced and nothing is recorded.
void Processor::startNote (int channel, int note, int velocity, int offset)
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return;
    const auto mapped = mapVelocity (velocity, velocityCurve);
    auto& held = heldNotes[(std::size_t) channel - 1][(std::size_t) note];
    // A key that still sounds, for instance under the pedal, is released first. The release uses
    // the stored pitch, because the octave setting may have changed since that note began.
    if (held.mask != 0)
        for (int s = 0; s < slotCount; ++s)
            if ((held.mask & (1u << (unsigned) s)) != 0 &&
                !sendToSlot (s, { 1, held.sounding, channel, 0, offset }))
            {
                panic();
                return;
            }
    held = {};
    held.order = ++noteOrderCounter;
    // The pitch is fixed here for the life of the note. Key 60 with octave 1 sounds 72, and key
    // 120 with octave 1 would be 132 and is held to 127.
    held.sounding = juce::jlimit (0, 127, note + 12 * (int) std::lround (octave->load()));
    held.down = true;
    const auto mode = rounded (keyboardMode, 0, 2);
    const auto single = rounded (singleLayer, 0, 1);
    std::uint32_t mask = 0;
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& slot = slots[(std::size_t) layer];
        // In mode 0 only the selected layer plays and the key ranges below are ignored.
        bool plays = isOn (slot.enabled) && (mode != 0 || single == layer);
        if (plays && mode != 0)
        {
            // Key ranges are compared with the key as played, before the octave shift.
            plays = (int) std::lround (slot.keyLow->load()) <= note &&
                    note <= (int) std::lround (slot.keyHigh->load());
            // In mode 1 the lower edge of layer 1 is also the split point. If that edge is 60 and
            // both ranges allow it, key 59 plays layer 0 and key 60 plays layer 1.
            if (mode == 1 && layer == 0)
                plays = plays && note < (int) std::lround (slots[1].keyLow->load());
        }
        if (!plays)
            continue;
        limitHeldNotes (layer, offset);
        if (!sendToSlot (layer, { 0, held.sounding, channel, mapped, offset }))
        {
            panic();
            return;
        }
        slot.tone.noteStarted();
        mask |= 1u << (unsigned) layer;
    }
    for (int e = 0; e < 4; ++e)
    {
        auto& slot = slots[(std::size_t) e + 2];
        // Ensembles ignore keyboard mode and key ranges. One without an engine is skipped: unlike
        // a layer, it has no test tone in its place.
        if (!isOn (slot.on) || slot.engine == nullptr)
            continue;
        limitHeldNotes (e + 2, offset);
        if (!sendToSlot (e + 2, { 0, held.sounding, channel, mapped, offset }))
        {
            panic();
            return;
        }
        // Marks the ensemble for rendering; processBlock clears the flag once its engine has run
        // out of voices and events.
        slot.active = true;
        mask |= 1u << (unsigned) (e + 2);
    }
    // Both layers and the first ensemble give 1 + 2 + 4 = 7. Zero means that no slot took the key,
    // and its light stays off.
    held.mask = mask;
    keyLights[(std::size_t) note].store (mask != 0, std::memory_order_relaxed);
}

// Marks the key as up even when the latch or pedal keeps it sounding, so that letting either go
// can later find the note and end it. With force set, as for arpeggiator notes, latch and pedal
// are ignored.
void Processor::stopNote (int channel, int note, int offset, bool force)
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return;
    auto& held = heldNotes[(std::size_t) channel - 1][(std::size_t) note];
    held.down = false;
    if (!force && (isOn (latch) || sustainPedal[(std::size_t) channel - 1]))
        return;
    for (int s = 0; s < slotCount; ++s)
        if ((held.mask & (1u << (unsigned) s)) != 0 &&
            !sendToSlot (s, { 1, held.sounding, channel, 0, offset }))
        {
            panic();
            return;
        }
    held.mask = 0;
    refreshKeyLight (note);
}

void Processor::releaseKey (int channel, int note, int offset)
{
    // Every release reaches both the arpeggiator and the layers, whichever was on when the key went
    // down: a key held across a switch of the arpeggiator still ends.
    if (note >= 0 && note < 128)
    {
        arpeggiator.release (note);
        refreshKeyLight (note);
    }
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return;
    // With nothing sounding there is no release to send, but the key must still be marked as up.
    if (heldNotes[(std::size_t) channel - 1][(std::size_t) note].mask != 0)
        stopNote (channel, note, offset, false);
    else
        heldNotes[(std::size_t) channel - 1][(std::size_t) note].down = false;
}

// Acts on all slots, channels and the arpeggiator, whichever channel the message came on. Sound
// off cuts notes at once, while notes off lets them go through their release.
void Processor::allNotesOffEverywhere (bool soundOff, int offset)
{
    for (int s = 0; s < slotCount; ++s)
    {
        // An ensemble without an engine is never rendered, so nothing would empty its event list.
        // The layers always render and need no such check.
        if (s >= 2 && slots[(std::size_t) s].engine == nullptr)
            continue;
        if (!sendToSlot (s, { soundOff ? 4 : 3, 0, 1, 0, offset }))
        {
            panic();
            return;
        }
    }
    arpeggiator.reset();
    clearHeldNotes();
}

void Processor::sendPitchBend (int value, int offset)
{
    for (int layer = 0; layer < 2; ++layer)
        if (!sendToSlot (layer, { 2, 0, 1, value, offset }))
        {
            droppedEvents.fetch_add (1);
            panic();
            return;
        }
    for (int e = 0; e < 4; ++e)
    {
        auto& slot = slots[(std::size_t) e + 2];
        // Each ensemble adds its own detune to the wheel value, limited to the 14-bit range: 8192
        // with a detune of 100 becomes 8292, and 16383 stays at 16383.
        if (slot.engine != nullptr)
            slot.engine->queuePitchBend (1, juce::jlimit (0, 16383, value + slot.detune), offset);
    }
}

// Runs the arpeggiator over one stretch of the block and plays its events through startNote and
// stopNote on channel 1. Event offsets count from the start of the stretch, so the start is added
// to place them in the block.
void Processor::runArpeggiator (int start, int length, int blockLength)
{
    if (length <= 0)
    {
        arpHeldShown.store (arpeggiator.heldCount(), std::memory_order_relaxed);
        return;
    }
    Arpeggiator::Settings settings;
    settings.on = isOn (arpParameters[0]);
    const int stepsPerBeat[] { 1, 2, 4, 8 };
    settings.stepsPerBeat = stepsPerBeat[rounded (arpParameters[1], 0, 3)];
    settings.swingPercent = arpParameters[2]->load();
    settings.direction = rounded (arpParameters[3], 0, 4);
    settings.octaves = (int) std::lround (arpParameters[4]->load());
    settings.gate = arpParameters[5]->load() * 0.01;
    settings.tempoBpm = arpParameters[6]->load();
    settings.followHost = isOn (arpParameters[7]);

    Arpeggiator::HostPosition host;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
        {
            host.playing = position->getIsPlaying();
            host.tempoBpm = position->getBpm().orFallback (120.0);
            if (const auto ppq = position->getPpqPosition())
            {
                host.valid = true;
                host.quarterNotes = *ppq;
                // The host reports its position for the start of the block, so a later stretch is
                // moved forward by its own start. At 120 BPM and 48000 Hz a beat lasts 24000
                // samples, and a start of 240 adds 0.01 quarter notes.
                if (start > 0 && host.playing && std::isfinite (host.tempoBpm) && host.tempoBpm > 0.0)
                    host.quarterNotes += start / (sampleRate * 60.0 / host.tempoBpm);
            }
        }

    if (!settings.on && arpWasOn)
        refreshAllKeyLights();
    arpWasOn = settings.on;
    const auto count = arpeggiator.process (length, settings, host, arpEvents.data(), (int) arpEvents.size());
    for (int i = 0; i < count; ++i)
    {
        const auto& event = arpEvents[(std::size_t) i];
        // An offset equal to the block length is allowed, so an event can fall on the first sample
        // of the next block. The test tone keeps such an event in its list until then.
        const auto offset = juce::jlimit (0, blockLength, start + event.offset);
        // Forced, or the latch or pedal would hold every step and the notes would pile up.
        if (event.off)
            stopNote (1, event.note, offset, true);
        else
            startNote (1, event.note, event.velocity, offset);
    }
    arpHeldShown.store (arpeggiator.heldCount(), std::memory_order_relaxed);
}

// Keeps only messages that end notes. Notes started while audio is suspended are dropped, but a
// missed release would leave an earlier note hanging.
void Processor::deferSuspendedEvents (const juce::MidiBuffer& midi)
{
    const auto add = [this] (int kind, int channel, int note)
    {
        if (deferredCount >= deferred.size())
        {
            deferredOverflow = true;
            return;
        }
        deferred[deferredCount++] = { kind, channel, note };
    };
    for (const auto metadata : midi)
    {
        // Note and controller messages fit in three bytes, so longer ones, such as system
        // exclusive, are passed over before a message object is built.
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        if (message.isNoteOff())
            add (0, message.getChannel(), message.getNoteNumber());
        else if (message.isSustainPedalOff())
            add (1, message.getChannel(), 0);
        else if (message.isAllNotesOff())
            add (2, message.getChannel(), 0);
        else if (message.isAllSoundOff())
            add (3, message.getChannel(), 0);
    }
}

// Replays the stored endings in order at the start of the first block after a suspension. If the
// list overflowed, some endings are unknown, so everything is silenced instead.
void Processor::applyDeferredEvents()
{
    if (deferredOverflow)
    {
        panic();
        deferredCount = 0;
        deferredOverflow = false;
        return;
    }
    for (std::size_t i = 0; i < deferredCount; ++i)
    {
        const auto& event = deferred[i];
        switch (event.kind)
        {
            case 0:
                releaseKey (event.channel, event.note, 0);
                break;
            case 1:
                if (event.channel >= 1 && event.channel <= 16)
                {
                    // The pedal must be up before the loop, since stopNote keeps a note while its
                    // channel's pedal is down. Keys still held down are left sounding.
                    sustainPedal[(std::size_t) event.channel - 1] = false;
                    for (int n = 0; n < 128; ++n)
                        if (!heldNotes[(std::size_t) event.channel - 1][(std::size_t) n].down)
                            stopNote (event.channel, n, 0, false);
                }
                break;
            default:
                allNotesOffEverywhere (event.kind == 3, 0);
                break;
        }
    }
    deferredCount = 0;
}

// Renders a slot into its pairs and sums them into its left and right buffers. A slot without an
// engine has a single source, the test tone in pair 0.
void Processor::renderSlot (Slot& slot, int samples)
{
    // Only the buses a source plays into are rendered and summed: the rest are never read, and
    // clearing them cost more than the mix at short blocks.
    const auto sources = slot.engine != nullptr ? std::min<std::size_t> (slot.engine->sourceCount(), 16) : 1;
    if (slot.engine != nullptr)
        slot.engine->render (slot.pairs.data(), sources, samples);
    else
        renderTestTone (slot, samples);
    // The mixer reads these buffers whatever the source count, so they must hold silence and not
    // the previous chunk.
    if (sources == 0)
    {
        std::fill_n (slot.left.data(), samples, 0.0f);
        std::fill_n (slot.right.data(), samples, 0.0f);
        return;
    }
    std::copy_n (slot.pairs[0].left, samples, slot.left.data());
    std::copy_n (slot.pairs[0].right, samples, slot.right.data());
    for (std::size_t k = 1; k < sources; ++k)
        for (int i = 0; i < samples; ++i)
        {
            slot.left[(std::size_t) i] += slot.pairs[k].left[i];
            slot.right[(std::size_t) i] += slot.pairs[k].right[i];
        }
}

// Plays plain sine voices for a layer that has no engine. Each event takes effect on its exact
// sample, before that sample is computed, and events beyond this chunk are kept for the next.
void Processor::renderTestTone (Slot& slot, int samples)
{
    std::fill_n (slot.pairs[0].left, samples, 0.0f);
    std::fill_n (slot.pairs[0].right, samples, 0.0f);
    const auto r = slot.rate;
    // Envelope change per sample: a full attack takes 5 ms and a full release 50 ms, or steps of
    // 1/240 and 1/2400 at 48000 Hz.
    const auto attackStep = 1.0 / (0.005 * r), releaseStep = 1.0 / (0.05 * r);
    std::size_t nextEvent = 0;
    for (int j = 0; j < samples; ++j)
    {
        // The list is not sorted by offset, so it is scanned for every sample. Events sharing an
        // offset take effect in the order they were queued.
        for (std::size_t e = nextEvent; e < slot.eventCount; ++e)
        {
            const auto& event = slot.events[e];
            if (event.offset != j)
                continue;
            // Types 4 and 3 concern all voices, so they are handled before the channel check.
            if (event.type == 4)
            {
                for (auto& voice : slot.voices)
                    voice.active = false;
                for (auto& bend : slot.bend)
                    bend = {};
                continue;
            }
            if (event.type == 3)
            {
                for (auto& voice : slot.voices)
                    voice.releasing = voice.releasing || voice.active;
                continue;
            }
            if (event.channel < 1 || event.channel > 16)
                continue;
            if (event.type == 2)
            {
                auto& bend = slot.bend[(std::size_t) event.channel - 1];
                // The wheel has 8192 steps below its centre but only 8191 above. Separate divisors
                // make 0 give exactly -2 semitones, 8192 give 0 and 16383 give +2.
                bend.target = event.value > 8191 ? (event.value - 8192) * 2.0 / 8191.0
                                                 : (event.value - 8192) * 2.0 / 8192.0;
                bend.ramp = std::max (1, (int) (0.005 * r));
            }
            else if (event.type == 1)
            {
                for (auto& voice : slot.voices)
                    if (voice.active && voice.note == event.note && voice.channel == event.channel)
                        voice.releasing = true;
            }
            else
            {
                TestVoice* chosen = nullptr;
                for (auto& voice : slot.voices)
                    if (!voice.active)
                    {
                        chosen = &voice;
                        break;
                    }
                // With every voice busy, the one with the lowest serial, the oldest, is taken over
                // and restarted from a cleared state.
                if (chosen == nullptr)
                {
                    chosen = &slot.voices[0];
                    for (auto& voice : slot.voices)
                        if (voice.serial < chosen->serial)
                            chosen = &voice;
                }
                *chosen = {};
                chosen->active = true;
                chosen->note = event.note;
                chosen->channel = event.channel;
                chosen->velocity = event.value / 127.0;
                chosen->serial = ++slot.voiceSerial;
            }
        }
        for (auto& bend : slot.bend)
            if (bend.ramp > 0)
            {
                // Dividing what is left by the steps that remain gives a straight line, and the
                // last step, a division by one, lands on the target.
                bend.current += (bend.target - bend.current) / bend.ramp;
                --bend.ramp;
            }
        double out = 0.0;
        for (auto& voice : slot.voices)
        {
            if (!voice.active)
                continue;
            if (voice.releasing)
            {
                // The slope is fixed, so a note released halfway through its attack fades in half
                // the time.
                voice.envelope -= releaseStep;
                if (voice.envelope <= 0.0)
                {
                    voice.active = false;
                    continue;
                }
            }
            else
            {
                voice.envelope = std::min (1.0, voice.envelope + attackStep);
            }
            const auto bend = slot.bend[(std::size_t) voice.channel - 1].current;
            // The power is costly, so it is worked out only when the note or bend has changed.
            // Note 69 without bend gives 440 Hz.
            if (voice.incrementNote != voice.note || voice.incrementBend != bend)
            {
                voice.increment = juce::MathConstants<double>::twoPi * 440.0 *
                                  std::pow (2.0, (voice.note - 69 + bend) / 12.0) / r;
                voice.incrementNote = voice.note;
                voice.incrementBend = bend;
            }
            // At full velocity and envelope a voice peaks at 0.00625, so 16 such voices together
            // stay within 0.1.
            out += std::sin (voice.phase) * voice.velocity * voice.envelope * 0.00625;
            voice.phase += voice.increment;
            if (voice.phase >= juce::MathConstants<double>::twoPi)
                voice.phase -= juce::MathConstants<double>::twoPi;
        }
        slot.pairs[0].left[j] = (float) out;
        slot.pairs[0].right[j] = (float) out;
    }
    // Moves later events to the front and counts them from the next chunk: after 512 samples, an
    // event at 700 becomes one at 188. The write position never passes the read position, so the
    // list can be packed in place.
    std::size_t kept = 0;
    for (std::size_t e = 0; e < slot.eventCount; ++e)
        if (slot.events[e].offset >= samples)
        {
            auto event = slot.events[e];
            event.offset -= samples;
            slot.events[kept++] = event;
        }
    slot.eventCount = kept;
}

// Reads the parameters afresh and hands them to all stages. It also sets the velocity curve that
// startNote uses, so processBlock calls it before it starts any notes.
void Processor::updateStages()
{
    // Tone controls, performance targets and envelope overrides.
    const auto wheel = modWheel.load() / 127.0;
    std::array<double, 6> macros {};
    for (std::size_t i = 0; i < 6; ++i)
        macros[i] = performanceParameters[i + 2]->load() / 100.0;
    const auto targets =
        performanceTargets ((int) juce::jlimit (0L, 3L, std::lround (performanceParameters[0]->load())),
                            performanceParameters[1]->load() / 100.0, macros);
    velocityCurve = targets.dynamics;
    bloomAmount = targets.bloom;
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& slot = slots[(std::size_t) layer];
        slot.tone.setParameters (slot.knobs[0]->load() * 0.01, slot.knobs[1]->load() * 0.01,
                                 slot.knobs[2]->load() * 0.01, slot.knobs[3]->load() * 0.01, wheel);
        if (slot.engine != nullptr)
        {
            // Only layer 1 takes its attack from a knob: a setting of 50 gives 0.4. Zero, and
            // layer 0 at all times, passes -1 instead of an attack value.
            const auto attack = layer == 1 ? slot.knobs[2]->load() * 0.01 * 0.8 : 0.0;
            // Bloom lengthens the second value from 0.25 upwards: an amount of 0.4 gives 1.25. At
            // 0.001 or less, -1 is passed instead.
            slot.engine->setEnvelopeOverride (attack > 0.0 ? attack : -1.0,
                                              bloomAmount > 0.001 ? bloomAmount * 2.5 + 0.25 : -1.0);
        }
    }
    performance.setParameters (targets.width, targets.drive, targets.air, targets.punch);

    // The rack.
    {
        // The rack's parameters come after the eight entries used above, so fx (4) reads entry 12.
        const auto fx = [this] (std::size_t i) { return (double) performanceParameters[8 + i]->load(); };
        EffectRack::Settings settings;
        settings.spaceOn = fx (0) > 0.5;
        settings.spacePreDelayMs = fx (1);
        settings.spaceSize = fx (2) / 100.0;
        settings.spaceDamping = fx (3) / 100.0;
        settings.spaceMix = fx (4) / 100.0;
        settings.delayOn = fx (5) > 0.5;
        settings.delayTimeMs = fx (6);
        settings.delayFeedback = fx (7) / 100.0;
        settings.delayMix = fx (8) / 100.0;
        settings.motionOn = fx (9) > 0.5;
        settings.motionRateHz = fx (10);
        settings.motionDepth = fx (11) / 100.0;
        settings.motionSpread = fx (12) / 100.0;
        settings.motionMix = fx (13) / 100.0;
        settings.compOn = fx (14) > 0.5;
        settings.compAmount = fx (15) / 100.0;
        settings.compAttackMs = fx (16);
        settings.compReleaseMs = fx (17);
        settings.compMix = fx (18) / 100.0;
        settings.bloom = bloomAmount;
        rack.setParameters (settings);
    }
}

// Needs both gains to be steady, as it applies one value to the whole chunk. It overwrites the
// mix, so it must come before the ensembles are added.
void Processor::mixLayers (float gainA, float gainB, int n)
{
    const float* const aLeft = slots[0].left.data();
    const float* const aRight = slots[0].right.data();
    const float* const bLeft = slots[1].left.data();
    const float* const bRight = slots[1].right.data();
    float* const left = mixLeft.data();
    float* const right = mixRight.data();
    for (int i = 0; i < n; ++i)
    {
        left[i] = gainA * aLeft[i] + gainB * bLeft[i];
        right[i] = gainA * aRight[i] + gainB * bRight[i];
    }
}

void Processor::writeStereo (float gain, float* outLeft, float* outRight, int n) const
{
    const float* const left = mixLeft.data();
    const float* const right = mixRight.data();
    for (int i = 0; i < n; ++i)
    {
        outLeft[i] = left[i] * gain;
        outRight[i] = right[i] * gain;
    }
}

// The order of steps matters: endings missed during a suspension, then switches and settings, then
// on-screen keys, MIDI and the arpeggiator, and last the rendering, which consumes the events
// queued by all of them.
void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Waits before counting itself in flight, so it does not hold up anything that needs the count
    // to reach zero.
    if (isNonRealtime() && pendingCount.load() != 0)
        waitForLoadsOffline();

    // Raised before the suspension flag is read. A thread that sets the flag and then sees a count
    // of zero therefore knows that no block is still past the check.
    blocksInFlight.fetch_add (1);
    // Lowers the count on every way out, including the early returns below.
    struct Leave
    {
        std::atomic<int>& count;
        ~Leave() { count.fetch_sub (1); }
    } leave { blocksInFlight };

    const auto total = buffer.getNumSamples();
    // Input is not used. Clearing comes before the early returns, so they hand the host silence.
    if (!buffer.hasBeenCleared())
        buffer.clear();
    if (audioSuspended.load())
    {
        // The notes let go meanwhile end as soon as audio resumes.
        deferSuspendedEvents (midi);
        return;
    }
    // The mix buffers are empty until prepareToPlay has run.
    if (total <= 0 || mixLeft.empty() || buffer.getNumChannels() == 0)
        return;
    const juce::ScopedNoDenormals noDenormals;

    applyDeferredEvents();

    // 4. Latch let go: released keys stop, pedal-held ones stay.
    const auto latchOn = isOn (latch);
    if (latchWasOn && !latchOn)
        for (int c = 1; c <= 16; ++c)
            for (int n = 0; n < 128; ++n)
            {
                const auto& held = heldNotes[(std::size_t) c - 1][(std::size_t) n];
                if (held.mask != 0 && !held.down)
                    stopNote (c, n, 0, false);
            }
    latchWasOn = latchOn;

    // 5. and 6. Layers and ensembles switched off.
    for (int layer = 0; layer < 2; ++layer)
    {
        auto& slot = slots[(std::size_t) layer];
        const auto enabled = isOn (slot.enabled);
        if (slot.wasEnabled && !enabled)
            sendSlotAllOff (layer);
        slot.wasEnabled = enabled;
        const auto db = (double) slot.gain->load() + layerBankGainDb[(std::size_t) layer];
        // Only a target is set, so a switched layer or moved fader glides there over the ramp and
        // does not click.
        slot.layerGain.setTarget (enabled ? decibelGain (db) : 0.0f);
    }
    for (int e = 0; e < 4; ++e)
    {
        auto& slot = slots[(std::size_t) e + 2];
        const auto on = isOn (slot.on);
        if (slot.wasOn && !on)
            sendSlotAllOff (e + 2);
        slot.wasOn = on;
    }
    refreshAllKeyLights();
    outputGain.setTarget (decibelGain (outputParameter->load()));

    updateStages();

    // 11. The editor's pitch wheel.
    const auto uiBend = uiPitchWheel.load();
    // Only a move of the editor's wheel is sent. A bend that arrived by MIDI thus stays in force
    // and is not overwritten in every block.
    if (uiBend != lastPitchSent)
    {
        lastPitchSent = uiBend;
        sendPitchBend (uiBend, 0);
    }

    // 12. The on-screen keyboard.
    const auto arpOn = isOn (arpParameters[0]);
    // A requested reset discards the waiting entries along with all sounding notes, so none of
    // them can start again afterwards.
    if (queueReset.exchange (false))
    {
        queueRead.store (queueWrite.load (std::memory_order_acquire), std::memory_order_release);
        panic();
    }
    else
    {
        const auto end = queueWrite.load (std::memory_order_acquire);
        for (auto r = queueRead.load (std::memory_order_relaxed); r < end; ++r)
        {
            // The indices count on without wrapping, and the remainder gives the place in the
            // ring.
            const auto entry = keyboardQueue[(std::size_t) (r % keyboardQueueSize)];
            if (entry.release)
                releaseKey (1, entry.note, 0);
            else if (arpOn)
            {
                if (entry.note >= 0 && entry.note < 128)
                {
                    arpeggiator.hold (entry.note, entry.velocity);
                    refreshKeyLight (entry.note);
                }
            }
            else
                startNote (1, entry.note, entry.velocity, 0);
        }
        // Published only after the entries have been read, so their places are not given back for
        // reuse too early.
        queueRead.store (end, std::memory_order_release);
    }

    // 13. MIDI.
    int arpDone = 0;
    for (const auto metadata : midi)
    {
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        const auto offset = juce::jlimit (0, total - 1, metadata.samplePosition);
        const auto isNote = message.isNoteOnOrOff();
        // The arpeggiator first plays up to this note with the keys held until then. In a block of
        // 512 with a note at 100, it runs 0 to 100, takes the note, then runs the remaining 412. A
        // second note at 100 causes no further run.
        if (isNote && arpOn && offset > arpDone)
        {
            runArpeggiator (arpDone, offset - arpDone, total);
            arpDone = offset;
        }
        if (message.isNoteOn())
        {
            if (arpOn)
            {
                arpeggiator.hold (message.getNoteNumber(), message.getVelocity());
                refreshKeyLight (message.getNoteNumber());
            }
            else
                startNote (message.getChannel(), message.getNoteNumber(), message.getVelocity(), offset);
        }
        else if (message.isNoteOff())
        {
            releaseKey (message.getChannel(), message.getNoteNumber(), offset);
        }
        else if (message.isPitchWheel())
        {
            sendPitchBend (message.getPitchWheelValue(), offset);
        }
        else if (message.isControllerOfType (1))
        {
            // The settings for this block have already been handed out, so the new value reaches
            // the tone stage in the next block.
            modWheel.store (message.getControllerValue());
        }
        else if (message.isControllerOfType (64))
        {
            const auto c = message.getChannel();
            // Set before the loop, because stopNote reads it to decide whether a note may end.
            sustainPedal[(std::size_t) c - 1] = message.getControllerValue() > 63;
            if (message.getControllerValue() < 64)
                for (int n = 0; n < 128; ++n)
                    if (!heldNotes[(std::size_t) c - 1][(std::size_t) n].down)
                        stopNote (c, n, offset, false);
        }
        else if (message.isAllNotesOff() || message.isAllSoundOff())
        {
            allNotesOffEverywhere (message.isAllSoundOff(), offset);
        }
    }
    // 14. The rest of the block.
    runArpeggiator (arpDone, total - arpDone, total);

    // 15. Render in chunks of the prepared size.
    auto* outLeft = buffer.getWritePointer (0);
    auto* outRight = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    // The host may send more samples than were prepared for, while the buffers hold only
    // blockSize. A block of 1200 with a prepared size of 512 runs as 512, 512 and 176.
    for (int done = 0; done < total; done += blockSize)
    {
        const auto n = std::min (blockSize, total - done);
        for (int layer = 0; layer < 2; ++layer)
            renderSlot (slots[(std::size_t) layer], n);
        // Remembers what was rendered in this chunk. An ensemble may go inactive just below, yet
        // its last chunk still has to be mixed.
        std::array<bool, 4> rendered {};
        for (int e = 0; e < 4; ++e)
        {
            auto& slot = slots[(std::size_t) e + 2];
            if (!slot.active || slot.engine == nullptr)
                continue;
            renderSlot (slot, n);
            rendered[(std::size_t) e] = true;
            // Queued events count as activity, or a note waiting for a later chunk would never
            // start.
            if (slot.engine->activeVoiceCount() == 0 && slot.engine->queuedCount() == 0)
                slot.active = false;
        }
        // Only the layers pass through a tone stage; ensembles are added to the mix after it and
        // after the layer gains.
        for (int layer = 0; layer < 2; ++layer)
            slots[(std::size_t) layer].tone.process (slots[(std::size_t) layer].left.data(),
                                                     slots[(std::size_t) layer].right.data(), n);
        auto& a = slots[0];
        auto& b = slots[1];
        // Steady gains, the usual case, leave loops the compiler takes several samples a step.
        if (a.layerGain.steady() && b.layerGain.steady())
            mixLayers (a.layerGain.current, b.layerGain.current, n);
        else
            for (int i = 0; i < n; ++i)
            {
                const auto gA = a.layerGain.next();
                const auto gB = b.layerGain.next();
                mixLeft[(std::size_t) i] = gA * a.left[(std::size_t) i] + gB * b.left[(std::size_t) i];
                mixRight[(std::size_t) i] = gA * a.right[(std::size_t) i] + gB * b.right[(std::size_t) i];
            }
        for (int e = 0; e < 4; ++e)
        {
            if (!rendered[(std::size_t) e])
                continue;
            const auto& slot = slots[(std::size_t) e + 2];
            const auto gl = (float) ensembleMix * slot.panLeft, gr = (float) ensembleMix * slot.panRight;
            for (int i = 0; i < n; ++i)
            {
                mixLeft[(std::size_t) i] += gl * slot.left[(std::size_t) i];
                mixRight[(std::size_t) i] += gr * slot.right[(std::size_t) i];
            }
        }
        performance.process (mixLeft.data(), mixRight.data(), n);
        rack.process (mixLeft.data(), mixRight.data(), n);
        // The slower loop serves two cases, a moving gain and a mono output. Mono takes the mean
        // of both sides, so equal channels keep their level.
        if (outputGain.steady() && outRight != nullptr)
            writeStereo (outputGain.current, outLeft + done, outRight + done, n);
        else
            for (int i = 0; i < n; ++i)
            {
                const auto g = outputGain.next();
                if (outRight == nullptr)
                    outLeft[done + i] = (mixLeft[(std::size_t) i] + mixRight[(std::size_t) i]) * 0.5f * g;
                else
                {
                    outLeft[done + i] = mixLeft[(std::size_t) i] * g;
                    outRight[done + i] = mixRight[(std::size_t) i] * g;
                }
            }
    }
    buffer.setNotClear();
}
} // namespace corvane::qkeys
