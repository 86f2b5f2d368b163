/*
 * Checks the cache that holds waveform peaks for the audio assets in use. A request returns jobs
 * for assets that have neither peaks nor a pending job, a job turns decoded audio into a peak
 * pyramid, and apply stores the result if it still fits. The document generation and the decoded
 * sample decide whether it fits. Two tests build results directly; the last one uses the real
 * thread pool and message loop.
 */
#include "app/views/arrange/ArrangePeakCache.h"

#include "app/project/document/ProjectIds.h"
#include "app/views/arrange/AudioPeaksPool.h"
#include "testing/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace mirelo
{
namespace
{
// Silence with a single 0.5 in the middle, so the expected peaks are known. Each call makes a new
// object, even for equal lengths, and frames must be at least 1 for the middle to exist.
std::shared_ptr<const DecodedSample> makeSample (int frames)
{
    auto sample = std::make_shared<DecodedSample>();
    sample->numChannels = 1;
    sample->numFrames = frames;
    sample->sampleRate = 48000.0;
    sample->audio.setSize (1, frames);
    sample->audio.clear();
    sample->audio.setSample (0, frames / 2, 0.5f);
    return sample;
}

struct PeakCacheFixture : public ::testing::Test
{
    juce::ValueTree assets { ids::ASSETS };
    std::map<juce::String, std::shared_ptr<const DecodedSample>> decoded;
    ArrangePeakCache cache;

    // Looks in the map at call time, so replacing an entry in decoded acts like newly loaded
    // audio. An unknown id gives null.
    ArrangePeakCache::DecodedLookup lookup =
        [this] (juce::ValueTree asset) -> std::shared_ptr<const DecodedSample>
    {
        const auto found = decoded.find (asset[ids::id].toString());
        return found != decoded.end() ? found->second : nullptr;
    };

    void addAsset (const juce::String& id, int frames)
    {
        juce::ValueTree asset (ids::ASSET);
        asset.setProperty (ids::id, id, nullptr);
        assets.appendChild (asset, nullptr);
        decoded[id] = makeSample (frames);
    }

    // Does a job's work on the calling thread, which lets a test choose when the result arrives.
    static ArrangePeakCache::Result built (const ArrangePeakCache::Job& job)
    {
        return { job, std::make_shared<const AudioPeakPyramid> (AudioPeakPyramid::build (*job.sample)) };
    }
};

TEST_F (PeakCacheFixture, OneJobPerAssetAndSource)
{
    addAsset ("a", 100);
    addAsset ("b", 200);
    // A repeated id, an empty one and one without an asset add no jobs, and the order of first
    // mention is kept.
    auto jobs = cache.request (1, { "a", "b", "a", "", "missing" }, assets, lookup);
    ASSERT_EQ (jobs.size(), 2u);
    EXPECT_EQ (jobs[0].assetId, "a");
    EXPECT_EQ (jobs[1].assetId, "b");
    EXPECT_TRUE (cache.request (1, { "a", "b" }, assets, lookup).empty()) << "pending jobs are not repeated";

    EXPECT_TRUE (cache.apply (built (jobs[0]), 1));
    EXPECT_NE (cache.cachedPeaksFor ("a", 1, assets, lookup), nullptr);
    EXPECT_EQ (cache.cachedPeaksFor ("b", 1, assets, lookup), nullptr) << "still pending";
    EXPECT_FALSE (cache.apply (built (jobs[0]), 1)) << "already stored";

    // New decoded audio for "a": the waveform goes until the new job's result arrives.
    decoded["a"] = makeSample (300);
    jobs = cache.request (1, { "a", "b" }, assets, lookup);
    // Only "a" is asked for again, because the job for "b" is still pending.
    ASSERT_EQ (jobs.size(), 1u);
    EXPECT_EQ (cache.cachedPeaksFor ("a", 1, assets, lookup), nullptr);

    // No clip uses "b" any more: its entry and its late result go.
    cache.request (1, { "a" }, assets, lookup);
    EXPECT_EQ (cache.getEntries().count ("b"), 0u);
}

TEST_F (PeakCacheFixture, StaleResultsAreDropped)
{
    addAsset ("a", 100);
    const auto jobs = cache.request (1, { "a" }, assets, lookup);
    ASSERT_EQ (jobs.size(), 1u);
    const auto result = built (jobs[0]);

    EXPECT_FALSE (cache.apply (result, 2)) << "another project was opened";

    auto replaced = result;
    // Length and content are the same, but it is another object; the cache compares identity, not
    // audio.
    replaced.job.sample = makeSample (100);
    EXPECT_FALSE (cache.apply (replaced, 1)) << "built from other audio";

    // The next document's generation clears the cache and asks again.
    EXPECT_EQ (cache.request (2, { "a" }, assets, lookup).size(), 1u);
    // The sample is still the one the new job waits for, so only the older generation of this job
    // rules it out.
    EXPECT_FALSE (cache.apply (result, 2));
    // Without a lookup there is no decoded audio to work from, so no job is made and no peaks are
    // found.
    EXPECT_TRUE (cache.request (2, { "a" }, assets, nullptr).empty());
    EXPECT_EQ (cache.cachedPeaksFor ("a", 2, assets, nullptr), nullptr);
}

TEST_F (PeakCacheFixture, JobsRunOnTheNamedThreads)
{
    addAsset ("a", 4800);
    const auto jobs = cache.request (1, { "a" }, assets, lookup);
    ASSERT_EQ (jobs.size(), 1u);

    // Written on a pool thread and read here, so it must be atomic. The plain delivered flag is
    // enough for the callback, which runs on the message thread.
    std::atomic<bool> named { false };
    audioPeaksPool().addJob (
        [&named]
        {
            const auto* thread = juce::Thread::getCurrentThread();
            named = thread != nullptr && thread->getThreadName() == audioPeaksThreadName;
        });
    bool delivered = false;
    startPeakJob (jobs[0],
                  [this, &delivered] (ArrangePeakCache::Result result)
                  {
                      EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                      delivered = cache.apply (result, 1);
                  });
    // The result arrives as a message, so the loop must run messages rather than just wait; it
    // gives up after 200 rounds.
    for (int i = 0; i < 200 && !(delivered && named); ++i)
        corvane::testing::runMessages (10);
    EXPECT_TRUE (delivered);
    EXPECT_TRUE (named.load());
    const auto peaks = cache.cachedPeaksFor ("a", 1, assets, lookup);
    ASSERT_NE (peaks, nullptr);
    // The range over the whole sample finds the one raised frame at 2400, while silence gives the
    // minimum of 0.
    EXPECT_EQ (peaks->peakRange (0, 4800, 1.0), (AudioPeakPyramid::Bin { 0.0f, 0.5f }));
}
} // namespace
} // namespace mirelo
