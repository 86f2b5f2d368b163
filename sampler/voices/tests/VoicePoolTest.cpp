/*
 * Checks which slot a voice pool hands out: a matching voice's own, a free one, or one stolen once
 * all are taken. Each test sizes its own pool and passes start times by hand, so ages are exact.
 * The index that allocate returns is the main evidence, and at() shows what a slot holds
 * afterwards.
 */
#include "sampler/voices/VoicePool.h"

#include <gtest/gtest.h>

namespace corvane::sampler
{
namespace
{
TEST (VoicePool, ResizeToZeroGivesOneSlot)
{
    VoicePool pool;
    EXPECT_EQ (pool.allocate (60, 1, 100, 0, 0), -1);
    pool.resize (0);
    EXPECT_EQ (pool.size(), 1u);
    EXPECT_EQ (pool.allocate (60, 1, 100, 0, 0), 0);
}

TEST (VoicePool, OneSlotIsStolenEvenWhileHeld)
{
    VoicePool pool;
    pool.resize (1);
    EXPECT_EQ (pool.allocate (60, 1, 100, 0, 0), 0);
    EXPECT_EQ (pool.allocate (62, 1, 100, 10, 0), 0);
    EXPECT_EQ (pool.at (0).note, 62);
    EXPECT_TRUE (pool.at (0).held);
    EXPECT_EQ (pool.at (0).startTime, 10u);
}

TEST (VoicePool, SameKeyChannelAndRegionReuseTheirSlot)
{
    struct Case
    {
        const char* name;
        int note, channel;
        std::uint32_t id;
        int expected;
    };
    const Case cases[] = {
        { "same key, channel and region", 60, 1, 3, 0 },
        { "another channel", 60, 2, 3, 1 },
        { "another region", 60, 1, 4, 1 },
        { "another key", 61, 1, 3, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoicePool pool;
        pool.resize (4);
        // This voice sits in slot 0, so an expected 0 means it was reused and 1 that a free slot
        // was taken.
        pool.allocate (60, 1, 100, 0, 3);
        pool.release (60, 1); // released voices are retriggered too
        EXPECT_EQ (pool.allocate (c.note, c.channel, 100, 5, c.id), c.expected);
    }
}

TEST (VoicePool, StealingSparesHeldNotes)
{
    struct Case
    {
        const char* name;
        float levels[3]; // negative: no level reported
        // Bit n releases slot n: 0b110 releases slots 1 and 2 and leaves slot 0 held.
        int releasedMask;
        int expected;
    };
    const Case cases[] = {
        { "a released voice goes before held ones", { -1, -1, -1 }, 0b100, 2 },
        { "without levels the oldest released goes", { -1, -1, -1 }, 0b110, 1 },
        { "with levels the quietest released goes", { 0.5f, 0.4f, 0.1f }, 0b110, 2 },
        { "equal levels go to the lower slot", { 0.1f, 0.3f, 0.3f }, 0b110, 1 },
        { "all held: the oldest", { 0.9f, 0.1f, 0.1f }, 0b000, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoicePool pool;
        pool.resize (3);
        for (int slot = 0; slot < 3; ++slot)
        {
            // Start times 0, 10 and 20 make the lower slot the older. Slot 1 may already be
            // released when slot 2 is filled, so this also shows that a free slot is taken before
            // any is stolen.
            ASSERT_EQ (pool.allocate (60 + slot, 1, 100, (std::uint64_t) slot * 10, 0), slot);
            if (c.releasedMask & (1 << slot))
                pool.release (60 + slot, 1);
            if (c.levels[slot] >= 0.0f)
                pool.setLevel (slot, c.levels[slot]);
        }
        EXPECT_EQ (pool.allocate (70, 1, 100, 100, 0), c.expected);
    }
}

TEST (VoicePool, MinimumAgeProtectsYoungVoices)
{
    VoicePool pool;
    pool.resize (2);
    pool.minimumAge = 50;
    pool.allocate (60, 1, 100, 0, 0);
    pool.allocate (61, 1, 100, 80, 0);
    pool.release (61, 1);
    // The released voice is too young, so the oldest old-enough one goes though it is held.
    EXPECT_EQ (pool.chooseVictim (100), -1);
    // At time 100 slot 1 is 20 old, below the minimum of 50, and slot 0 is 100 old. chooseVictim
    // offers neither, yet allocate still takes slot 0.
    EXPECT_EQ (pool.allocate (62, 1, 100, 100, 0), 0);
}

TEST (VoicePool, StopAndOutOfRangeSlots)
{
    VoicePool pool;
    pool.resize (2);
    pool.allocate (60, 1, 100, 0, 7);
    // Only slots 0 and 1 exist: calls on others must leave slot 0 playing, and at() answers them
    // with an idle voice.
    pool.stop (5);
    pool.setLevel (-1, 1.0f);
    EXPECT_TRUE (pool.at (0).active);
    EXPECT_FALSE (pool.at (9).active);
    EXPECT_EQ (pool.at (9).note, -1);
    pool.stop (0);
    EXPECT_FALSE (pool.at (0).active);
    EXPECT_EQ (pool.at (0).channel, -1);
    EXPECT_EQ (pool.allocate (61, 1, 100, 1, 0), 0);
    pool.clear();
    EXPECT_FALSE (pool.at (0).active);
}
} // namespace
} // namespace corvane::sampler
