/*
 * Tells whether a pattern slot holds any step, and keeps one copied grid for the whole process,
 * tagged with its row count so that it is pasted only where that count matches.
 */
#include "instruments/qdrums/Patterns.h"

#include <mutex>

namespace corvane::drums
{
bool PatternBank::isEmpty (int slot) const
{
    if (slot < 0 || slot >= slotCount)
        return true;
    // Scans the full grid, so a step in a row beyond the eight played ones also makes the slot
    // count as used.
    for (int row = 0; row < shell::StepGrid::size; ++row)
        for (int step = 0; step < shell::StepGrid::size; ++step)
            if (slots[(std::size_t) slot].cell (row, step) > 0)
                return false;
    return true;
}

namespace clipboard
{
namespace
{
struct Shared
{
    std::mutex mutex;
    shell::StepGrid grid;
    // Stays 0 until the first copy, which makes paste() refuse any positive row count.
    int rows = 0;
};

Shared& shared()
{
    static Shared instance;
    return instance;
}
} // namespace

void copy (const shell::StepGrid& grid, int rows)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> lock (s.mutex);
    s.grid = grid;
    s.rows = rows;
}

bool paste (shell::StepGrid& into, int rows)
{
    auto& s = shared();
    const std::lock_guard<std::mutex> lock (s.mutex);
    if (s.rows != rows)
        return false;
    into = s.grid;
    return true;
}
} // namespace clipboard
} // namespace corvane::drums
