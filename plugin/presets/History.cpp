#include "plugin/presets/History.h"

namespace corvane::presets
{
History::History (ParameterSet parameterSet, int depth, double settle)
    : parameters (std::move (parameterSet))
    , depthLimit (depth)
    , settleMs (settle)
    , committed (parameters.capture())
    , pending (committed)
{
}

void History::tick (double nowMs)
{
    auto captured = parameters.capture();
    if (!parameters.sameValues (captured, pending))
    {
        pending = std::move (captured);
        lastChangeMs = nowMs;
        isPending = true;
        return;
    }
    if (!isPending || nowMs - lastChangeMs < settleMs)
        return;
    isPending = false;
    if (!parameters.sameValues (pending, committed))
    {
        undoStack.push_back (committed);
        if ((int) undoStack.size() > depthLimit)
            undoStack.erase (undoStack.begin());
        redoStack.clear();
    }
    committed = pending;
}

bool History::restore (std::vector<ValueSnapshot>& from, std::vector<ValueSnapshot>& to)
{
    if (from.empty())
        return false;
    to.push_back (committed);
    const auto target = from.back();
    from.pop_back();
    parameters.apply (target);
    committed = pending = parameters.capture();
    isPending = false;
    return true;
}

void History::settleNow (double nowMs)
{
    tick (nowMs + settleMs);
    // A move no poll had seen is only recorded by that tick; it is still the latest edit, so it
    // becomes a step too rather than being lost to the restore.
    if (isPending)
        tick (lastChangeMs + settleMs);
}

bool History::undo (double nowMs)
{
    settleNow (nowMs);
    return restore (undoStack, redoStack);
}

bool History::redo (double nowMs)
{
    settleNow (nowMs);
    return restore (redoStack, undoStack);
}
} // namespace corvane::presets
