#pragma once

namespace corvane::testing
{
/** What the calling thread did while a CountingScope was open. */
struct Counts
{
    long allocations = 0; ///< operator new, malloc, calloc, realloc and aligned allocation calls
    long locks = 0;       ///< pthread mutex locks, which std::mutex and juce::CriticalSection use
    long frees = 0;       ///< operator delete and free calls on memory (not on null)
};

/** Counts, on the calling thread only, heap allocations, frees and mutex locks while it is alive.
    The test executable that links AllocationCounter.cpp counts through the allocator itself (the
    sanitizer allocator's hooks in an AddressSanitizer build, replaced allocation functions
    otherwise) and replaces the mutex lock, so code in dynamically loaded plug-in modules is counted
    too. */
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
