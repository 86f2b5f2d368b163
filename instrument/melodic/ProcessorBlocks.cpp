/*
 * Renders one audio block: on-screen, MIDI and generated notes become engine events first, then
 * the sound is made in chunks. processBlock raises the render count around renderBlock, which
 * empties the on-screen queue, then the MIDI buffer, then the generated notes, so the engine has
 * the block's events before the first chunk. Each chunk is mixed to the main bus and copied to the
 * source buses; output gain and meters follow once. pushNoteEvent fills a ring that drainUiNotes
 * or takeUiNote reads. noteOnOffsets lasts one block, while heldNotes and sustainDown carry over.
 */
#include "instrument/melodic/Processor.h"

#include <algorithm>
#include <cmath>

namespace corvane::melodic
{
namespace
{
constexpr float silentDb = -100.0f;

// A twentieth of the decibels is the power of ten: 6 dB gives 10^0.3, about 1.995. At -100 dB or
// below the result is exactly zero, not just very quiet.
float gainOf (float db)
{
    return db > silentDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
}
} // namespace

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The wait comes before the count goes up: installPack waits for the count to reach zero, so a
    // block waiting inside it would hold up the very pack it waits for.
    waitForPackWhenOffline (buffer, midi);
    const RenderCount counted (blocksInRender);
    renderBlock (buffer, midi);
}

void Processor::check (bool accepted)
{
    // A refused event (queue full, no sampler) would leave notes hanging: stop everything instead.
    if (!accepted)
        engine.allNotesOff();
}

void Processor::startBlockNote (int note, int channel, int velocity, int offset, int samples)
{
    int startOffset = offset;
    noteStarted (note, velocity, startOffset, samples);
    // noteStarted can only delay a note. A start moved before the event's own offset is ignored,
    // and one past the block is cut to its end: in a 512-sample block, 10 moved to 600 starts at
    // 512.
    if (startOffset >= offset)
        offset = std::min (startOffset, samples);
    noteOnOffsets[(std::size_t) (note & 127)] = offset;
    if (channel >= 1 && channel <= 16)
    {
        // A restruck key is down again, so raising the pedal later must not release it.
        heldNotes[(std::size_t) channel - 1][(std::size_t) (note & 127)] = false;
        engine.setSustained (note, channel, false);
    }
    check (engine.startNote (note, channel, velocity, offset));
}

void Processor::releaseBlockNote (int note, int channel, int velocity, int offset)
{
    // Holds -1 when the note has not started in this block, which leaves the offset alone. A start
    // moved to 40 pulls a release at 10 up to 40, as the engine would otherwise get the release
    // first.
    const int noteOn = noteOnOffsets[(std::size_t) (note & 127)];
    check (engine.releaseNote (note, channel, velocity, std::max (offset, noteOn)));
}

void Processor::handleMidi (const juce::MidiMessage& message, int offset, int samples)
{
    const int channel = message.getChannel();
    const bool onChannel = channel >= 1 && channel <= 16;
    if (message.isNoteOn())
    {
        startBlockNote (message.getNoteNumber(), channel, message.getVelocity(), offset, samples);
    }
    else if (message.isNoteOff())
    {
        const int note = message.getNoteNumber();
        if (onChannel && sustainDown[(std::size_t) channel - 1])
        {
            heldNotes[(std::size_t) channel - 1][(std::size_t) note] = true;
            engine.setSustained (note, channel, true);
            return;
        }
        releaseBlockNote (note, channel, message.getVelocity(), offset);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        for (auto& row : heldNotes)
            row.fill (false);
        check (engine.queueAllNotesOff (offset, message.isAllSoundOff()));
    }
    else if (message.isController() && message.getControllerNumber() == 64 && handlesSustainPedal())
    {
        if (!onChannel)
            return;
        const bool down = message.getControllerValue() >= 64;
        auto& pedal = sustainDown[(std::size_t) channel - 1];
        const bool wasDown = pedal;
        pedal = down;
        // Only the move from down to up releases notes: a pedal sending 70, 90, 40 acts once, at
        // 40.
        if (down || !wasDown)
            return;
        auto& held = heldNotes[(std::size_t) channel - 1];
        for (int note = 0; note < 128; ++note)
        {
            if (!held[(std::size_t) note])
                continue;
            held[(std::size_t) note] = false;
            engine.setSustained (note, channel, false);
            releaseBlockNote (note, channel, 0, offset);
        }
    }
    else
    {
        check (handleMidiEvent (message, offset));
    }
}

