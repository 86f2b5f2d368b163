/*
 * Runs queued tasks on threads that share one mutex, condition variable and queue. addJob appends
 * a task and wakes one thread, which takes the oldest task and runs it.
 */
#include "platform/NamedThreadPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace corvane::platform
{
struct NamedThreadPool::Workers
{
    class Worker final : public juce::Thread
    {
    public:
        Worker (Workers& owner, const juce::String& name)
            : juce::Thread (name)
            , workers (owner)
        {
        }

        void run() override
        {
            for (;;)
            {
                std::function<void()> task;
                {
                    std::unique_lock<std::mutex> lock (workers.mutex);
                    // The predicate covers spurious wake-ups and tasks queued while no thread was
                    // waiting.
                    workers.wake.wait (lock, [this] { return !workers.queue.empty(); });
                    task = std::move (workers.queue.front());
                    workers.queue.pop_front();
                }
                // Runs with the mutex released, so other threads can take tasks and a task may
                // itself call addJob.
                task();
            }
        }

    private:
        Workers& workers;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    std::vector<std::unique_ptr<Worker>> threads;
};

NamedThreadPool::NamedThreadPool (const juce::String& threadName, int threadCount)
    : workers (new Workers())
{
    // A count of zero or less still gives one thread, without which nothing would empty the queue.
    for (int i = 0; i < std::max (1, threadCount); ++i)
    {
        workers->threads.push_back (std::make_unique<Workers::Worker> (*workers, threadName));
        workers->threads.back()->startThread();
    }
}

// Frees only the pointer itself: the threads go on using Workers, and tasks already queued still
// run.
NamedThreadPool::~NamedThreadPool() = default;

void NamedThreadPool::addJob (std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> lock (workers->mutex);
        workers->queue.push_back (std::move (task));
    }
    workers->wake.notify_one();
}
} // namespace corvane::platform
