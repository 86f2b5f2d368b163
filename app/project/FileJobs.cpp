#include "app/project/FileJobs.h"

namespace mirelo
{
juce::ThreadPool& fileWorkPool()
{
    // A function-level static: thread-safe on first use, and gone only at exit. JUCE 7 cannot
    // name pool threads; they run as "Pool".
    static juce::ThreadPool pool (2);
    return pool;
}

bool compareImportFiles (const juce::File& a, const juce::File& b)
{
    if (const int byName = a.getFileName().compareIgnoreCase (b.getFileName()); byName != 0)
        return byName < 0;
    return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
}
} // namespace mirelo
