#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace corvane::platform
{
/** Writes the bytes to a temporary file beside the target, flushes it and moves it over the
    target, so a failed write leaves the old file as it was. The failure says why. Any thread. */
inline juce::Result replaceFileWith (const juce::File& file, const void* data, std::size_t size)
{
    juce::TemporaryFile temporary (file);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk())
            return stream.getStatus().failed()
                       ? stream.getStatus()
                       : juce::Result::fail ("The file could not be opened for writing");
        if (!stream.write (data, size))
            return juce::Result::fail ("The file could not be written");
        stream.flush();
        if (stream.getStatus().failed())
            return stream.getStatus();
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file could not be replaced");
    return juce::Result::ok();
}
} // namespace corvane::platform
