#include "testing/AllocationCounter.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    int corvaneRealMutexLock (pthread_mutex_t*);
}
__asm__(".symver corvaneRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

namespace
{
// Plain thread_local integers live in the executable's static TLS block: reading them never
// allocates, so the replacements can use them from the first call on.
thread_local int countingDepth = 0;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}

void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* memory = __libc_malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* memory, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (memory, size);
    }

    void free (void* memory)
    {
        __libc_free (memory);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (countingDepth > 0)
            ++lockCount;
        return corvaneRealMutexLock (mutex);
    }
}

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void operator delete (void* memory) noexcept
{
    __libc_free (memory);
}
void operator delete[] (void* memory) noexcept
{
    __libc_free (memory);
}
void operator delete (void* memory, std::size_t) noexcept
{
    __libc_free (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    __libc_free (memory);
}

namespace corvane::testing
{
CountingScope::CountingScope()
{
    atStart = { allocationCount, lockCount };
    ++countingDepth;
}

CountingScope::~CountingScope()
{
    --countingDepth;
}

Counts CountingScope::counts() const
{
    return { allocationCount - atStart.allocations, lockCount - atStart.locks };
}
} // namespace corvane::testing
