#pragma once

#include "plugin/presets/ParameterSet.h"

#include <array>

namespace corvane::presets
{
/** Two sets of values, A (slot 0) and B (slot 1), that the parameters swap between. Both start
    as the values at construction, with A active. Message thread. */
class CompareSlots
{
public:
    explicit CompareSlots (ParameterSet parameters);

    /** Keeps the current values in the active slot and applies the chosen one. */
    void choose (int slot);

    /** Keeps the current values in both slots; applies nothing. */
    void copyToOther();

    int activeSlot() const noexcept { return active; }

private:
    ParameterSet parameters;
    std::array<ValueSnapshot, 2> slots;
    int active = 0;
};
} // namespace corvane::presets
