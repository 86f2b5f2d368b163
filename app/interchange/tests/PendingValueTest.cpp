/*
 * Checks a value that can be replaced at once or held back until a count is reached. The first two
 * tests are tables of states before and after a single call, with a fresh value for each row. The
 * closing loop instead runs offer and commit in sequence on one value, to show that a commit
 * leaves it ready for the next offer.
 */
#include "app/interchange/PendingValue.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// The three fields of a PendingValue. When nothing waits, pending is empty and dueTime is 0.
struct State
{
    const char* current;
    const char* pending;
    std::uint64_t dueTime;
};

void expectState (const PendingValue& value, const State& expected, const char* label)
{
    EXPECT_EQ (value.current, juce::String (expected.current)) << label;
    EXPECT_EQ (value.pending, juce::String (expected.pending)) << label;
    EXPECT_EQ (value.dueTime, expected.dueTime) << label;
}

// Makes a deferral that answers the same count however often it is asked.
std::function<std::uint64_t()> dueAt (std::uint64_t due)
{
    return [due] { return due; };
}

TEST (PendingValue, OfferTakesDefersOrIgnores)
{
    struct Case
    {
        const char* name;
        State before;
        const char* value;
        std::function<std::uint64_t()> deferral;
        int result;
        State after;
    };
    // Results are 0 for no change, 1 for taken at once and 2 for waiting. An offer during a wait
    // replaces only the pending text: the due count stays 7 although the new deferral says 99.
    // Offering the current value again does not cancel the wait, and an empty text is a value like
    // any other.
    const Case cases[] = {
        { "the current value", { "a", "", 0 }, "a", dueAt (7), 0, { "a", "", 0 } },
        { "no deferral", { "a", "", 0 }, "b", nullptr, 1, { "b", "", 0 } },
        { "a deferral that answers 0", { "a", "", 0 }, "b", dueAt (0), 1, { "b", "", 0 } },
        { "a deferral with a due count", { "a", "", 0 }, "b", dueAt (7), 2, { "a", "b", 7 } },
        { "while deferred", { "a", "b", 7 }, "c", dueAt (99), 2, { "a", "c", 7 } },
        { "while deferred, back to current", { "a", "b", 7 }, "a", nullptr, 2, { "a", "a", 7 } },
        { "an empty value", { "a", "", 0 }, "", nullptr, 1, { "", "", 0 } },
    };
    for (const auto& c : cases)
    {
        PendingValue value { c.before.current, c.before.pending, c.before.dueTime };
        EXPECT_EQ (value.offer (c.value, c.deferral), c.result) << c.name;
        expectState (value, c.after, c.name);
    }
}

TEST (PendingValue, CommitsOnceTheDueCountIsReached)
{
    struct Case
    {
        const char* name;
        State before;
        std::uint64_t now;
        bool committed;
        State after;
    };
    // In the first row now equals dueTime, both being 0, yet nothing may commit: a due count of 0
    // means that nothing waits.
    const Case cases[] = {
        { "nothing waits", { "a", "", 0 }, 0, false, { "a", "", 0 } },
        { "nothing waits, late", { "a", "", 0 }, 5000, false, { "a", "", 0 } },
        { "one short", { "a", "b", 1000 }, 999, false, { "a", "b", 1000 } },
        { "exactly due", { "a", "b", 1000 }, 1000, true, { "b", "", 0 } },
        { "past due", { "a", "b", 1000 }, 1001, true, { "b", "", 0 } },
    };
    for (const auto& c : cases)
    {
        // Both calls must agree on every row. Each gets its own value because a commit changes it.
        for (bool viaResolve : { false, true })
        {
            PendingValue value { c.before.current, c.before.pending, c.before.dueTime };
            EXPECT_EQ (viaResolve ? value.resolve (c.now) : value.commitIfDue (c.now), c.committed) << c.name;
            expectState (value, c.after, c.name);
        }
    }

    for (bool viaResolve : { false, true })
    {
        PendingValue value;
        const auto commit = [&] (std::uint64_t now)
        { return viaResolve ? value.resolve (now) : value.commitIfDue (now); };
        EXPECT_EQ (value.offer ("b", dueAt (1000)), 2);
        EXPECT_FALSE (commit (999));
        EXPECT_TRUE (commit (1000));
        // The commit at 1000 cleared the due count, so a later count does not commit again and the
        // next offer without a deferral is taken at once.
        EXPECT_FALSE (commit (1001));
        expectState (value, { "b", "", 0 }, "after the commit");
        EXPECT_EQ (value.offer ("c", nullptr), 1);
        EXPECT_EQ (value.current, "c");
    }
}
} // namespace
} // namespace mirelo
