/*
 * Checks the pair of functions that copy a row of atomics into plain floats and later tell whether
 * the atomics still hold that copy. One test changes a single slot per case, the other checks that
 * the copy follows the order of the sources.
 */
#include "plugin/parameters/ParameterRows.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::plugin
{
namespace
{
TEST (RawValues, AnyMovedValueIsToldFromOneReadAgain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 5> taken { 1.0f, -18.0f, nan, 0.0f, 100.0f };
    struct Case
    {
        const char* what;
        std::size_t at;
        float now;
        bool held;
    };
    // The NaN and zero cases rule out a plain == per value: NaN == NaN is false, yet that case
    // must hold, and 0.0f == -0.0f is true, yet that case must count as moved.
    const Case cases[] = {
        { "read again", 0, 1.0f, true },
        { "the first moved", 0, 1.5f, false },
        { "the last moved", 4, 99.99f, false },
        { "a NaN stays", 2, nan, true },
        { "a NaN became a number", 2, 0.0f, false },
        { "a zero changed its sign", 3, -0.0f, false },
    };
    for (const auto& c : cases)
    {
        std::array<std::atomic<float>, 5> values;
        std::array<const std::atomic<float>*, 5> sources;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            values[i].store (taken[i]);
            sources[i] = &values[i];
        }
        values[c.at].store (c.now);
        EXPECT_EQ (stillHold (sources, taken), c.held) << c.what;
    }
}

TEST (RawValues, ReadsEverySourceInItsPlace)
{
    std::atomic<float> first { 0.25f }, second { -3.0f }, third { 7.0f };
    const std::array<const std::atomic<float>*, 3> sources { &third, &first, &second };
    EXPECT_EQ (rawValues (sources), (std::array<float, 3> { 7.0f, 0.25f, -3.0f }));
}
} // namespace
} // namespace corvane::plugin
