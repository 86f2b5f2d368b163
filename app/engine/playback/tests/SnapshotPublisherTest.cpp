/*
 * Exercises the hand-over of snapshots from a publishing thread to an audio thread, above all the
 * moment at which the publisher lets go of an older one. The tests look at the held versions
 * through retainedVersions, and use weak pointers or a custom deleter to see when a snapshot
 * really dies. The single-threaded cases pin the retention rule down step by step. The last case
 * runs a real reader thread against a publishing loop, so that acknowledging races with
 * collecting.
 */
#include "app/engine/playback/SnapshotPublisher.h"

#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace mirelo
{
namespace
{
using Versions = std::vector<std::int64_t>;

std::shared_ptr<PlaybackSnapshot> snapshot()
{
    return std::make_shared<PlaybackSnapshot>();
}

TEST (SnapshotPublisher, VersionsCountUpFromOneAndAnEmptyReferenceChangesNothing)
{
    SnapshotPublisher publisher;
    EXPECT_EQ (publisher.readAndAcknowledge(), nullptr);
    // Zero marks a refused publish and cannot be mistaken for a version, since those start at 1.
    EXPECT_EQ (publisher.publish (nullptr), 0);
    EXPECT_TRUE (publisher.retainedVersions().empty());

    auto first = snapshot();
    EXPECT_EQ (publisher.publish (first), 1);
    EXPECT_EQ (first->version, 1);
    EXPECT_EQ (publisher.publish (snapshot()), 2);

    // The refused null uses up no number and replaces nothing: version 2 stays current and the
    // next real publish gets 3.
    EXPECT_EQ (publisher.publish (nullptr), 0);
    EXPECT_EQ (publisher.retainedVersions(), (Versions { 1, 2 }));
    EXPECT_EQ (publisher.readAndAcknowledge()->version, 2);
    EXPECT_EQ (publisher.publish (snapshot()), 3);
}

TEST (SnapshotPublisher, FreesOnlyWhatTheAudioSideHasMovedPast)
{
    SnapshotPublisher publisher;
    std::weak_ptr<PlaybackSnapshot> watched[3];
    for (auto& w : watched)
    {
        auto s = snapshot();
        w = s;
        // The pointer is moved in, so the test keeps no strong reference and an expired weak
        // pointer means the publisher itself let go.
        publisher.publish (std::move (s));
    }

    // No audio running: everything stays, whatever collect is asked.
    publisher.collect();
    EXPECT_EQ (publisher.retainedVersions(), (Versions { 1, 2, 3 }));

    // The audio side read version 2 before 3 was published and acknowledges it afterwards.
    SnapshotPublisher racing;
    racing.publish (snapshot());
    auto second = snapshot();
    const std::weak_ptr<PlaybackSnapshot> secondWatch = second;
    racing.publish (std::move (second));
    // Reading and acknowledging are separate calls here so that a publish can fall between them,
    // which readAndAcknowledge would not allow.
    const auto* inUse = racing.readCurrent();
    racing.publish (snapshot());
    racing.acknowledge (*inUse);
    racing.collect();
    // Acknowledging 2 releases only what is older. Version 1 goes, 2 stays because the reader may
    // still be using it, and 3 stays as the newest.
    EXPECT_EQ (racing.retainedVersions(), (Versions { 2, 3 }));
    EXPECT_FALSE (secondWatch.expired());

    // One acknowledgement of version 3 also covers 1 and 2, which were never read.
    EXPECT_EQ (publisher.readAndAcknowledge()->version, 3);
    publisher.collect();
    EXPECT_EQ (publisher.retainedVersions(), (Versions { 3 }));
    EXPECT_TRUE (watched[0].expired());
    EXPECT_TRUE (watched[1].expired());
    EXPECT_FALSE (watched[2].expired());
}

TEST (SnapshotPublisher, ACollectingPublishNeverDropsTheNewest)
{
    SnapshotPublisher publisher;
    publisher.publish (snapshot());
    publisher.readAndAcknowledge();
    publisher.publish (snapshot());
    // Version 1 is acknowledged but has nothing older to give up, so it survives the publish of 2.
    // Once 2 is acknowledged, publishing 3 drops 1 without any call to collect.
    EXPECT_EQ (publisher.retainedVersions(), (Versions { 1, 2 }));
    publisher.readAndAcknowledge();
    publisher.publish (snapshot());
    EXPECT_EQ (publisher.retainedVersions(), (Versions { 2, 3 }));
}

TEST (SnapshotPublisher, ReleaseAllButLatestKeepsOnlyTheNewest)
{
    struct Case
    {
        int publishes;
        Versions after;
    };
    for (const auto& c : { Case { 0, {} }, Case { 1, { 1 } }, Case { 4, { 4 } } })
    {
        SnapshotPublisher publisher;
        for (int i = 0; i < c.publishes; ++i)
            publisher.publish (snapshot());
        // Nothing has been read at this point, so this call does not wait for an acknowledgement
        // as collect does: four publishes leave only version 4.
        publisher.releaseAllButLatest();
        EXPECT_EQ (publisher.retainedVersions(), c.after) << c.publishes;
        publisher.collect();
        EXPECT_EQ (publisher.retainedVersions(), c.after) << c.publishes;
        if (c.publishes > 0)
        {
            EXPECT_EQ (publisher.readAndAcknowledge()->version, c.publishes);
        }
    }
}

TEST (SnapshotPublisher, TheAudioSideReadAllocatesAndLocksNothing)
{
    SnapshotPublisher publisher;
    publisher.publish (snapshot());
    // Counting starts after the publish, because creating and storing the snapshot may allocate;
    // only the reads are measured.
    corvane::testing::CountingScope scope;
    for (int block = 0; block < 100; ++block)
        ASSERT_NE (publisher.readAndAcknowledge(), nullptr);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}

// Snapshots live in slots that outlast the publisher, so the audio side can look at a freed
// one: the deleter only poisons the marker and notes the thread it ran on.
struct Slot
{
    static constexpr int alive = 0x600d;
    static constexpr int poisoned = 0xdead;

    PlaybackSnapshot snapshot;
    std::atomic<int> marker { alive };
};

TEST (SnapshotPublisher, NeverFreesASnapshotInUseNorOnTheAudioThread)
{
    constexpr int count = 20000;
    // Declared outside the publisher's block, so the slots are still there when the publisher's
    // destructor runs the last deleters.
    auto slots = std::make_unique<Slot[]> (count);
    std::atomic<bool> stop { false };
    std::atomic<long> usedAfterFree { 0 }, freedOnAudioThread { 0 }, blocks { 0 };
    // Set before the first publish. A deleter exists only once something is published, so none can
    // read this unset.
    std::thread::id audioThreadId;

    {
        SnapshotPublisher publisher;
        std::thread audio (
            [&]
            {
                while (!stop.load())
                {
                    const auto* s = publisher.readAndAcknowledge();
                    if (s == nullptr)
                        continue;
                    // Versions start at 1 and slots at 0, so version 1 belongs to slot 0. This
                    // holds because the loop below publishes the slots in order and nothing else
                    // publishes here.
                    auto& slot = slots[(size_t) (s->version - 1)];
                    if (slot.marker.load() != Slot::alive)
                        ++usedAfterFree;
                    // Stretches the time between the two marker checks, so a release in the middle
                    // of a block shows up in the second. The fence keeps the compiler from
                    // removing the loop.
                    for (int spin = 0; spin < 200; ++spin)
                        std::atomic_signal_fence (std::memory_order_seq_cst);
                    if (slot.marker.load() != Slot::alive)
                        ++usedAfterFree;
                    ++blocks;
                }
            });
        audioThreadId = audio.get_id();

        for (int i = 0; i < count; ++i)
        {
            auto& slot = slots[(size_t) i];
            publisher.publish (std::shared_ptr<PlaybackSnapshot> (&slot.snapshot,
                                                                  [&] (PlaybackSnapshot*)
                                                                  {
                                                                      if (std::this_thread::get_id() ==
                                                                          audioThreadId)
                                                                          ++freedOnAudioThread;
                                                                      slot.marker.store (Slot::poisoned);
                                                                  }));
            if (i % 3 == 0)
                publisher.collect();
            // Let the audio side run between bursts, so acknowledgements race the collecting.
            if (i % 500 == 0)
                for (const long seen = blocks.load(); blocks.load() == seen;)
                    std::this_thread::yield();
        }
        // The waits in the loop guarantee only 40 blocks (20000 / 500), so this makes sure the
        // reader has done at least 1000 before it is stopped.
        while (blocks.load() < 1000)
            std::this_thread::yield();
        stop = true;
        audio.join();

        EXPECT_LT (publisher.retainedVersions().size(), (size_t) count);
        // With the audio thread joined, this thread takes over the reader's role and acknowledges
        // the newest version, which lets collect drop everything before it.
        publisher.readAndAcknowledge();
        publisher.collect();
        EXPECT_EQ (publisher.retainedVersions(), (Versions { count }));
        EXPECT_EQ (slots[count - 1].marker.load(), Slot::alive);
    }

    EXPECT_EQ (usedAfterFree.load(), 0);
    EXPECT_EQ (freedOnAudioThread.load(), 0);
    // The publisher is gone by now, so even the newest slot, still alive a moment ago, must have
    // been released.
    for (int i = 0; i < count; ++i)
        ASSERT_EQ (slots[(size_t) i].marker.load(), Slot::poisoned) << i;
}
} // namespace
} // namespace mirelo
