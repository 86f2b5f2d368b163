#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace corvane::platform
{
/** A fixed set of threads that all carry one name and run queued tasks in order of arrival.
    JUCE 7's ThreadPool names every thread "Pool". Meant to live until the process ends: the
    threads are never stopped. */
class NamedThreadPool
{
public:
    NamedThreadPool (const juce::String& threadName, int threadCount);
    ~NamedThreadPool();

    /** Queues the task; any thread. */
    void addJob (std::function<void()> task);

private:
    struct Workers;
    Workers* workers; // leaked on purpose: the threads may still be waiting
};
} // namespace corvane::platform
