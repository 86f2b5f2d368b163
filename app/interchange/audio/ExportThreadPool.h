#pragma once

#include <functional>

namespace mirelo
{
/** The two threads, named "Corvane audio export", that run audio exports; made on first use and
    kept until the process ends. */
class ExportThreadPool
{
public:
    /** Queues the task; any thread. */
    void addJob (std::function<void()> task);

    static constexpr const char* threadName = "Corvane audio export";

private:
    friend ExportThreadPool& exportThreadPool();
    ExportThreadPool();
    struct Workers;
    Workers* workers;
};

ExportThreadPool& exportThreadPool();
} // namespace mirelo
