#include "app/interchange/controller/FileJobs.h"

namespace mirelo
{
juce::ThreadPool& fileWorkPool()
{
    // JUCE keeps its record of running threads in a static made on first use. Made here before the
    // pool, it is destroyed after it, so a pool thread still starting at exit never finds it gone.
    [[maybe_unused]] static const bool threadRecordFirst = (juce::Thread::getCurrentThread(), true);
    // A function-level static: thread-safe on first use, and gone only at exit.
    static juce::ThreadPool pool (2);
    return pool;
}

void addFileJob (std::function<void()> job)
{
    // JUCE 7 pools cannot name their threads, so each job names the one it runs on.
    fileWorkPool().addJob (
        [job = std::move (job)]
        {
            juce::Thread::setCurrentThreadName ("Corvane file work");
            job();
        });
}

bool compareImportFiles (const juce::File& a, const juce::File& b)
{
    if (const int byName = a.getFileName().compareIgnoreCase (b.getFileName()); byName != 0)
        return byName < 0;
    return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
}
} // namespace mirelo
