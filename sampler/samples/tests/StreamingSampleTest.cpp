/*
 * Tests playback from disk by taking the audio thread's part on the test thread and running
 * service in one of three ways: on a looping Worker, for an exact number of requests through
 * serviceOnWorker, or directly between reads. The exact counts make underruns and read errors
 * predictable, while the looping worker tests both sides running at once. Block numbers in the
 * tests come from dividing the frame index by 1024.
 */
#include "sampler/samples/StreamingSample.h"
#include "sampler/samples/tests/WavFixtures.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace corvane::sampler
{
namespace
{
using namespace fixtures;

/** The streaming worker as the sampler runs it: service until asked to stop, idling 1 ms. */
class Worker
{
public:
    explicit Worker (Sample& sample)
        : thread (
              [this, &sample]
              {
                  while (!stop.load())
                      if (!sample.service())
                          std::this_thread::sleep_for (std::chrono::milliseconds (1));
              })
    {
    }

    // Joins before the sample goes away, provided that the Worker is declared after the sample, as
    // the thread holds a reference to it.
    ~Worker()
    {
        stop = true;
        thread.join();
    }

private:
    // Declared before the thread so that it is initialised when the loop first reads it.
    std::atomic<bool> stop { false };
    std::thread thread;
};

/** Services exactly `count` requests on a thread of its own, then returns. */
void serviceOnWorker (Sample& sample, int count)
{
    // Calls that find nothing to do are not counted, so this spins forever if fewer than count
    // requests come. The join makes the worker's results visible to the caller.
    std::thread worker (
        [&]
        {
            for (int done = 0; done < count;)
                if (sample.service())
                    ++done;
        });
    worker.join();
}

TEST (StreamingSample, ShortFileIsAnsweredFromThePreload)
{
    const auto path = freshFolder ("short") / "short.wav";
    // One frame less than the preload, so the whole file is in memory.
    countingWav (path, 4095, 2);
    StreamingSample sample (path);
    EXPECT_TRUE (sample.needsWorker());
    for (std::uint64_t f = 0; f < 4095; ++f)
    {
        const auto read = sample.frame (f);
        ASSERT_TRUE (read.delivered) << f;
        ASSERT_EQ (read.value.right, countingValue (f, 1)) << f;
    }
    EXPECT_TRUE (sample.frame (4095).delivered);
    EXPECT_FALSE (sample.service()); // nothing was ever requested
    EXPECT_EQ (sample.underruns(), 0u);
}

TEST (StreamingSample, UnrequestedBlockIsSilentOnceThenArrives)
{
    const auto path = freshFolder ("stream") / "long.wav";
    countingWav (path, 20000, 2);
    StreamingSample sample (path);
    EXPECT_EQ (sample.info().frames, 20000u);

    const auto first = sample.frame (10000);
    EXPECT_FALSE (first.delivered);
    EXPECT_EQ (first.value.left, 0.0f);
    EXPECT_EQ (sample.underruns(), 1u);

    // The block and the ones read ahead after it were requested: blocks 9 to 13.
    static_assert (StreamingSample::readAheadBlocks == 4);
    // Frame 10000 lies in block 9, which starts at 9216. With four blocks ahead that makes five
    // requests, the last block ending at frame 14335.
    serviceOnWorker (sample, 5);
    EXPECT_FALSE (sample.service());

    for (std::uint64_t f : { 10000u, 9216u, 11263u, 14335u })
    {
        const auto read = sample.frame (f);
        EXPECT_TRUE (read.delivered) << f;
        EXPECT_EQ (read.value.left, countingValue (f, 0)) << f;
        EXPECT_EQ (read.value.right, countingValue (f, 1)) << f;
    }
    EXPECT_EQ (sample.underruns(), 1u);
    // Nothing has been serviced since, so block 14, which starts here, cannot have arrived.
    EXPECT_FALSE (sample.frame (14336).delivered) << "one block past the read-ahead";
    EXPECT_EQ (sample.underruns(), 2u);
    EXPECT_EQ (sample.readErrors(), 0u);
}

TEST (StreamingSample, PlaysThroughWithARunningWorker)
{
    const auto path = freshFolder ("through") / "long.wav";
    countingWav (path, 60000, 1);
    StreamingSample sample (path);
    Worker worker (sample);
    for (std::uint64_t f = 0; f < 60000; ++f)
    {
        auto read = sample.frame (f);
        // An underrun is silence; wait for the worker, as the next audio block would.
        while (!read.delivered)
        {
            ASSERT_EQ (read.value.left, 0.0f);
            std::this_thread::sleep_for (std::chrono::microseconds (100));
            read = sample.frame (f);
        }
        ASSERT_EQ (read.value.left, countingValue (f, 0)) << f;
    }
    EXPECT_EQ (sample.readErrors(), 0u);
}

TEST (StreamingSample, BlocksLeftTheCacheAreAskedForAgain)
{
    const auto path = freshFolder ("revisit") / "long.wav";
    // Blocks 0 to 3 are the preload, so the loop starts at 4. The 20 blocks up to 23 compete for 8
    // cache slots.
    countingWav (path, 24 * 1024, 2);
    StreamingSample sample (path);
    // Twice over more blocks than the cache holds, so the second pass finds them evicted.
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint64_t block = 4; block < 24; ++block)
        {
            const auto f = block * 1024 + 7;
            for (int i = 0; i < 3; ++i) // repeated reads of a block must not forget to ask
                sample.frame (f);
            // Empties the queue, read-ahead included, so the next read must find its block.
            while (sample.service())
            {
            }
            const auto read = sample.frame (f);
            ASSERT_TRUE (read.delivered) << pass << " " << block;
            ASSERT_EQ (read.value.left, countingValue (f, 0)) << pass << " " << block;
        }
    EXPECT_EQ (sample.readErrors(), 0u);
}

TEST (StreamingSample, ReadErrorPlaysSilenceAndCounts)
{
    const auto path = freshFolder ("broken") / "long.wav";
    countingWav (path, 20000, 1);
    StreamingSample sample (path);
    // The file loses its tail after it was opened.
    std::filesystem::resize_file (path, 44 + 2 * 8000);

    EXPECT_FALSE (sample.frame (12000).delivered);
    // Frame 12000 is in block 11, and the file now ends after frame 7999. The two requests
    // serviced both lie past the cut, hence two read errors.
    serviceOnWorker (sample, 2);
    const auto read = sample.frame (12000);
    // A block that failed to read is delivered as silence instead of staying an underrun.
    EXPECT_TRUE (read.delivered);
    EXPECT_EQ (read.value.left, 0.0f);
    EXPECT_EQ (sample.readErrors(), 2u);
    EXPECT_EQ (sample.frame (100).value.left, countingValue (100, 0)); // the preload is intact
}

TEST (StreamingSample, FrameAllocatesNothing)
{
    const auto path = freshFolder ("alloc") / "long.wav";
    countingWav (path, 40000, 2);
    StreamingSample sample (path);
    Worker worker (sample);

    // Opened after the file and the thread are set up, so that their allocations do not count.
    testing::CountingScope scope;
    std::uint64_t delivered = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (std::uint64_t f = 0; f < 40000; f += 3)
            delivered += sample.frame (f).delivered ? 1 : 0;
    // The last frame, one past the end and one in the preload take the remaining paths through
    // frame.
    sample.frame (39999);
    sample.frame (40000);
    sample.frame (5);
    const auto counts = scope.counts();
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.locks, 0);
    // Guards against a pass in which no read was ever delivered.
    EXPECT_GT (delivered, 0u);
}
} // namespace
} // namespace corvane::sampler
