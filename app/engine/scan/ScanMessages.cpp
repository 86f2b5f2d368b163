#include "app/engine/scan/ScanMessages.h"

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
    return juce::ValueTree::readFromData (message.getData(), message.getSize());
}
} // namespace mirelo
