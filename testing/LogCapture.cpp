/*
 * Stores each message juce::Logger passes on in one list under a mutex, so threads may log while a
 * test reads or clears it.
 */
#include "testing/LogCapture.h"

namespace corvane::testing
{
LogCapture& LogCapture::instance()
{
    static LogCapture capture;
    return capture;
}

juce::StringArray LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock (mutex);
    // The copy is made before the lock is released, so later messages don't touch it.
    return captured;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock (mutex);
    captured.clear();
}

int LogCapture::countStartingWith (const juce::String& prefix) const
{
    std::lock_guard<std::mutex> lock (mutex);
    int count = 0;
    for (auto& line : captured)
        if (line.startsWith (prefix))
            ++count;
    return count;
}

void LogCapture::logMessage (const juce::String& message)
{
    std::lock_guard<std::mutex> lock (mutex);
    captured.add (message);
}
} // namespace corvane::testing
