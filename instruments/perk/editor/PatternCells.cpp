/*
 * Fills the grid's two callbacks with lambdas that hold the processor by reference, so it must
 * outlive their last call.
 */
#include "instruments/perk/editor/PatternCells.h"

namespace corvane::perk
{
void bindPatternCells (shell::StepGridControl& grid, Processor& processor)
{
    grid.isOn = [&processor] (int row, int step) { return processor.stepVelocity (row, step) > 0; };
    grid.setCell = [&processor] (int row, int step, bool on)
    { processor.setStep (row, step, on ? drawnCellLevel : 0); };
}
} // namespace corvane::perk
