/*
 * Turns the pattern clips of a block into MIDI and merges them with the player's live input into
 * one buffer for each device slot. Pattern notes are first gathered in sequencedMidi, then merged
 * in time order into deviceMidi, with live events passing through handleLiveEvent. soundingNotes
 * counts the pattern notes a device is still playing and liveHeldNotes marks the keys the player
 * holds; together they decide which note-ons and note-offs get through. Each buffer has a byte
 * budget, so reserveForLiveInput must run before anything is added for the live slot, and
 * scheduling must come before merging.
 */
#include "app/engine/render/SnapshotRenderer.h"

#include <cmath>
#include <limits>

namespace mirelo
{
namespace
{
constexpr std::uint64_t eventOverhead = 6; // sample position and size of a juce::MidiBuffer event
constexpr std::uint64_t noteOffRoom = 9;   // one three-byte note-off
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;
constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();

// Holding counts at the budget keeps later sums from overflowing and the subtraction in fits from
// wrapping below zero.
std::uint64_t capped (std::uint64_t bytes) noexcept
{
    return std::min (bytes, SnapshotRenderer::midiBudgetBytes);
}

std::uint64_t lessOrZero (std::uint64_t bytes, std::uint64_t amount) noexcept
{
    return bytes > amount ? bytes - amount : 0;
}

// A three-byte message needs 9 free bytes: its own 3 and the 6 of overhead.
bool fits (std::uint64_t used, int length) noexcept
{
    return SnapshotRenderer::midiBudgetBytes - capped (used) >= (std::uint64_t) length + eventOverhead;
}

bool isNoteOnChannel1 (const juce::uint8* data, int length) noexcept
{
    return length >= 3 && data[0] == 0x90 && data[2] > 0;
}

bool isNoteOff (const juce::uint8* data, int length) noexcept
{
    const int status = data[0] & 0xf0;
    return length >= 3 && (status == 0x80 || (status == 0x90 && data[2] == 0));
}

bool isNoteOn (const juce::uint8* data, int length) noexcept
{
    return length >= 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0;
}

// Written with negated comparisons so that NaN is caught by the first test and gives 0. The limits
// lie just inside the 64-bit range, since llround has no defined result beyond it.
std::int64_t roundSaturating (double value) noexcept
{
    if (!(value < 9.2233720368547748e18))
        return value > 0.0 ? int64Max : 0;
    if (!(value > -9.2233720368547748e18))
        return int64Min;
    return std::llround (value);
}

std::int64_t addSaturating (std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    // A sum can overflow only if both numbers have the same sign, so the sign of b tells which end
    // was passed.
    if (__builtin_add_overflow (a, b, &sum))
        return b > 0 ? int64Max : int64Min;
    return sum;
}

/** Tick to sample of this block's tempo map: a single tempo multiplies, so that scheduling stays
    exact and cheap; several go through the map. */
struct TickToSample
{
    const TempoMap& map;
    double sampleRate = 48000.0;
    double samplesPerTick = 0.0;
    bool singleTempo = true;

    // The map must have at least one segment and must outlive this object, which keeps a
    // reference. At 48000 Hz, 960 ticks per beat and 120 bpm the factor is 2880000 / 115200 = 25
    // samples per tick.
    TickToSample (const TempoMap& tempoMap, double rate)
        : map (tempoMap)
        , sampleRate (rate)
        , samplesPerTick (rate * 60.0 / ((double) tempoMap.getPpq() * tempoMap.getSegments().front().bpm))
        , singleTempo (tempoMap.getSegments().size() < 2)
    {
    }

