#pragma once

#include "plugin/presets/ParameterSet.h"

#include <vector>

namespace corvane::presets
{
/** Undo and redo of parameter changes: a change becomes one step once the values have stayed
    still for the settle time. Times are milliseconds from the caller's clock. Message thread. */
class History
{
public:
    History (ParameterSet parameters, int depthLimit, double settleMs);

    /** Called from the editor's timer. */
    void tick (double nowMs);

    /** Commit a change still settling (one no tick has seen yet too), then step back or forward;
        false with nothing to do. */
    bool undo (double nowMs);
    bool redo (double nowMs);

    bool canUndo() const noexcept { return !undoStack.empty(); }
    bool canRedo() const noexcept { return !redoStack.empty(); }

private:
    /** Commits whatever is still settling, seen by a tick or not. */
    void settleNow (double nowMs);
    bool restore (std::vector<ValueSnapshot>& from, std::vector<ValueSnapshot>& to);

    ParameterSet parameters;
    int depthLimit;
    double settleMs;
    ValueSnapshot committed, pending;
    double lastChangeMs = 0.0;
    bool isPending = false;
    std::vector<ValueSnapshot> undoStack, redoStack;
};
} // namespace corvane::presets
