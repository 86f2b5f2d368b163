#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace corvane::testing
{
/** A logger that keeps every line written through juce::Logger, so tests can assert on what
    the code under test logged. The shared test main installs one for the whole process. */
class LogCapture final : public juce::Logger
{
public:
    /** The process-wide capture installed by the test main. */
    static LogCapture& instance();

    juce::StringArray lines() const;
    void clear();

    /** How many captured lines start with the given text. */
    int countStartingWith (const juce::String& prefix) const;

private:
    void logMessage (const juce::String& message) override;

    mutable std::mutex mutex;
    juce::StringArray captured;
};
} // namespace corvane::testing
