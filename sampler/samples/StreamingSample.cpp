#include "sampler/samples/StreamingSample.h"

#include <algorithm>

namespace corvane::sampler
{
struct StreamingSample::State
{
    /** Free cache slots kept for the worker after arrivals: enough for the read-ahead but the
        one block the collecting call reads. */
    static constexpr int freeSlotsKept = readAheadBlocks - 1;

    struct CacheSlot
    {
        std::vector<StereoFrame> frames = std::vector<StereoFrame> (blockFrames);
        std::int64_t block = -1; // written by the worker before the slot is handed back
    };

    struct ResidentEntry
    {
        int slot = -1;
        std::int64_t block = -1;
        std::uint64_t stamp = 0;
    };

    explicit State (const std::filesystem::path& path)
        : reader (path)
        , frames (reader.info().frames)
        , preload ((std::size_t) std::min<std::uint64_t> (frames, preloadFrames))
    {
        reader.readFrames (0, preload.data(), preload.size());
        pending.fill (-1);
        for (int slot = 0; slot < cacheSlots; ++slot)
            freeSlots.push (slot);
    }

    int residentEntryOf (std::int64_t block) const
    {
        for (int i = 0; i < cacheSlots; ++i)
            if (entries[(std::size_t) i].slot >= 0 && entries[(std::size_t) i].block == block)
                return i;
        return -1;
    }

    int oldestEntry() const
    {
        int oldest = 0;
        for (int i = 1; i < cacheSlots; ++i)
            if (entries[(std::size_t) i].stamp < entries[(std::size_t) oldest].stamp)
                oldest = i;
        return oldest;
    }

    /** False when the request had to be dropped, so asking again may do something. */
    bool request (std::int64_t block)
    {
        const auto start = (std::uint64_t) block * blockFrames;
        if (start >= frames || start < preload.size() || residentEntryOf (block) >= 0)
            return true;
        auto freeEntry = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it)
        {
            if (*it == block)
                return true;
            if (*it < 0 && freeEntry == pending.end())
                freeEntry = it;
        }
        if (freeEntry == pending.end() || !requests.push (block))
            return false;
        *freeEntry = block;
        return true;
    }

    /** Asks for the block and the ones read ahead after it, unless all were asked for and
        nothing arrived since: the repeat would change nothing. */
    void requestAround (std::int64_t block, bool arrived)
    {
        if (!arrived && block == settledBlock)
            return;
        // Every request is made whatever the ones before it return.
        bool settled = true;
        for (std::int64_t b = block; b <= block + readAheadBlocks; ++b)
            settled = request (b) && settled;
        settledBlock = settled ? block : -1;
    }

    /** True when a slot arrived or was evicted, which may change what a request does. */
    bool collectFilled (std::int64_t reading)
    {
        // Every call that takes a slot leaves at most seven entries held, so with nothing to
        // take there is nothing to evict either.
        if (filledSlots.empty())
            return false;
        ++slotGeneration;
        int slot = -1;
        while (filledSlots.pop (slot))
        {
            const auto block = cache[(std::size_t) slot].block;
            std::replace (pending.begin(), pending.end(), block, std::int64_t (-1));

            int target = -1;
            for (int i = 0; i < cacheSlots && target < 0; ++i)
                if (entries[(std::size_t) i].slot < 0)
                    target = i;
            if (target < 0)
                target = oldestEntry();
            auto& entry = entries[(std::size_t) target];
            if (entry.slot >= 0)
                freeSlots.push (entry.slot);
            entry = { slot, block, ++useClock };
        }

        // Keep one slot free, so the worker always has somewhere to put the next request.
        const bool allHeld =
            std::all_of (entries.begin(), entries.end(), [] (auto& e) { return e.slot >= 0; });
        if (allHeld)
        {
            auto& evicted = entries[(std::size_t) oldestEntry()];
            freeSlots.push (evicted.slot);
            evicted = {};
        }
        // Beyond that, blocks outside the read window give way so the worker can fill the whole
        // read-ahead at once rather than one block per arrival.
        auto held = std::count_if (entries.begin(), entries.end(), [] (auto& e) { return e.slot >= 0; });
        for (; held > cacheSlots - freeSlotsKept; --held)
        {
            int oldest = -1;
            for (int i = 0; i < cacheSlots; ++i)
            {
                const auto& e = entries[(std::size_t) i];
                const bool inWindow = e.block >= reading && e.block <= reading + readAheadBlocks;
                if (e.slot >= 0 && !inWindow && (oldest < 0 || e.stamp < entries[(std::size_t) oldest].stamp))
                    oldest = i;
            }
            if (oldest < 0)
                break;
            freeSlots.push (entries[(std::size_t) oldest].slot);
            entries[(std::size_t) oldest] = {};
        }
        return true;
    }

