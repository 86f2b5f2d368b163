#pragma once

#include "instrument/melodic/Processor.h"

namespace corvane::melodic
{
/** The status while a pack folder loads. */
inline juce::String loadingText (const juce::String& path)
{
    return "Loading " + juce::File (path).getFileName();
}

/** The thread that services a processor's pack requests once they have settled. */
class Processor::Loader : public juce::Thread
{
public:
    explicit Loader (Processor& owner)
        : juce::Thread ("Corvane pack loader")
        , processor (owner)
    {
    }
    ~Loader() override = default;

    void run() override;
    void wake() { wakeEvent.signal(); }

private:
    Processor& processor;
    juce::WaitableEvent wakeEvent;
};
} // namespace corvane::melodic
