#pragma once

#include "instrument/shell/StepGrid.h"

#include <array>

namespace corvane::drums
{
/** The sequencer's eight pattern slots and the current one. Message thread. */
struct PatternBank
{
    static constexpr int slotCount = 8;
    /** The rows qDrums plays and saves: one lane per pad 1 to 8. */
    static constexpr int rows = 8;

    std::array<shell::StepGrid, slotCount> slots;
    int current = 0;

    bool isEmpty (int slot) const;
};

/** The pattern clipboard every qDrums instance of the process shares, under its own mutex. */
namespace clipboard
{
void copy (const shell::StepGrid& grid, int rows);
/** False, leaving into alone, until something of that row count was copied. */
bool paste (shell::StepGrid& into, int rows);
} // namespace clipboard
} // namespace corvane::drums