    WavReader reader; // worker only, after construction
    const std::uint64_t frames;
    std::vector<StereoFrame> preload;
    std::array<CacheSlot, cacheSlots> cache;
    std::array<ResidentEntry, cacheSlots> entries;
    std::array<std::int64_t, pendingEntries> pending;
    SpscRing<std::int64_t, pendingEntries + 1> requests; // audio thread to worker
    SpscRing<int, cacheSlots + 1> freeSlots;             // audio thread to worker
    SpscRing<int, cacheSlots + 1> filledSlots;           // worker to audio thread
    std::uint64_t useClock = 0;
    std::int64_t settledBlock = -1;   // audio thread
    std::uint64_t slotGeneration = 0; // audio thread: moves whenever entries may have changed
    std::atomic<std::uint64_t> underrunCount { 0 };
    std::atomic<std::uint64_t> readErrorCount { 0 };
};

StreamingSample::StreamingSample (const std::filesystem::path& path)
    : state (std::make_unique<State> (path))
{
}

StreamingSample::~StreamingSample() = default;

SampleInfo StreamingSample::info() const
{
    return state->reader.info();
}

FrameRead StreamingSample::frame (std::uint64_t index)
{
    if (index >= state->frames)
        return {};
    const auto found = span (index);
    if (found.frames == nullptr)
        return { {}, false };
    return { found.frames[index - found.first], true };
}

StreamingSample::Span StreamingSample::span (std::uint64_t index)
{
    auto& s = *state;
    const auto block = (std::int64_t) (index / blockFrames);
    const bool arrived = s.collectFilled (block);
    s.requestAround (block, arrived);
    const auto first = (std::uint64_t) block * blockFrames;
    const auto end = std::min<std::uint64_t> (first + blockFrames, s.frames);
    // Preload spans end at block boundaries too, so the blocks after the preload are asked for
    // in time.
    if (index < s.preload.size())
        return { s.preload.data() + first, first, std::min<std::uint64_t> (end, s.preload.size()) };

    const int entry = s.residentEntryOf (block);
    if (entry < 0)
    {
        s.underrunCount.fetch_add (1, std::memory_order_relaxed);
        return {};
    }
    auto& resident = s.entries[(std::size_t) entry];
    resident.stamp = ++s.useClock;
    return { s.cache[(std::size_t) resident.slot].frames.data(), first, end };
}

const std::uint64_t& StreamingSample::generation() const
{
    return state->slotGeneration;
}

bool StreamingSample::service()
{
    auto& s = *state;
    if (s.requests.empty() || s.freeSlots.empty())
        return false;
    int slot = -1;
    std::int64_t block = -1;
    s.freeSlots.pop (slot);
    s.requests.pop (block);

    auto& cacheSlot = s.cache[(std::size_t) slot];
    cacheSlot.block = block;
    try
    {
        s.reader.readFrames ((std::uint64_t) block * blockFrames, cacheSlot.frames.data(), blockFrames);
    }
    catch (const std::exception&)
    {
        std::fill (cacheSlot.frames.begin(), cacheSlot.frames.end(), StereoFrame {});
        s.readErrorCount.fetch_add (1, std::memory_order_relaxed);
    }
    s.filledSlots.push (slot);
    return true;
}

std::uint64_t StreamingSample::underruns() const
{
    return state->underrunCount.load (std::memory_order_relaxed);
}

std::uint64_t StreamingSample::readErrors() const
{
    return state->readErrorCount.load (std::memory_order_relaxed);
}
} // namespace corvane::sampler
