#pragma once

#include "app/engine/recording/AudioTake.h"

#include <juce_core/juce_core.h>

#include <future>
#include <memory>

namespace mirelo::testing
{
/** soxi's answer for one option (-c channels, -b bits, -r rate, -s samples), trimmed. */
inline juce::String soxi (const char* option, const juce::File& wav)
{
    juce::ChildProcess process;
    if (!process.start (juce::StringArray { "soxi", option, wav.getFullPathName() }))
        return "soxi did not start";
    return process.readAllProcessOutput().trim();
}

/** A take callback and the future that receives its take. */
struct TakeCatcher
{
    std::shared_ptr<std::promise<AudioTake>> promise = std::make_shared<std::promise<AudioTake>>();
    std::future<AudioTake> future = promise->get_future();

    std::function<void (const AudioTake&)> callback()
    {
        return [p = promise] (const AudioTake& take) { p->set_value (take); };
    }

    bool arrived() { return future.wait_for (std::chrono::seconds (10)) == std::future_status::ready; }
};
} // namespace mirelo::testing
