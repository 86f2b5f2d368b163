#include "app/interchange/audio/ExportThreadPool.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace mirelo
{
// The framework's own pool cannot name its threads in this version, so two named threads share
// one queue.
struct ExportThreadPool::Workers
{
    class Worker final : public juce::Thread
    {
    public:
        explicit Worker (Workers& owner)
            : juce::Thread (ExportThreadPool::threadName)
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
                    workers.wake.wait (lock, [this] { return !workers.queue.empty(); });
                    task = std::move (workers.queue.front());
                    workers.queue.pop_front();
                }
                task();
            }
        }

    private:
        Workers& workers;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    Worker first { *this };
    Worker second { *this };
};

ExportThreadPool::ExportThreadPool()
    : workers (new Workers()) // never freed: its threads run until the process ends
{
    workers->first.startThread();
    workers->second.startThread();
}

void ExportThreadPool::addJob (std::function<void()> task)
{
    {
        const std::lock_guard<std::mutex> lock (workers->mutex);
        workers->queue.push_back (std::move (task));
    }
    workers->wake.notify_one();
}

ExportThreadPool& exportThreadPool()
{
    static auto* pool = new ExportThreadPool();
    return *pool;
}
} // namespace mirelo
