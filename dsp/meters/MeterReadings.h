#pragma once

#include "dsp/meters/MeterKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace corvane::dsp
{
/** A level the audio thread stores as its square: the square root is left to whoever reads it, a few
    times a second, rather than taken every block. */
class RootReading
{
public:
    /** Any thread: sqrt (max (square, 0)) in single precision. */
    float load (std::memory_order order = std::memory_order_seq_cst) const noexcept
    {
        return (float) std::sqrt (std::max (square.load (order), 0.0));
    }

    /** One writer thread. */
    void storeSquare (double value) noexcept { square.store (value, std::memory_order_relaxed); }
    /** The writer thread: the square it stored last. */
    double storedSquare() const noexcept { return square.load (std::memory_order_relaxed); }

private:
    std::atomic<double> square { 0.0 };
};

/** A correlation the audio thread stores as its three smoothed sums, handed over together under a
    version count: the reader takes the quotient and square root, and reads again while a block's
    three stores are under way. The writer never waits. */
class CorrelationReading
{
public:
    /** Any thread: cross / sqrt (powerA powerB) clamped to -1 .. 1, or 1 where that root is below
        1e-12 (silence counts as fully correlated). */
    float load (std::memory_order = std::memory_order_seq_cst) const noexcept
    {
        for (;;)
        {
            const unsigned before = version.load (std::memory_order_acquire);
            const double c = cross.load (std::memory_order_relaxed),
                         a = powerA.load (std::memory_order_relaxed),
                         b = powerB.load (std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_acquire);
            if ((before & 1u) == 0 && version.load (std::memory_order_relaxed) == before)
                return of (c, a, b);
            std::this_thread::yield();
        }
    }

    /** One writer thread. */
    void store (const meterkernels::Sums& sums) noexcept
    {
        const unsigned at = version.load (std::memory_order_relaxed);
        version.store (at + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        cross.store (sums.cross, std::memory_order_relaxed);
        powerA.store (sums.powerA, std::memory_order_relaxed);
        powerB.store (sums.powerB, std::memory_order_relaxed);
        version.store (at + 2, std::memory_order_release);
    }

    /** The writer thread: the sums it stored last. */
    meterkernels::Sums stored() const noexcept
    {
        return { cross.load (std::memory_order_relaxed), powerA.load (std::memory_order_relaxed),
                 powerB.load (std::memory_order_relaxed) };
    }

    static float of (double crossSum, double powerASum, double powerBSum) noexcept
    {
        const double d = std::sqrt (powerASum * powerBSum);
        return (float) (d < 1e-12 ? 1.0 : std::clamp (crossSum / d, -1.0, 1.0));
    }

private:
    std::atomic<unsigned> version { 0 };
    std::atomic<double> cross { 0.0 }, powerA { 0.0 }, powerB { 0.0 };
};
} // namespace corvane::dsp
