// A plug-in that never finishes being made: a scan must give up on it.

#include "app/engine/hosting/tests/plugins/FixtureProcessor.h"

#include <chrono>
#include <thread>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    std::this_thread::sleep_for (std::chrono::minutes (10));
    return new corvane::testing::FixtureProcessor (corvane::testing::FixtureProcessor::stereoEffect(),
                                                   "Hanging");
}
