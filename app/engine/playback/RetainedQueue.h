#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace mirelo
{
/** Entries published to the audio thread and kept alive until it has moved past them, oldest
    first with strictly increasing versions. A deque, so an entry the audio thread may point at
    never moves while it is queued. Entry needs a `version` field. Message thread only. */
template <typename Entry>
class RetainedQueue
{
public:
    /** Appends at the back and returns the entry at its final address. */
    const Entry& append (Entry entry)
    {
        entries.push_back (std::move (entry));
        return entries.back();
    }

    /** Drops the entries older than the version the audio thread acknowledged; the newest one
        always stays, because it is the one the audio thread reads next. */
    void dropOlderThan (std::int64_t acknowledgedVersion)
    {
        while (entries.size() >= 2 && entries.front().version < acknowledgedVersion)
            entries.pop_front();
    }

    /** Only for when the audio thread is known not to run. */
    void dropAllButLatest()
    {
        while (entries.size() >= 2)
            entries.pop_front();
    }

    std::size_t size() const noexcept { return entries.size(); }

    std::vector<std::int64_t> versions() const
    {
        std::vector<std::int64_t> result;
        for (const auto& entry : entries)
            result.push_back (entry.version);
        return result;
    }

private:
    std::deque<Entry> entries;
};
} // namespace mirelo
