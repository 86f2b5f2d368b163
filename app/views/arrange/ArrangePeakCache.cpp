/*
 * Keeps waveform pyramids in step with the decoded audio they were built from. request prunes the
 * entries, marks new ones pending and returns jobs; startPeakJob builds each on the pool and posts
 * the result back, where apply can store it for cachedPeaksFor to serve. The document generation
 * and the identity of the sample are checked on the way in and again on the way out, so a late
 * result cannot replace newer state.
 */
#include "app/views/arrange/ArrangePeakCache.h"

#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/AudioPeaksPool.h"

#include <juce_events/juce_events.h>

namespace mirelo
{
namespace
{
bool sameSource (const std::weak_ptr<const DecodedSample>& held,
                 const std::shared_ptr<const DecodedSample>& now)
{
    // An expired weak pointer locks to null, so without the null test a vanished source would
    // match a missing sample.
    return now != nullptr && held.lock() == now;
}
} // namespace

std::vector<ArrangePeakCache::Job> ArrangePeakCache::request (juce::int64 currentGeneration,
                                                              const juce::StringArray& refs,
                                                              const juce::ValueTree& assets,
                                                              const DecodedLookup& decodedSample)
{
    if (currentGeneration != generation)
    {
        // Pending entries go too; results still being built for them are refused by apply because
        // their generation differs.
        entries.clear();
        generation = currentGeneration;
    }
    juce::StringArray distinct;
    for (const auto& ref : refs)
        distinct.addIfNotAlreadyThere (ref);
    for (auto it = entries.begin(); it != entries.end();)
        it = distinct.contains (it->first) ? std::next (it) : entries.erase (it);

    std::vector<Job> jobs;
    // Without a lookup the pruning above still takes effect, but no job can start.
    if (!decodedSample)
        return jobs;
    for (const auto& ref : distinct)
    {
        if (ref.isEmpty())
            continue;
        const auto decoded = decodedSample (assets.getChildWithProperty (ids::id, ref));
        const auto existing = entries.find (ref);
        if (existing != entries.end())
        {
            // Covers pending and finished entries alike, so repeated requests do not build the
            // same sample twice.
            if (sameSource (existing->second.source, decoded))
                continue;
            // Erased before the null test below, so an asset whose audio is gone keeps no old
            // peaks.
            entries.erase (existing);
        }
        if (decoded == nullptr)
            continue;
        // The entry holds the sample weakly and does not keep it in memory, while the job holds it
        // strongly so that it outlives the build.
        entries[ref] = { true, decoded, nullptr };
        jobs.push_back ({ ref, generation, decoded });
    }
    return jobs;
}

bool ArrangePeakCache::apply (const Result& result, juce::int64 currentGeneration)
{
    // Both are compared because the document may have moved on before request has brought the
    // cache's own generation up to date.
    if (result.job.generation != currentGeneration || result.job.generation != generation)
        return false;
    const auto found = entries.find (result.job.assetId);
    // A second result for the same job fails the pending test, and one built from a replaced
    // sample fails the source test.
    if (found == entries.end() || !found->second.pending ||
        !sameSource (found->second.source, result.job.sample))
        return false;
    found->second.pending = false;
    found->second.peaks = result.peaks;
    return true;
}

std::shared_ptr<const AudioPeakPyramid>
ArrangePeakCache::cachedPeaksFor (const juce::String& assetId, juce::int64 currentGeneration,
                                  const juce::ValueTree& assets, const DecodedLookup& decodedSample) const
{
    if (currentGeneration != generation || !decodedSample)
        return nullptr;
    const auto found = entries.find (assetId);
    if (found == entries.end() || found->second.peaks == nullptr)
        return nullptr;
    const auto asset = assets.getChildWithProperty (ids::id, assetId);
    // Looks the sample up afresh, so peaks of replaced audio are withheld even before the next
    // request drops them.
    if (!asset.isValid() || !sameSource (found->second.source, decodedSample (asset)))
        return nullptr;
    return found->second.peaks;
}

void startPeakJob (ArrangePeakCache::Job job, std::function<void (ArrangePeakCache::Result)> deliver)
{
    audioPeaksPool().addJob (
        [job = std::move (job), deliver = std::move (deliver)]() mutable
        {
            // Runs on a pool thread and touches only the job's own data. The sample must not be
            // null, which request ensures by skipping assets without decoded audio.
            ArrangePeakCache::Result result { job, std::make_shared<const AudioPeakPyramid> (
                                                       AudioPeakPyramid::build (*job.sample)) };
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return;
            juce::MessageManager::callAsync ([result = std::move (result), deliver = std::move (deliver)]
                                             { deliver (result); });
        });
}
} // namespace mirelo
