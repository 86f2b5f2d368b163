#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace corvane::sampler
{
/** A fixed ring between one writing and one reading thread. Of its Size entries it holds at most
    Size - 1 items; a push onto a full ring is refused. */
template <typename T, std::size_t Size>
class SpscRing
{
public:
    /** Writer only. */
    bool push (T value)
    {
        const auto tail = writeIndex.load (std::memory_order_relaxed);
        const auto next = (tail + 1) % Size;
        if (next == readIndex.load (std::memory_order_acquire))
            return false;
        entries[tail] = value;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Reader only. */
    bool pop (T& value)
    {
        const auto head = readIndex.load (std::memory_order_relaxed);
        if (head == writeIndex.load (std::memory_order_acquire))
            return false;
        value = entries[head];
        readIndex.store ((head + 1) % Size, std::memory_order_release);
        return true;
    }

    /** Reader only: nothing to pop. */
    bool empty() const
    {
        return readIndex.load (std::memory_order_relaxed) == writeIndex.load (std::memory_order_acquire);
    }

private:
    std::array<T, Size> entries {};
    std::atomic<std::size_t> readIndex { 0 };
    std::atomic<std::size_t> writeIndex { 0 };
};
} // namespace corvane::sampler
