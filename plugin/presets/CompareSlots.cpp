/*
 * Swaps the live parameters between two snapshots. The active slot's snapshot goes stale while the
 * user edits, so both methods capture the live values before they use or leave it.
 */
#include "plugin/presets/CompareSlots.h"

namespace corvane::presets
{
CompareSlots::CompareSlots (ParameterSet parameterSet)
    : parameters (std::move (parameterSet))
{
    slots[0] = slots[1] = parameters.capture();
}

void CompareSlots::choose (int slot)
{
    if ((slot != 0 && slot != 1) || slot == active)
        return;
    slots[(size_t) active] = parameters.capture();
    active = slot;
    parameters.apply (slots[(size_t) active]);
}

void CompareSlots::copyToOther()
{
    slots[(size_t) active] = parameters.capture();
    slots[(size_t) (1 - active)] = slots[(size_t) active];
}
} // namespace corvane::presets
