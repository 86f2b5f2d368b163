/*
 * Writes a token fallback line to the log the first time a name is seen and drops later calls with
 * that name, whatever their reason.
 */
#include "design/tokens/FallbackReport.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <set>
#include <string>

namespace corvane::tokens
{
void reportFallback (std::string_view name, std::string_view reason)
{
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (!reported.emplace (name).second)
            return;
    }
    // Logged after the lock is released, so slow output does not hold up other threads.
    juce::Logger::writeToLog ("token fallback: " + juce::String::fromUTF8 (name.data(), (int) name.size()) +
                              ": " + juce::String::fromUTF8 (reason.data(), (int) reason.size()));
}
} // namespace corvane::tokens
