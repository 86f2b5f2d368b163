#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace mirelo
{
/** The worker id on the command line of a scan worker process. */
inline constexpr const char* scanWorkerId = "corvane-scan-worker";

/** A tree in JUCE's binary form, as one message between the two processes. */
juce::MemoryBlock scanMessageFromTree (const juce::ValueTree& tree);
juce::ValueTree scanTreeFromMessage (const juce::MemoryBlock& message);
} // namespace mirelo
