#pragma once

#include <juce_core/juce_core.h>

namespace corvane::platform
{
/** A file's modification time in milliseconds since 1970, 0 when it cannot be read.

    JUCE 7 reads modification times to the whole second on Linux, so two writes within one
    second look alike; this reads the file system's own sub-second time, as the product gets
    on Windows. */
juce::int64 lastModifiedMs (const juce::File& file);
} // namespace corvane::platform
