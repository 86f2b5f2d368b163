/*
 * Runs four routing blocks with a listen request stored and expects no allocation and no lock.
 */
#include "effects/dynamics/listen/ListenRouting.h"
#include "effects/dynamics/tests/TestProcessor.h"
#include "testing/AllocationCounter.h"

#include <gtest/gtest.h>

namespace corvane::dynamics::testing
{
namespace
{
TEST (ListenRouting, RoutingFlagsAllocatesAndLocksNothing)
{
    TestProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.listenRequest = 2;
    // Counting starts after prepareToPlay, so preparation is left out. The fourth block takes the
    // reset path.
    corvane::testing::CountingScope scope;
    for (int block = 0; block < 4; ++block)
        routingFlags (processor, block == 3);
    EXPECT_EQ (scope.counts().allocations, 0);
    EXPECT_EQ (scope.counts().locks, 0);
}
} // namespace
} // namespace corvane::dynamics::testing
