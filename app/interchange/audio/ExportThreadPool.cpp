#include "app/interchange/audio/ExportThreadPool.h"

#include "platform/NamedThreadPool.h"

namespace mirelo
{
struct ExportThreadPool::Workers
{
    corvane::platform::NamedThreadPool pool { ExportThreadPool::threadName, 2 };
};

ExportThreadPool::ExportThreadPool()
    : workers (new Workers()) // never freed: its threads run until the process ends
{
}

void ExportThreadPool::addJob (std::function<void()> task)
{
    workers->pool.addJob (std::move (task));
}

ExportThreadPool& exportThreadPool()
{
    static auto* pool = new ExportThreadPool();
    return *pool;
}
} // namespace mirelo
