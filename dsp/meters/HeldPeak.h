#pragma once

#include <atomic>
#include <cmath>
#include <limits>

namespace corvane::dsp
{
/** A running maximum that the audio thread raises and a reader takes and clears, neither ever
    waiting. Raising is a compare-exchange loop: a plain load, max and store could put back a value
    the reader had just taken, showing it twice. */
class HeldPeak
{
public:
    /** Audio thread. Values that are not above the held one (NaN included) change nothing. */
    void raise (float value) noexcept
    {
        float held = peak.load (std::memory_order_relaxed);
        while (value > held && !peak.compare_exchange_weak (held, value, std::memory_order_relaxed))
        {
        }
    }

    /** Any thread: the maximum raised since the last take, and 0 in its place. */
    float take() noexcept { return peak.exchange (0.0f, std::memory_order_relaxed); }

    /** Any thread: the held maximum, left in place. */
    float peek() const noexcept { return peak.load (std::memory_order_relaxed); }

private:
    std::atomic<float> peak { 0.0f };
};
} // namespace corvane::dsp
