#pragma once

#include "instrument/faces/StepGridControl.h"
#include "instruments/perk/PerkProcessor.h"

namespace corvane::perk
{
/** The level a clicked cell takes: the level the saved pattern's "d" reads back as, so a pattern
    drawn on the face comes back from a saved project exactly as it was left. */
inline constexpr int drawnCellLevel = 104;

/** Binds the face's step grid to the processor's pattern. The sequencer's cells are the only copy:
    the grid asks the processor for each cell and writes through its setStep, so the audio thread
    never reads a plain copy the face holds. Message thread. */
void bindPatternCells (shell::StepGridControl& grid, Processor& processor);
} // namespace corvane::perk
