/*
 * Counts heap allocations, frees and mutex locks per thread while a CountingScope is open there.
 * Allocation and lock calls pass through functions defined here, which raise thread-local totals
 * when the thread's depth is above zero and then forward to the real implementation. Under a
 * sanitizer, hooks report the heap calls and only the mutex lock is replaced. A scope remembers
 * the totals at its start and reports the difference, so scopes can nest.
 */
#include "testing/AllocationCounter.h"

#include <pthread.h>

#include <cstdlib>
#include <new>

// A sanitizer runtime owns operator new and delete; its allocation hooks count instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// This check is nested because a compiler without __has_feature could not parse it in the same
// condition as the defined() test.
#define CORVANE_COUNT_THROUGH_SANITIZER 1
#endif
#endif

namespace
{
// Plain thread_local integers live in the executable's static TLS block: reading them never
// allocates, so the counting functions can use them from the first call on.
thread_local int countingDepth = 0;
// These totals only rise and are never reset, since open scopes hold earlier values to subtract.
thread_local long allocationCount = 0;
thread_local long freeCount = 0;
thread_local long lockCount = 0;

void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationCount;
}

// The parameter type is the one the sanitizer's free hook takes, so this function can be installed
// directly. Freeing null is legal and does nothing, so it is not counted.
void noteFree (const volatile void* memory) noexcept
{
    if (memory != nullptr && countingDepth > 0)
        ++freeCount;
}
} // namespace

#if defined(CORVANE_COUNT_THROUGH_SANITIZER)

#include <sanitizer/allocator_interface.h>

// AddressSanitizer owns malloc, new and their kin, so replacing them would hand its allocator
// memory it never gave out. Its hooks see every allocation and free instead.
extern "C"
{
    // The runtime's own pthread_mutex_lock, which forwards to glibc's once the runtime is up.
    int __interceptor_pthread_mutex_lock (pthread_mutex_t*);
}

namespace
{
void countAllocation (const volatile void*, std::size_t) noexcept
{
    noteAllocation();
}

// The variable exists so that its initializer installs the hooks during static initialization,
// before main runs.
[[maybe_unused]] const bool hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (countAllocation, noteFree) != 0;
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingDepth > 0)
        ++lockCount;
    return __interceptor_pthread_mutex_lock (mutex);
}

#else

// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
    int corvaneRealMutexLock (pthread_mutex_t*);
}
// Binds the private name to glibc's own lock. Calling pthread_mutex_lock from its replacement
// would recurse without end.
__asm__(".symver corvaneRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

namespace
{
// Calls __libc_malloc and not malloc, whose replacement would count the same request twice. A size
// of 0 becomes 1 because operator new may not return null, which malloc(0) is allowed to do.
void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* memory = __libc_malloc (size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Returns null on failure, so the throwing and the nothrow operators can share it.
void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    return __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size);
}

void release (void* memory) noexcept
{
    noteFree (memory);
    __libc_free (memory);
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
        // A resize counts as one allocation and no free, even if the block moves.
        return __libc_realloc (memory, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
    {
        // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16,
        // so 24 is refused. Refused requests are not counted.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL
        noteAllocation();
        *memory = __libc_memalign (alignment, size);
        return *memory == nullptr && size != 0 ? 12 : 0; // ENOMEM
    }

    void free (void* memory)
    {
        release (memory);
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
// Does not use allocate, which throws; here a failure has to come back as null.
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
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (void* memory = allocateAligned (size, alignment))
        return memory;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}
void operator delete (void* memory) noexcept
{
    release (memory);
}
void operator delete[] (void* memory) noexcept
{
    release (memory);
}
// The size and alignment that some forms of delete receive are not needed, as glibc frees by
// pointer alone.
void operator delete (void* memory, std::size_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::size_t) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept
{
    release (memory);
}

#endif

namespace corvane::testing
{
CountingScope::CountingScope()
{
    // With an outer scope opened at total 5 and an inner one at 7, a further allocation makes 8:
    // the outer reports 3 and the inner 1.
    atStart = { allocationCount, lockCount, freeCount };
    ++countingDepth;
}

// Has to run on the thread that opened the scope, because the depth it lowers is thread-local.
CountingScope::~CountingScope()
{
    --countingDepth;
}

Counts CountingScope::counts() const
{
    return { allocationCount - atStart.allocations, lockCount - atStart.locks, freeCount - atStart.frees };
}
} // namespace corvane::testing
