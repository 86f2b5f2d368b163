#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mirelo
{
/** The peak of each strip slot since the mixer view last looked: the renderer raises a cell, the
    view takes it and leaves 0 behind. A peak that lands between the view's exchange and the
    renderer's store survives into the next read, which only shows it one frame longer. */
class StripMeters
{
public:
    static constexpr int numCells = 64;

    /** Raises the cell to the peak when that is larger. Audio thread. */
    void raise (int strip, float peak) noexcept
    {
        if (strip < 0 || strip >= numCells)
            return;
        auto& cell = cells[(std::size_t) strip];
        if (peak > cell.load (std::memory_order_relaxed))
            cell.store (peak, std::memory_order_relaxed);
    }

    /** The cell's peak, leaving 0; 0 for a strip outside the cells. Message thread. */
    float take (int strip) noexcept
    {
        if (strip < 0 || strip >= numCells)
            return 0.0f;
        return cells[(std::size_t) strip].exchange (0.0f, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, numCells> cells {};
};
} // namespace mirelo
