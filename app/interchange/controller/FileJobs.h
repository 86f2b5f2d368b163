#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <utility>

namespace mirelo
{
/** The one pool of two threads that runs the program's long file work (exports, import
    preparation, the autosave scan). Made on first use, from any thread; lives until exit. */
juce::ThreadPool& fileWorkPool();

/** Adds the job to the file-work pool; the thread that runs it carries the pool's name. */
void addFileJob (std::function<void()> job);

/** Hands the value to the callback on the message thread. Dropped when the callback is empty or
    the message manager is gone (the program is closing). Any thread. */
template <typename Value>
void deliverOnMessageThread (const std::function<void (Value)>& callback, Value value)
{
    if (callback == nullptr || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    juce::MessageManager::callAsync ([callback, value = std::move (value)]() mutable
                                     { callback (std::move (value)); });
}

/** Order of the files of an audio import: by file name ignoring case, then by full path. */
bool compareImportFiles (const juce::File& a, const juce::File& b);
} // namespace mirelo
