/*
 * Keeps a text value steady until a count is reached: offer applies or parks a change, and
 * commitIfDue moves the parked one into current.
 */
#include "app/interchange/PendingValue.h"

namespace mirelo
{
int PendingValue::offer (const juce::String& value, const std::function<std::uint64_t()>& deferral)
{
    if (dueTime != 0)
    {
        // The first due count stands, so repeated offers cannot postpone the commit.
        pending = value;
        return deferred;
    }
    if (value == current)
        return unchanged;

    pending = value;
    dueTime = deferral ? deferral() : 0;
    if (dueTime != 0)
        return deferred;

    current = pending;
    pending.clear();
    return applied;
}

bool PendingValue::commitIfDue (std::uint64_t now)
{
    if (dueTime == 0 || now < dueTime)
        return false;
    current = pending;
    pending.clear();
    dueTime = 0;
    return true;
}
} // namespace mirelo
