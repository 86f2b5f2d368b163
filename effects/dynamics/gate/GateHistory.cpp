/*
 * Folds sample magnitudes into one input and one output peak per point and keeps the points as
 * packed words in a ring. The writer stores a word before it raises the count. The reader loads
 * the count first, so the words it covers are already written.
 */
#include "effects/dynamics/gate/GateHistory.h"

#include <algorithm>
#include <cmath>

namespace corvane::gate
{
void GateHistory::reset (double sampleRate) noexcept
{
    written.store (0, std::memory_order_release);
    inPoint = 0;
    inputPeak = outputPeak = 0.0f;
    perPoint = std::max (1, (int) (sampleRate / 60.0));
}

std::uint64_t GateHistory::code (float level) noexcept
{
    // Zero and NaN take the floor; codes run from 0 at -100 dB to 1240 at +24 dB, well within 16
    // bits.
    const double db = level > 0.0f ? std::clamp (20.0 * std::log10 ((double) level), -100.0, 24.0) : -100.0;
    return (std::uint64_t) std::llrint (db * 10.0 + 1000.0);
}

void GateHistory::writePoint() noexcept
{
    const auto count = written.load (std::memory_order_relaxed);
    ring[(std::size_t) (count % points)].store (code (inputPeak) | (code (outputPeak) << 16),
                                                std::memory_order_relaxed);
    written.store (count + 1, std::memory_order_release);
    inPoint = 0;
    inputPeak = outputPeak = 0.0f;
}

void GateHistory::snapshot (Snapshot& out) const noexcept
{
    out.fill ({ -100.0f, -100.0f });
    const auto count = writeCount();
    const auto n = (int) std::min<std::uint64_t> (count, points);
    for (int i = 0; i < n; ++i)
    {
        const auto entry =
            ring[(std::size_t) ((count - (std::uint64_t) n + (std::uint64_t) i) % points)].load (
                std::memory_order_relaxed);
        // With only 2 points written, they land at 298 and 299.
        out[(std::size_t) (points - n + i)] = { decode (entry & 0xffff), decode ((entry >> 16) & 0xffff) };
    }
}
} // namespace corvane::gate
