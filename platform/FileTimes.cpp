/*
 * Reads a modification time through stat on Linux and BSD, through JUCE elsewhere.
 */
#include "platform/FileTimes.h"

#if JUCE_LINUX || JUCE_BSD
#include <sys/stat.h>
#endif

namespace corvane::platform
{
juce::int64 lastModifiedMs (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    struct stat info
    {
    };
    if (file.getFullPathName().isEmpty() || stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return 0;
    // The nanoseconds are cut, not rounded: 5 s and 1,999,999 ns give 5001.
    return static_cast<juce::int64> (info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
#else
    return file.getLastModificationTime().toMilliseconds();
#endif
}
} // namespace corvane::platform
