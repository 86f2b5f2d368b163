/*
 * Assigns sounds to a fixed set of slots and steals one when none is free. allocate tries ever
 * looser choices until one succeeds; release, stop and setLevel change the state those choices
 * read. Slots are addressed by index, and an index outside the range is ignored or answered with
 * an inactive slot.
 */
#include "sampler/voices/VoicePool.h"

#include <algorithm>

namespace corvane::sampler
{
namespace
{
const VoicePool::Slot freeSlot {};
}

void VoicePool::resize (std::size_t count)
{
    slots.assign (std::max<std::size_t> (1, count), Slot {});
    levelsKnown = false;
}

bool VoicePool::oldEnough (const Slot& slot, std::uint64_t time) const
{
    // Comparing with startTime first keeps the unsigned subtraction from wrapping; a time before
    // the start counts as too young.
    return minimumAge == 0 || (time >= slot.startTime && time - slot.startTime >= minimumAge);
}

template <typename Pass>
int VoicePool::oldest (Pass&& pass) const
{
    int best = -1;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        if (!slot.active || !pass (slot))
            continue;
        if (best < 0 || slot.startTime < slots[(std::size_t) best].startTime)
            best = (int) i;
    }
    return best;
}

int VoicePool::chooseVictim (std::uint64_t time) const
{
    int best = -1;
    for (std::size_t i = 0; i < slots.size(); ++i)
    {
        const auto& slot = slots[i];
        if (!slot.active || slot.held || !oldEnough (slot, time))
            continue;
        if (best < 0)
        {
            best = (int) i;
            continue;
        }
        const auto& chosen = slots[(std::size_t) best];
        // Quietest first once a level has been reported, earliest start before that. The strict
        // comparison leaves ties with the lower index.
        if (levelsKnown ? slot.level < chosen.level : slot.startTime < chosen.startTime)
            best = (int) i;
    }
    return best;
}

int VoicePool::allocate (int note, int channel, int velocity, std::uint64_t time, std::uint32_t id)
{
    if (slots.empty())
        return -1;
    int chosen = -1;
    for (std::size_t i = 0; i < slots.size() && chosen < 0; ++i)
    {
        const auto& slot = slots[i];
        if (slot.active && slot.note == note && slot.channel == channel && slot.id == id)
            chosen = (int) i;
    }
    for (std::size_t i = 0; i < slots.size() && chosen < 0; ++i)
        if (!slots[i].active)
            chosen = (int) i;
    if (chosen < 0)
        chosen = chooseVictim (time);
    // No released slot is old enough, so held notes are now considered, and after that the minimum
    // age is dropped too. All slots are active by then, so the last search finds one.
    if (chosen < 0)
        chosen = oldest ([&] (const Slot& slot) { return oldEnough (slot, time); });
    if (chosen < 0)
        chosen = oldest ([] (const Slot&) { return true; });

    slots[(std::size_t) chosen] = Slot { true, true, note, channel, id, time, 0.0f };
    return chosen;
}

void VoicePool::release (int note, int channel)
{
    // The slot stays active while its release sounds; it merely becomes open to chooseVictim.
    for (auto& slot : slots)
        if (slot.active && slot.held && slot.note == note && slot.channel == channel)
            slot.held = false;
}

void VoicePool::stop (int slot)
{
    if (slot >= 0 && (std::size_t) slot < slots.size())
        slots[(std::size_t) slot] = Slot {};
}

void VoicePool::setLevel (int slot, float level)
{
    if (slot < 0 || (std::size_t) slot >= slots.size())
        return;
    slots[(std::size_t) slot].level = level;
    levelsKnown = true;
}

void VoicePool::clear()
{
    std::fill (slots.begin(), slots.end(), Slot {});
}

const VoicePool::Slot& VoicePool::at (int slot) const
{
    // The reference can refer to the shared freeSlot, so callers cannot tell a bad index from a
    // free slot.
    return slot >= 0 && (std::size_t) slot < slots.size() ? slots[(std::size_t) slot] : freeSlot;
}
} // namespace corvane::sampler
