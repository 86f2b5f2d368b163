#include "app/engine/scan/ScanMessages.h"

#include "platform/BoundedValueTree.h"

namespace mirelo
{
juce::MemoryBlock scanMessageFromTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream (256);
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::ValueTree scanTreeFromMessage (const juce::MemoryBlock& message)
{
    // The worker runs third-party code: its messages are checked like any outside input.
    return corvane::platform::readBoundedValueTree (message.getData(), message.getSize());
}
} // namespace mirelo
