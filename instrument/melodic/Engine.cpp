/*
 * Turns note, wheel and all-off calls into events stamped with a sample time and plays them
 * through the installed pack's sampler. Queueing picks a note-on's regions at once and stores them
 * in the row of its entry; render then cuts the block at event times, dispatches what is due and
 * mixes the sampler's scratch output through gain, switch and peak. Both sides share the sample
 * clock, the ring of entry indices and the key tables, so clearing one clears them all. Preparing
 * drops the installed pack, so it has to come before installing one.
 */
#include "instrument/melodic/Engine.h"
#include "instrument/melodic/PackLoading.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace corvane::melodic
{
namespace
{
// The key tables are indexed by channel - 1, so a channel outside 1..16 has to be turned away
// before it reaches them.
bool validChannel (int channel)
{
    return channel >= 1 && channel <= 16;
}
} // namespace

Engine::Engine (std::size_t capacity, int allowUntracked)
{
    if (capacity < 1 || capacity > maxSources)
        throw std::invalid_argument ("Melodic source capacity must be between 1 and 16");
    settings.capacity = capacity;
    settings.allowUntracked = allowUntracked;
    gains.fill (1.0f);
    enabled.fill (1);
    // Fills the free list, whose initial zeros would otherwise hand out entry 0 for every event.
    clearQueue();
}

Engine::~Engine() = default;

void Engine::prepare (double sampleRate, int blockSize)
{
    if (!std::isfinite (sampleRate) || sampleRate <= 0.0 || blockSize <= 0)
        throw std::invalid_argument ("Invalid melodic preparation settings");
    rate = sampleRate;
    block = blockSize;
    pack = LoadedPack {};
    clearQueue();
    clearPeaks();
    // Two channels for each of the 16 possible sources, so rendering never has to grow it. With a
    // block of 512, source 3 has its left channel at 3 * 2 * 512 = 3072 and its right at 3584.
    scratch.assign ((std::size_t) 2 * maxSources * (std::size_t) blockSize, 0.0f);
    scratchBuses.resize (maxSources);
    for (std::size_t i = 0; i < maxSources; ++i)
        scratchBuses[i] = { scratch.data() + (2 * i) * (std::size_t) blockSize,
                            scratch.data() + (2 * i + 1) * (std::size_t) blockSize };
    prepared = true;
}

void Engine::ensurePrepared()
{
    if (!prepared)
        prepare (rate, block);
}

LoadedPack Engine::install (LoadedPack next)
{
    ensurePrepared();
    // After the swap next holds the old pack, which goes back to the caller, so its destruction
    // happens wherever the caller lets go of it.
    std::swap (pack, next);
    gains.fill (1.0f);
    enabled.fill (1);
    if (pack.sampler)
        pack.sampler->reset();
    // Queued note-ons hold region indices in the old pack's table and mean nothing in the new one.
    clearQueue();
    clearPeaks();
    return next;
}

void Engine::loadPack (const std::string& packFolder)
{
    ensurePrepared();
    // The replaced pack goes only once the new one is in.
    auto replaced = install (loadInstrument (settings, packFolder, rate, block));
}

void Engine::releaseSampler()
{
    pack = LoadedPack {};
    clearQueue();
    clearPeaks();
}

void Engine::resetSampler()
{
    if (pack.sampler)
        pack.sampler->reset();
    clearQueue();
    clearPeaks();
}

// Unlike resetSampler this leaves the peaks alone, but emptying the queue also restarts the clock
// and forgets every held key.
void Engine::allNotesOff()
{
    if (pack.sampler)
        pack.sampler->allNotesOff();
    clearQueue();
}

void Engine::clearQueue()
{
    head = count = 0;
    // The clock can go back to 0 only because no event stamped with the old time remains.
    clock = 0;
    // The free list is a stack taken from its end, so the descending fill makes entry 0 the first
    // one handed out.
    for (std::size_t i = 0; i < queueSize; ++i)
        freeEntries[i] = (std::uint8_t) (queueSize - 1 - i);
    freeCount = queueSize;
    for (auto& row : keyDown)
        row.fill (0);
    for (auto& row : sustainedKeys)
        row.fill (0);
    downUnsustained = 0;
}

void Engine::clearPeaks()
{
    peaks.fill (0.0f);
}

// Keeps downUnsustained equal to the number of keys, over all channels, that are down and not
// sustained. The key's old share is taken out before the new one goes in, so pressing a key that
// is already down gives -1 + 1 and is not counted twice.
void Engine::setKeyState (int channel, int note, bool down, bool sustained)
{
    auto& d = keyDown[(std::size_t) channel - 1][(std::size_t) note];
    auto& s = sustainedKeys[(std::size_t) channel - 1][(std::size_t) note];
    downUnsustained -= (d != 0 && s == 0) ? 1 : 0;
    d = down ? 1 : 0;
    s = sustained ? 1 : 0;
    downUnsustained += (down && !sustained) ? 1 : 0;
}

// The entry is written just past the ring's end and count stays as it is; sortInsert raises it.
// Each successful call therefore needs a sortInsert after it, or the entry is lost until the queue
// is cleared.
int Engine::takeEntry()
{
    if (count >= queueSize || freeCount == 0)
        return -1;
    const auto entry = freeEntries[--freeCount];
    order[(head + count) % queueSize] = entry;
    return entry;
}

// Moves the new event back from the ring's end past every later one. With times 10, 20, 20 queued,
// a new 15 swaps twice and stops behind the 10. Equal times stop the walk, so events on the same
// sample keep the order they were queued in.
void Engine::sortInsert()
{
    auto position = (head + count) % queueSize;
    for (std::size_t k = count; k > 0; --k)
    {
        const auto before = (position + queueSize - 1) % queueSize;
        if (entries[order[position]].time >= entries[order[before]].time)
            break;
        std::swap (order[position], order[before]);
        position = before;
    }
    // Sorting may have moved the event away from the end; queueAllNotesOff finds its marker
    // through this.
    lastEntry = order[position];
    ++count;
}

// From here on the entry and its region row may be reused, so the event has to be dispatched
// first.
void Engine::popHead()
{
    freeEntries[freeCount++] = order[head];
    head = (head + 1) % queueSize;
    --count;
}

QueuedEvent* Engine::newEvent (int channel, int offset)
{
    if (!pack.sampler || !validChannel (channel) || offset < 0)
        return nullptr;
    const int slot = takeEntry();
    if (slot < 0)
        return nullptr;
    auto& event = entries[(std::size_t) slot];
    // Entries are reused, so flags such as allOff from an earlier event have to be wiped.
    event = QueuedEvent {};
    event.channel = channel;
    event.time = clock + offset;
    return &event;
}

bool Engine::queueEvent (int note, int channel, int velocity, int offset, bool release)
{
    if (note < 0 || note > 127 || velocity < 0 || velocity > 127)
        return false;
    auto* event = newEvent (channel, offset);
    if (event == nullptr)
        return false;
    event->note = note;
    event->velocity = velocity;
    event->release = release;
    if (!release)
    {
        // Read before this key is marked down, so a first note is not legato by its own press.
        const bool legato = downUnsustained > 0;
        const auto slot = (std::size_t) (event - entries.data());
        auto* row = pack.regionTable.data() + slot * pack.rowLength;
        // The sampler's matching, over only the regions that cover the key.
        const auto regions = pack.sampler->regions();
        std::uint64_t matched = 0;
        // 129 starts are 128 keys plus the closing end. A table of another size is not used and
        // all regions are matched instead, with the count capped to what the row can hold.
        if (pack.keyStart.size() != 129)
            matched = std::min<std::uint64_t> (
                regions.match (note, velocity, row, pack.rowLength, 0, legato, settings.articulationIndex),
                pack.rowLength);
        else
            for (auto k = pack.keyStart[(std::size_t) note]; k < pack.keyStart[(std::size_t) note + 1]; ++k)
            {
                const auto index = pack.keyRegions[k];
                if (index < regions.count && matched < pack.rowLength &&
                    regions.first[index].matches (note, velocity, 0, legato, settings.articulationIndex))
                    row[matched++] = index;
            }
        // Filters the row in place, which works because kept never runs ahead of i. A mask of 5
        // has bits 0 and 2 set, so only regions of slots 0 and 2 remain.
        if (settings.sourceMask != -1)
        {
            // Keep only the regions of the sources the mask lets through.
            std::uint64_t kept = 0;
            for (std::uint64_t i = 0; i < matched; ++i)
            {
                const int regionSlot = regions.first[row[i]].slot;
                // Slots outside 0..31 have no bit in the mask and are dropped, as shifting by them
                // would be undefined.
                if (regionSlot >= 0 && regionSlot < 32 &&
                    (((std::uint32_t) settings.sourceMask >> regionSlot) & 1u) != 0)
                    row[kept++] = row[i];
            }
            matched = kept;
        }
        event->regionCount = matched;
    }
    // Key state follows the order of queueing, not of playing: a key counts as down before its
    // note sounds. A release also clears its sustained mark.
    setKeyState (channel, note, !release, false);
    sortInsert();
    return true;
}

bool Engine::startNote (int note, int channel, int velocity, int offset)
{
    return queueEvent (note, channel, velocity, offset, velocity == 0);
}

bool Engine::releaseNote (int note, int channel, int releaseVelocity, int offset)
{
    return queueEvent (note, channel, releaseVelocity, offset, true);
}

bool Engine::queuePitchWheel (int channel, int value, int offset)
{
    auto* event = newEvent (channel, offset);
    if (event == nullptr)
        return false;
    event->pitchWheel = std::clamp (value, 0, 16383);
    sortInsert();
    return true;
}

// Borrows a release of note 0 on channel 1 as the carrier, then marks it. Later note-ons stay
// queued with no regions, while releases and wheel moves keep their effect.
bool Engine::queueAllNotesOff (int offset, bool soundOff)
{
    if (!queueEvent (0, 1, 0, offset, true))
        return false;
    auto& marker = entries[lastEntry];
    marker.allOff = true;
    marker.soundOff = soundOff;
    for (std::size_t i = 0; i < count; ++i)
    {
        auto& event = entries[order[(head + i) % queueSize]];
        // The comparison is strict, so a note-on at the marker's own time keeps its regions.
        if (&event != &marker && !event.release && !event.allOff && event.pitchWheel < 0 &&
            event.time > marker.time)
            event.regionCount = 0;
    }
    for (auto& row : keyDown)
        row.fill (0);
    for (auto& row : sustainedKeys)
        row.fill (0);
    downUnsustained = 0;
    return true;
}

void Engine::dispatchDueEvents()
{
    while (count > 0 && headEvent().time <= clock)
    {
        const auto entry = order[head];
        const auto& event = entries[entry];
        if (pack.sampler)
        {
            auto& sampler = *pack.sampler;
            // An all-off marker also has release set, so allOff has to be tested before release.
            if (event.pitchWheel >= 0)
                sampler.pitchBend (event.channel, event.pitchWheel);
            else if (event.allOff)
                event.soundOff ? sampler.reset() : sampler.allNotesOff();
            else if (event.release)
                sampler.noteOff (event.note, event.channel, event.velocity);
            else
            {
                const float level = (float) event.velocity / 127.0f;
                sampler.noteOn (pack.regionTable.data() + (std::size_t) entry * pack.rowLength,
                                (std::size_t) event.regionCount, event.note, event.channel, level,
                                std::clamp (level, 0.0f, 1.0f));
            }
        }
        popHead();
    }
}

void Engine::render (const sampler::StereoBus* outputs, std::size_t outputCount, int samples)
{
    if (samples < 1)
        return;
    // Clearing comes before the sampler check, so outputs are silent without a pack, and those
    // beyond the face slots stay silent with one.
    for (std::size_t i = 0; outputs != nullptr && i < outputCount; ++i)
        for (auto* channel : { outputs[i].left, outputs[i].right })
            if (channel != nullptr)
                std::fill (channel, channel + samples, 0.0f);
    clearPeaks();
    if (!pack.sampler)
        return;

    const auto slots = std::min (pack.faceSlots.size(), maxSources);
    int position = 0;
    while (position < samples)
    {
        dispatchDueEvents();
        // A piece never exceeds the prepared block, which is all a scratch channel holds. 1200
        // samples at a block of 512 run as 512, 512 and 176; an event 100 samples ahead shortens
        // the first piece to 100, and it is dispatched on the next pass.
        auto length = (std::int64_t) std::min (samples - position, block);
        if (count > 0)
            length = std::min<std::int64_t> (length, headEvent().time - clock);
        // Guarantees that the loop moves forward.
        length = std::max<std::int64_t> (length, 1);
        const int n = (int) length;

        pack.sampler->render (scratchBuses.data(), slots, n);
        for (std::size_t i = 0; i < slots; ++i)
        {
            // A disabled source is still rendered by the sampler and only muted here, so its
            // voices run on and its peak reads 0.
            const float g = enabled[i] != 0 ? gains[i] : 0.0f;
            const auto* inLeft = scratchBuses[i].left;
            const auto* inRight = scratchBuses[i].right;
            // A source without an output is still metered.
            float* outLeft = i < outputCount && outputs != nullptr ? outputs[i].left : nullptr;
            float* outRight = i < outputCount && outputs != nullptr ? outputs[i].right : nullptr;
            float peak = peaks[i];
            for (int s = 0; s < n; ++s)
            {
                const float left = g * inLeft[s];
                const float right = g * inRight[s];
                peak = std::max (peak, std::max (std::abs (left), std::abs (right)));
                if (outLeft != nullptr)
                    outLeft[position + s] = left;
                if (outRight != nullptr)
                    outRight[position + s] = right;
            }
            peaks[i] = peak;
        }
        clock += length;
        position += n;
    }
}

// The engine stores none of these values, so a call made while no pack is installed is lost.
void Engine::setEnvelopeOverride (double attackSeconds, double releaseSeconds)
{
    if (pack.sampler)
        pack.sampler->setEnvelopeOverride (attackSeconds, releaseSeconds);
}

void Engine::setDecaySustain (double decaySeconds, double sustainLevel)
{
    if (pack.sampler)
        pack.sampler->setDecaySustain (decaySeconds, sustainLevel);
}

void Engine::setRoundRobin (bool on)
{
    if (pack.sampler)
        pack.sampler->setRoundRobin (on);
}

bool Engine::isKeyDown (int key) const
{
    if (key < 0 || key > 127)
        return false;
    for (const auto& row : keyDown)
        if (row[(std::size_t) key] != 0)
            return true;
    return false;
}

void Engine::keysDown (std::array<std::uint8_t, 128>& down) const
{
    down.fill (0);
    for (const auto& row : keyDown)
        for (std::size_t key = 0; key < down.size(); ++key)
            down[key] |= row[key];
}

void Engine::setSourceGain (std::size_t slot, float gain)
{
    if (slot >= maxSources || !std::isfinite (gain))
        return;
    // Installing a pack sets the gain back to 1, so a gain meant for the new pack has to be set
    // after it.
    gains[slot] = std::clamp (gain, 0.0f, 4.0f);
}

void Engine::setSourceTune (std::size_t slot, double semitones)
{
    if (!pack.sampler || slot >= maxSources || !std::isfinite (semitones))
        return;
    pack.sampler->setSlotTranspose ((int) slot, std::clamp (semitones, -24.0, 24.0));
}

void Engine::setSourceEnabled (std::size_t slot, bool on)
{
    if (slot < maxSources)
        enabled[slot] = on ? 1 : 0;
}

// Changes only the sustained mark. A held key that becomes sustained leaves the legato count, so a
// following note is not legato on its account.
void Engine::setSustained (int note, int channel, bool on)
{
    if (note < 0 || note > 127 || !validChannel (channel))
        return;
    const bool down = keyDown[(std::size_t) channel - 1][(std::size_t) note] != 0;
    setKeyState (channel, note, down, on);
}

// The peak is taken after gain and covers only the latest render call, which starts by zeroing it.
float Engine::sourcePeak (std::size_t slot) const
{
    return slot < pack.faceSlots.size() && slot < maxSources ? peaks[slot] : 0.0f;
}

int Engine::activeVoiceCount() const
{
    return pack.sampler ? pack.sampler->activeVoices() : 0;
}
} // namespace corvane::melodic