    std::int64_t operator() (std::int64_t tick) const noexcept
    {
        return singleTempo ? roundSaturating ((double) tick * samplesPerTick)
                           : map.ticksToSamples (tick, sampleRate);
    }
};
} // namespace

// The reserve is room that must still be free after this event. When it would not be, nothing is
// written and the result is false, so callers can leave their note state as it was; the byte count
// grows only with an event that went in.
bool SnapshotRenderer::addDeviceEvent (int slot, const juce::uint8* data, int length, int sample,
                                       std::uint64_t reserve)
{
    if (slot < 0 || slot >= maxChannelSlots || data == nullptr || length < 1)
        return false;
    auto& used = deviceMidiBytes[(size_t) slot];
    if (!fits (capped (used) + capped (reserve), length))
        return false;
    deviceMidi[(size_t) slot].addEvent (data, length, sample);
    used += (std::uint64_t) length + eventOverhead;
    return true;
}

bool SnapshotRenderer::addSequencedEvent (int slot, const juce::uint8* data, int length, int sample)
{
    if (slot < 0 || slot >= maxChannelSlots || data == nullptr || length < 1)
        return false;
    auto& used = sequencedMidiBytes[(size_t) slot];
    if (!fits (used, length))
        return false;
    sequencedMidi[(size_t) slot].addEvent (data, length, sample);
    used += (std::uint64_t) length + eventOverhead;
    return true;
}

std::uint64_t SnapshotRenderer::reserveFor (const BlockContext& block, int slot) const noexcept
{
    return slot == block.liveSlot ? reservedBytes : 0;
}

bool SnapshotRenderer::addNoteOff (int slot, int note, int sample, std::uint64_t reserve)
{
    const juce::uint8 noteOff[] = { 0x80, (juce::uint8) note, 0 };
    return addDeviceEvent (slot, noteOff, 3, sample, reserve);
}

// Adds up what the block's live events will cost, so that pattern notes merged earlier cannot use
// up their room. One note-on on the first channel reserves 3 + 6 bytes for itself and 9 for a
// note-off, 18 in all. Once an event no longer fits, the entire budget is reserved.
// handleLiveEvent gives the room back event by event.
void SnapshotRenderer::reserveForLiveInput (const BlockContext& block)
{
    reservedBytes = 0;
    if (block.liveSlot < 0)
        return;
    for (const auto event : *block.liveMidi)
    {
        if (event.samplePosition < 0 || event.samplePosition >= block.n)
            continue;
        if (fits (reservedBytes, event.numBytes))
            reservedBytes += (std::uint64_t) event.numBytes + eventOverhead;
        else
            reservedBytes = midiBudgetBytes;
        // Room for the note-off that may have to end a pattern note of the same pitch first.
        if (isNoteOnChannel1 (event.data, event.numBytes))
            reservedBytes =
                capped (reservedBytes) >= midiBudgetBytes - 8 ? midiBudgetBytes : reservedBytes + noteOffRoom;
    }
}

// Note-offs go to the first sample of the block. A pitch the player holds gets none, since it
// would cut off the player's note. The counts are cleared in any case, also for slots beyond those
// of this block, which receive no events.
void SnapshotRenderer::endPatternNotes (const BlockContext& block)
{
    for (int d = 0; d < maxChannelSlots; ++d)
    {
        auto& counts = soundingNotes[(size_t) d];
        if (d < block.slots)
            for (int k = 0; k < 128; ++k)
                if (counts[(size_t) k] > 0 && !liveHeldNotes[(size_t) d][0][(size_t) k])
                    addNoteOff (d, k, 0, reserveFor (block, d));
        counts.fill (0);
    }
}

// Works out each note from its clip position for every block instead of keeping a play position.
// Notes are therefore not visited in time order; the MidiBuffer sorts them by sample and keeps the
// order of insertion at equal samples. A false result means the repetition limit was hit, and
// events added until then stay in the buffer.
bool SnapshotRenderer::schedulePatternNotes (const BlockContext& block)
{
    const auto& snapshot = block.snapshot;
    const std::int64_t q = block.startSample;
    const std::int64_t blockEnd = block.endSample;
    const TickToSample toSamples (snapshot.tempoMap, sampleRate);
    // A window a little wider than the block catches events that rounding puts inside it.
    const double guard = juce::jmax ((block.endTick - block.startTick) / block.n * 2.0 + 2.0, 4.0);
    const double windowStart = block.startTick - guard;
    const double windowEnd = block.endTick + guard;
    int iterations = 0;

    for (const auto& clip : snapshot.patternClips)
    {
        // Clips are in start order, so every later one starts after the window as well.
        if ((double) clip.startTick > windowEnd)
            break;
        if (clip.patternIndex < 0 || clip.patternIndex >= (int) snapshot.patterns.size())
            continue;
        const auto& pattern = snapshot.patterns[(size_t) clip.patternIndex];
        const std::int64_t p = pattern.lengthTicks;
        if (p < 1 || clip.offsetTick < 0 || clip.lengthTicks < 1 || clip.offsetTick >= p)
            continue;
        const std::int64_t s0 = clip.startTick;

        for (const auto& part : pattern.parts)
        {
            if (part.channel < 0 || part.channel >= block.slots || part.notes.empty())
                continue;
            for (const auto& note : part.notes)
            {
                std::int64_t t = note.tick;
                // A pitch outside MIDI would put a status byte where the note number goes.
                if (t < 0 || note.noteNumber < 0 || note.noteNumber > 127)
                    continue;
                // In a looping clip a note that lies before the offset is first heard in the next
                // repetition. With a pattern of 3840 ticks, an offset of 960 and a note at 480, t
                // becomes 4320, which is 3360 ticks into the clip. Without a loop it is never
                // reached.
                if (t < clip.offsetTick)
                {
                    if (!clip.loop || __builtin_add_overflow (t, p, &t) || t < clip.offsetTick)
                        continue;
                }
                const std::int64_t r = t - clip.offsetTick;
                if (r >= clip.lengthTicks)
                    continue;
                // From here j counts ticks from the pattern's start across repetitions, and j
                // minus the offset is the distance from the clip's start.
                std::int64_t j = clip.offsetTick + r;
                const std::int64_t d = note.durationTicks;

                // Skips whole repetitions that ended before the block without changing the result.
                if (clip.loop && q >= 1)
                {
                    const double b = std::floor (block.startTick);
                    if (std::isfinite (b) && b <= 9.2233720368547758e18)
                    {
                        const std::int64_t floorTick =
                            b >= 9.2233720368547748e18 ? int64Max : (std::int64_t) b;
                        // Goes back by the note's length and two more ticks, so a repetition that
                        // began earlier but may still owe its note-off in this block is not
                        // skipped.
                        std::int64_t earliest = floorTick - (std::max<std::int64_t> (d, 0) + 2);
                        if (earliest <= 0)
                            earliest = 0;
                        std::int64_t k = 0;
                        if (earliest > s0 && !__builtin_sub_overflow (earliest, s0, &k) &&
                            !__builtin_sub_overflow (k, r, &k) && k > 0)
                        {
                            std::int64_t jumped = 0;
                            // Jumps by whole pattern lengths only, which keeps the note's place in
                            // the pattern. With s0 and r at 0, a length of 480, a pattern of 3840
                            // and a block starting at tick 10000, earliest is 9518, k / p is 2 and
                            // j moves on by 7680; the repetition at 3840 had ended at 4320.
                            if (!__builtin_add_overflow (j, k, &jumped))
                                j += (k / p) * p;
                        }
                    }
                }

                // The floor of 1 matters because a note-on with velocity 0 means note-off. A
                // velocity of 0.5 gives 63.5, rounded to 64.
                const auto velocity =
                    (juce::uint8) juce::jlimit (1, 127, (int) std::lroundf (note.velocity * 127.0f));
                const auto number = (juce::uint8) note.noteNumber;
                for (;;)
                {
                    const std::int64_t k = j - clip.offsetTick;
                    if (k >= clip.lengthTicks)
                        break;
                    const std::int64_t on = addSaturating (s0, k);
                    if ((double) on > windowEnd)
                        break;
                    const std::int64_t onTimeline = toSamples (on);
                    // A start before the window counts as long past, so it adds no note-on, but
                    // the loop goes on because its note-off may still fall in this block.
                    const std::int64_t onSample = (double) on < windowStart ? int64Min : onTimeline;
                    if (onSample >= blockEnd)
                        break;
                    if (onSample >= q)
                    {
                        const juce::uint8 noteOn[] = { 0x90, number, velocity };
                        addSequencedEvent (part.channel, noteOn, 3, (int) (onSample - q));
                    }

                    // A note is cut at the clip's end, and never ends on its own note-on's sample.
                    const std::int64_t offRel =
                        d < 1 ? k : (d < clip.lengthTicks - k ? k + d : clip.lengthTicks);
                    const std::int64_t off = addSaturating (s0, offRel);
                    if ((double) off >= windowStart && (double) off <= windowEnd)
                    {
                        const std::int64_t offSample =
                            std::max (toSamples (off), addSaturating (onTimeline, 1));
                        if (offSample >= q && offSample < blockEnd)
                        {
                            const juce::uint8 noteOff[] = { 0x80, number, 0 };
                            addSequencedEvent (part.channel, noteOff, 3, (int) (offSample - q));
                        }
                    }

                    // The second test keeps j += p from overflowing.
                    if (!clip.loop || j > int64Max - p)
                        break;
                    // The counter is shared by all notes of the call, so it bounds the work of the
                    // whole block rather than that of one note.
                    if (++iterations > repetitionLimit)
                        return false;
                    j += p;
                }
            }
        }
    }
    return true;
}

void SnapshotRenderer::mergeIntoDeviceMidi (const BlockContext& block)
{
    for (int j = 0; j < block.slots; ++j)
        mergeSlot (block, j);
}

// Walks both buffers side by side and always takes the earlier event. Events outside the block or
// too short are passed over. For slots without live input the live iterators are mere
// placeholders, guarded by the live flag.
void SnapshotRenderer::mergeSlot (const BlockContext& block, int slot)
{
    const auto counts = [] (const juce::MidiMessageMetadata& event, int minimumBytes, int n)
    { return event.numBytes >= minimumBytes && event.samplePosition >= 0 && event.samplePosition < n; };

    const auto& pattern = sequencedMidi[(size_t) slot];
    auto next = pattern.cbegin();
    const auto patternEnd = pattern.cend();
    const bool live = slot == block.liveSlot;
    auto nextLive = live ? block.liveMidi->cbegin() : patternEnd;
    const auto liveEnd = live ? block.liveMidi->cend() : patternEnd;
    auto& sounding = soundingNotes[(size_t) slot];
    const auto& held = liveHeldNotes[(size_t) slot];

    for (;;)
    {
        while (next != patternEnd && !counts (*next, 3, block.n))
            ++next;
        while (live && nextLive != liveEnd && !counts (*nextLive, 1, block.n))
            ++nextLive;
        const bool havePattern = next != patternEnd;
        const bool haveLive = live && nextLive != liveEnd;
        if (!havePattern && !haveLive)
            return;

        // At equal samples what the player does comes first.
        if (!havePattern || (haveLive && (*nextLive).samplePosition <= (*next).samplePosition))
        {
            handleLiveEvent (block, *nextLive);
            ++nextLive;
            continue;
        }

        const auto event = *next;
        ++next;
        const int note = event.data[1] & 0x7f;
        auto& count = sounding[(size_t) note];
        if (isNoteOn (event.data, event.numBytes))
        {
            // While the player holds this pitch the pattern's note-on is dropped and not counted,
            // so its note-off later finds a count of 0 and is dropped as well.
            if (held[(size_t) (event.data[0] & 0x0f)][(size_t) note])
                continue;
            if (addDeviceEvent (slot, event.data, event.numBytes, event.samplePosition,
                                reserveFor (block, slot)) &&
                count < 255)
                ++count;
        }
        else if (isNoteOff (event.data, event.numBytes))
        {
            // Of overlapping notes of one pitch only the last note-off ends the sound.
            if (count == 1)
            {
                // If the buffer has no room for the note-off, the count goes back to 1, so the
                // note is still known to be sounding and can be ended later. With two overlapping
                // notes the first note-off only lowers the count from 2 to 1.
                count = 0;
                if (!addDeviceEvent (slot, event.data, event.numBytes, event.samplePosition,
                                     reserveFor (block, slot)))
                    count = 1;
            }
            else if (count > 1)
                --count;
        }
    }
}

void SnapshotRenderer::handleLiveEvent (const BlockContext& block, const juce::MidiMessageMetadata& event)
{
    const int slot = block.liveSlot;
    const auto* data = event.data;
    const int length = event.numBytes;
    const std::uint64_t cost = (std::uint64_t) length + eventOverhead;
    const int midiChannel = data[0] & 0x0f;
    auto& sounding = soundingNotes[(size_t) slot];
    auto& held = liveHeldNotes[(size_t) slot];

    // The message itself is still passed on below; here the records are brought in line with it.
    // Pattern notes play on the first channel, so only a message on that channel clears their
    // counts.
    if (length >= 3 && (data[0] & 0xf0) == 0xb0 &&
        (data[1] == allSoundOffController || data[1] == allNotesOffController))
    {
        held[(size_t) midiChannel].reset();
        if (midiChannel == 0)
            sounding.fill (0);
    }

    if (isNoteOnChannel1 (data, length))
    {
        const int note = data[1] & 0x7f;
        // The pattern's note of this pitch ends before the player's begins.
        if (sounding[(size_t) note] > 0 &&
            addNoteOff (slot, note, event.samplePosition, lessOrZero (reservedBytes, noteOffRoom)))
            sounding[(size_t) note] = 0;
        reservedBytes = lessOrZero (reservedBytes, noteOffRoom);
    }
    else if (midiChannel == 0 && isNoteOff (data, length))
    {
        // A key pressed before this channel took live input must not end the pattern's note.
        const int note = data[1] & 0x7f;
        // The event is swallowed, but its reserved bytes are still given back.
        if (!held[0][(size_t) note] && sounding[(size_t) note] > 0)
        {
            reservedBytes = lessOrZero (reservedBytes, cost);
            return;
        }
    }

    // Needs to respect no reserve, because the reserved room was meant for this event.
    const bool added = addDeviceEvent (slot, data, length, event.samplePosition, 0);
    reservedBytes = lessOrZero (reservedBytes, cost);
    if (!added)
        return;
    // A key is marked or released only after the device buffer took the event, so the record
    // matches what the device was told.
    if (isNoteOn (data, length))
        held[(size_t) midiChannel].set ((size_t) (data[1] & 0x7f));
    else if (isNoteOff (data, length))
        held[(size_t) midiChannel].reset ((size_t) (data[1] & 0x7f));
}

// Places note-offs on the block's last sample, after everything merged into it. The live slot is
// measured against the reservation passed in, not against reservedBytes, which merging has run
// down. Unlike in endPatternNotes, a count is cleared only if its note-off went in, so held
// pitches and refused ones stay on record.
void SnapshotRenderer::endNotesCutShort (const BlockContext& block, std::uint64_t blockReservation)
{
    for (int d = 0; d < block.slots; ++d)
    {
        auto& counts = soundingNotes[(size_t) d];
        for (int k = 0; k < 128; ++k)
            if (counts[(size_t) k] > 0 && !liveHeldNotes[(size_t) d][0][(size_t) k] &&
                addNoteOff (d, k, block.n - 1, d == block.liveSlot ? blockReservation : 0))
                counts[(size_t) k] = 0;
    }
}
} // namespace mirelo
