/*
 * Sets a file's modification time to the nanosecond with utimensat and checks that lastModifiedMs
 * keeps the milliseconds, and that a missing file or an empty path gives 0.
 */
#include "platform/FileTimes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace corvane::platform
{
namespace
{
TEST (FileTimes, ReadsMillisecondsWithinTheSecond)
{
    juce::TemporaryFile temporary;
    const auto file = temporary.getFile();
    ASSERT_TRUE (file.replaceWithText ("x"));

    // 1700000000.250 and .750: one second to JUCE 7 on Linux, two times here.
    for (long nanos : { 250000000L, 750000000L })
    {
        const timespec times[2] = { { 1700000000, nanos }, { 1700000000, nanos } };
        ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
        // 250000000 ns / 1000000 is 250, so the first pass expects 1700000000250.
        EXPECT_EQ (lastModifiedMs (file), 1700000000000LL + nanos / 1000000);
    }

    EXPECT_EQ (lastModifiedMs (file.getSiblingFile ("missing-file")), 0);
    EXPECT_EQ (lastModifiedMs (juce::File()), 0);
}
} // namespace
} // namespace corvane::platform
