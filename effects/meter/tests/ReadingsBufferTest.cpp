/*
 * Checks the hand-over of Readings records through publish and take, first on one thread and then
 * against a second thread that publishes without pause. stamp spreads one number over several
 * fields, so a take that mixed two records would show values that disagree. resetGeneration serves
 * as the record's number in both tests.
 */
#include "effects/meter/ReadingsBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace corvane::meter
{
namespace
{
/** A record whose stamp is written into its first and last fields, so that a torn copy shows. */
void stamp (Readings& readings, std::uint64_t value)
{
    readings.sampleRate = (double) value;
    readings.resetGeneration = value;
    // Both remainders stay below 2^24, where float holds integers exactly, so the threaded test
    // can compare them without a tolerance.
    readings.spectrum.fill ((float) (value % 1000003));
    readings.history.fill ((float) (value % 999983));
    readings.nonFiniteCount = value;
}

TEST (ReadingsBuffer, NothingIsTakenBeforeAPublishAndEachPublishIsTakenOnce)
{
    ReadingsBuffer buffer;
    Readings out;
    // The 77 must survive the failed take below, which may not touch its argument.
    stamp (out, 77);
    EXPECT_FALSE (buffer.take (out));
    EXPECT_EQ (out.resetGeneration, 77u);

    for (std::uint64_t i = 1; i <= 5; ++i)
    {
        Readings in;
        stamp (in, i);
        buffer.publish (in);
        ASSERT_TRUE (buffer.take (out));
        EXPECT_EQ (out.resetGeneration, i);
        EXPECT_FALSE (buffer.take (out));
    }
    // Of several publishes the newest is taken.
    for (std::uint64_t i = 10; i <= 13; ++i)
    {
        Readings in;
        stamp (in, i);
        buffer.publish (in);
    }
    ASSERT_TRUE (buffer.take (out));
    EXPECT_EQ (out.resetGeneration, 13u);
}

TEST (ReadingsBuffer, RecordsTakenWhileAnotherThreadPublishesAreWholeAndNeverOlder)
{
    ReadingsBuffer buffer;
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> published { 0 };
    std::thread audio (
        [&]
        {
            Readings in;
            for (std::uint64_t i = 1; !stop.load(); ++i)
            {
                stamp (in, i);
                buffer.publish (in);
                published.store (i);
            }
        });

    std::mt19937 random (7);
    std::uint64_t last = 0;
    int taken = 0;
    Readings out;
    while (taken < 2000)
    {
        // The varying wait moves the take to different moments of a publish; the fence keeps the
        // compiler from dropping the empty loop.
        for (int spin = (int) (random() % 2000); spin > 0; --spin)
            std::atomic_signal_fence (std::memory_order_seq_cst);
        if (!buffer.take (out))
        {
            std::this_thread::yield();
            continue;
        }
        ++taken;
        const auto value = out.resetGeneration;
        ASSERT_EQ (out.sampleRate, (double) value);
        ASSERT_EQ (out.nonFiniteCount, value);
        ASSERT_EQ (out.spectrum.back(), (float) (value % 1000003));
        ASSERT_EQ (out.history.front(), (float) (value % 999983));
        ASSERT_GT (value, last);
        last = value;
    }
    stop = true;
    audio.join();
    // A record can be taken before its number is stored in published, so the two are compared
    // after the join.
    EXPECT_LE (last, published.load());
}
} // namespace
} // namespace corvane::meter
