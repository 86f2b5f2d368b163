#pragma once

#include "effects/meter/Readings.h"

#include <atomic>
#include <cstdint>

namespace corvane::meter
{
/** A three-slot exchange of readings: the audio thread fills its back slot and swaps it in with one
    exchange, the message thread swaps the newest out and reads it, so neither ever sees a record
    half written and older unread ones are overwritten. No lock, no allocation. */
class ReadingsBuffer
{
public:
    /** Audio thread. */
    void publish (const Readings& readings) noexcept
    {
        slots[back] = readings;
        back = shared.exchange ((std::uint32_t) back | freshBit, std::memory_order_acq_rel) & slotBits;
    }

    /** Message thread. Copies the newest readings not yet taken into out; false, out untouched,
        when nothing new was published. */
    bool take (Readings& out) noexcept
    {
        if ((shared.load (std::memory_order_acquire) & freshBit) == 0)
            return false;
        front = shared.exchange ((std::uint32_t) front, std::memory_order_acq_rel) & slotBits;
        out = slots[front];
        return true;
    }

private:
    static constexpr std::uint32_t slotBits = 3, freshBit = 4;

    Readings slots[3];
    std::atomic<std::uint32_t> shared { 1 };
    std::uint32_t back = 2;  // audio thread
    std::uint32_t front = 0; // message thread
};
} // namespace corvane::meter
