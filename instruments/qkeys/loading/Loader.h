#pragma once

#include "instruments/qkeys/processor/Processor.h"

namespace corvane::qkeys
{
/** The thread "qKeys sound loader": wakes on a request or every 100 ms, notices the ensemble
    switches, waits until 120 ms have passed since the last request and loads the first pending
    slot, layer A first. Deleting it stops the thread and waits for it. */
class Processor::Loader : public juce::Thread
{
public:
    explicit Loader (Processor& owner);
    ~Loader() override;

    void run() override;
    void wake() { event.signal(); }

private:
    Processor& processor;
    juce::WaitableEvent event;
};
} // namespace corvane::qkeys