void Processor::drainUiNotes (int samples)
{
    if (uiOverflow.exchange (false))
    {
        // Moving the read index to the write index drops the waiting notes, since a lost note-off
        // among them could leave a note sounding. A push refused meanwhile is covered by the same
        // stop, hence the second clearing of the flag.
        uiRead.store (uiWrite.load());
        uiOverflow.store (false);
        engine.allNotesOff();
    }
    const auto current = generationCounter.load();
    std::uint8_t read = uiRead.load();
    const std::uint8_t write = uiWrite.load (std::memory_order_acquire);
    for (; read != write; ++read)
    {
        const auto entry = uiNotes[read];
        if (entry.generation != current)
            continue;
        const int note = entry.note;
        if (entry.noteOff)
        {
            if (sustainDown[0])
            {
                heldNotes[0][(std::size_t) note] = true;
                engine.setSustained (note, 1, true);
            }
            else
            {
                // On-screen notes play on channel 1 and carry no time, so a release lands on
                // sample 0, or on the note's start when both came in the same block.
                check (engine.releaseNote (note, 1, 0, std::max (0, noteOnOffsets[(std::size_t) note])));
            }
            continue;
        }
        int velocity = entry.velocity;
        int offset = 0;
        noteStarted (note, velocity, offset, samples);
        offset = std::clamp (offset, 0, samples);
        noteOnOffsets[(std::size_t) note] = offset;
        heldNotes[0][(std::size_t) note] = false;
        engine.setSustained (note, 1, false);
        check (engine.startNote (note, 1, velocity, offset));
    }
    uiRead.store (read, std::memory_order_release);
}

// Returns false and leaves note untouched when the queue is empty. It moves uiRead as drainUiNotes
// does, so the two must not run at the same time; stale entries are not filtered here.
bool Processor::takeUiNote (UiNote& note)
{
    const std::uint8_t read = uiRead.load();
    if (read == uiWrite.load (std::memory_order_acquire))
        return false;
    note = uiNotes[read];
    uiRead.store ((std::uint8_t) (read + 1), std::memory_order_release);
    return true;
}

void Processor::pushNoteEvent (int note, float velocity, bool noteOff)
{
    if (!packInstalled.load() || note < 0 || note > 127 || !std::isfinite (velocity))
        return;
    const std::uint8_t write = uiWrite.load();
    const std::uint8_t next = (std::uint8_t) (write + 1);
    // One slot stays empty so that equal indices can only mean an empty queue: 255 notes fit, and
    // the 256th is refused and flagged for drainUiNotes.
    if (next == uiRead.load (std::memory_order_acquire))
    {
        uiOverflow.store (true);
        return;
    }
    // 0.8 becomes 102. A press never goes below 1, because a note-on with velocity 0 means
    // note-off in MIDI.
    const int level =
        noteOff ? 0 : std::clamp ((int) std::lround (std::clamp (velocity, 0.0f, 1.0f) * 127.0f), 1, 127);
    uiNotes[write] = { note, level, noteOff, generationCounter.load() };
    uiWrite.store (next, std::memory_order_release);
}

