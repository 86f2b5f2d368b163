#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The worker id on the command line of a scan worker process. */
inline constexpr const char* scanWorkerId = "corvane-scan-worker";

/** The first message of a worker, sent once the coordinator has reached it: requests go out only
    after it. */
inline constexpr const char* scanReadyType = "scanReady";

/** A tree in JUCE's binary form, as one message between the two processes. */
juce::MemoryBlock scanMessageFromTree (const juce::ValueTree& tree);
juce::ValueTree scanTreeFromMessage (const juce::MemoryBlock& message);
} // namespace mirelo
