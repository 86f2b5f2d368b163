#pragma once

namespace corvane::testing
{
/** What the calling thread did while a CountingScope was open. */
struct Counts
{
    long allocations = 0; ///< operator new, malloc, calloc and realloc calls
    long locks = 0;       ///< pthread mutex locks, which std::mutex and juce::CriticalSection use
};

/** Counts, on the calling thread only, heap allocations and mutex locks while it is alive. The
    test executable that links AllocationCounter.cpp replaces the global allocation functions and
    the mutex lock, so code in dynamically loaded plug-in modules is counted too. */
class CountingScope
{
public:
    CountingScope();
    ~CountingScope();
    CountingScope (const CountingScope&) = delete;
    CountingScope& operator= (const CountingScope&) = delete;

    Counts counts() const;

private:
    Counts atStart;
};
} // namespace corvane::testing