void Processor::renderBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    if (!buffer.hasBeenCleared())
        buffer.clear();
    // An install is under way, so nothing below may touch the engine; the block stays silent and
    // its MIDI is dropped.
    if (swapping.load())
    {
        midi.clear();
        return;
    }
    if (engine.faceSlots().empty())
    {
        // With no pack the waiting notes are thrown away, or they would sound together once a pack
        // arrives.
        uiRead.store (uiWrite.load());
        uiOverflow.store (false);
        midi.clear();
        return;
    }
    const int n = buffer.getNumSamples();
    if (n <= 0)
    {
        midi.clear();
        return;
    }

    updateEffects (n);
    if (pendingPitchWheel != sentPitchWheel)
    {
        sentPitchWheel = pendingPitchWheel;
        check (engine.queuePitchWheel (1, sentPitchWheel, 0));
    }
    // Must come before the notes are handled, as offsets from the last block mean nothing in this
    // one.
    noteOnOffsets.fill (-1);
    if (clearRequest.exchange (false))
    {
        sustainDown.fill (false);
        for (auto& row : heldNotes)
            row.fill (false);
    }

    drainUiNotes (n);
    for (const auto metadata : midi)
    {
        // Longer messages, such as sysex, are skipped before getMessage, which may allocate to
        // hold them.
        if (metadata.numBytes > 3)
            continue;
        const auto message = metadata.getMessage();
        handleMidi (message, std::clamp (metadata.samplePosition, 0, n), n);
    }
    midi.clear();

    generated.fill (GeneratedNote {});
    const int made =
        std::clamp (generateNotes (n, generated.data(), (int) generated.size()), 0, (int) generated.size());
    for (int i = 0; i < made; ++i)
    {
        const auto& note = generated[(std::size_t) i];
        if (note.note < 0 || note.note > 127)
        {
            check (false);
            continue;
        }
        const int offset = std::clamp (note.sampleOffset, 0, n);
        // Generated releases bypass the pedal check in handleMidi, so a pedal that is down does
        // not hold them.
        if (note.noteOff)
            releaseBlockNote (note.note, 1, 0, offset);
        else
            startBlockNote (note.note, 1, note.velocity, offset, n);
    }

    for (std::size_t c = 0; c < capacity; ++c)
    {
        engine.setSourceGain (c, gainOf (gainValues[c]->load()));
        engine.setSourceEnabled (c, enabledValues[c]->load() > 0.5f);
    }

    auto mainBus = getBusBuffer (buffer, false, 0);
    const int mainChannels = mainBus.getNumChannels();
    blockMeters.fill (0.0f);
    const int maximum = std::max (1, std::min (currentBlock, scratch.getNumSamples()));
    for (int position = 0; position < n;)
    {
        const int limit = std::min (n - position, maximum);
        // A hook asking for more than it was offered would overrun the scratch.
        const int length = std::clamp (chunkLength (position, limit), 1, limit);
        beforeChunk (position, length);
        engine.render (sourceOutputs.data(), sourceOutputs.size(), length);
        for (std::size_t c = 0; c < capacity; ++c)
        {
            blockMeters[c] = std::max (blockMeters[c], engine.sourcePeak (c));
            const float* left = sourceOutputs[c].left;
            const float* right = sourceOutputs[c].right;
            if (mainChannels == 1)
            {
                // Left and right at 0.4 each stay 0.4 here, where a plain sum would double them.
                float* out = mainBus.getWritePointer (0, position);
                for (int s = 0; s < length; ++s)
                    out[s] += (left[s] + right[s]) * 0.5f;
            }
            else if (mainChannels >= 2)
            {
                mainBus.addFrom (0, position, left, length);
                mainBus.addFrom (1, position, right, length);
            }
            // Bus 0 is the main mix, so source 0 goes to bus 1. A bus that is switched off has no
            // channels and is skipped.
            if ((int) c + 1 < getBusCount (false))
            {
                auto sourceBus = getBusBuffer (buffer, false, (int) c + 1);
                if (sourceBus.getNumChannels() >= 2)
                {
                    sourceBus.copyFrom (0, position, left, length);
                    sourceBus.copyFrom (1, position, right, length);
                }
            }
        }
        processEffects (sourceOutputs.data(), capacity,
                        mainChannels > 0 ? mainBus.getWritePointer (0, position) : nullptr,
                        mainChannels > 1 ? mainBus.getWritePointer (1, position) : nullptr, length, position);
        position += length;
    }

    afterBlock (n);
    // Scales the source buses as well as the main one, after the effects. The meters took their
    // peaks earlier and do not follow it.
    buffer.applyGain (gainOf (outputValue->load()));

    for (std::size_t c = 0; c < Engine::maxSources; ++c)
        publishedMeters[c].store (c < capacity ? blockMeters[c] : 0.0f);
    // Whole rows at once and relaxed stores: the editor only shows these, and 256 ordered stores
    // a block were a large share of a short block's cost.
    std::array<std::uint8_t, 128> down;
    engine.keysDown (down);
    std::array<std::uint8_t, 128> held {};
    for (const auto& row : heldNotes)
        for (std::size_t key = 0; key < held.size(); ++key)
            held[key] |= (std::uint8_t) row[key];
    for (std::size_t key = 0; key < 128; ++key)
    {
        publishedKeys[key].store (down[key] != 0, std::memory_order_relaxed);
        publishedHeld[key].store (held[key] != 0, std::memory_order_relaxed);
    }
    publishedVoices.store (engine.activeVoiceCount());
}
} // namespace corvane::melodic
