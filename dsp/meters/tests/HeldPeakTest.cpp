#include "dsp/meters/HeldPeak.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace corvane::dsp
{
namespace
{
TEST (HeldPeak, HoldsTheMaximumUntilTaken)
{
    HeldPeak peak;
    for (const float value : { 0.2f, 0.7f, 0.4f, std::nanf (""), -1.0f })
        peak.raise (value);
    EXPECT_EQ (peak.peek(), 0.7f);
    EXPECT_EQ (peak.take(), 0.7f);
    EXPECT_EQ (peak.take(), 0.0f);
}

TEST (HeldPeak, AValueRaisedWhileAnotherThreadTakesIsShownOnce)
{
    // Distinct values in a scrambled order, raised until the reader has taken many of them: a
    // value lower than the held one must never put the held one back after the reader took it.
    // Reading is one thread and writing another, so a loaded machine can starve either.
    constexpr long long count = 16777213; // a prime below 2^24, so every value is a distinct float
    constexpr std::size_t wanted = 200000;
    HeldPeak peak;
    std::atomic<bool> reading { false }, done { false };
    std::atomic<std::size_t> takes { 0 };
    std::vector<float> taken;
    taken.reserve (wanted + 1);
    std::thread reader (
        [&]
        {
            reading.store (true);
            while (!done.load (std::memory_order_relaxed))
                if (const float value = peak.take(); value > 0.0f && taken.size() < wanted)
                {
                    taken.push_back (value);
                    takes.store (taken.size(), std::memory_order_relaxed);
                }
        });
    while (!reading.load())
        std::this_thread::yield();
    for (long long k = 0; k < count && takes.load (std::memory_order_relaxed) < wanted; ++k)
    {
        peak.raise ((float) (k * 7919 % count + 1));
        // Every batch waits for the reader to take, so a starved reader still meets many raises.
        if (k % 4096 == 4095)
            for (const auto before = takes.load(); takes.load() == before && peak.peek() != 0.0f;)
                std::this_thread::yield();
    }
    done.store (true);
    reader.join();

    ASSERT_GT (taken.size(), 1000u);
    EXPECT_EQ (std::set<float> (taken.begin(), taken.end()).size(), taken.size())
        << "a value was shown twice";
}
} // namespace
} // namespace corvane::dsp
