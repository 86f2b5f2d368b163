/*
 * Loads and saves preset files as the processor's own state bytes, checking a file's size and
 * product before a load touches the processor.
 */
#include "effects/doubler/DoublerPresetFile.h"

#include "effects/doubler/DoublerProcessor.h"
#include "platform/BoundedFileRead.h"
#include "platform/ReplaceFile.h"

namespace corvane::doubler::presetfile
{
juce::String load (Processor& processor, const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !platform::readFileUpTo (file, maximumBytes, bytes) ||
        bytes.getSize() > maximumBytes)
        return unusable;
    const auto tree = processor.stateTreeOf (bytes.getData(), (int) bytes.getSize());
    if (!tree.isValid() || tree["product"].toString() != processor.getName())
        return unusable;

    // The restore may overwrite bypass with the file's value, so the current one is read first and
    // put back afterwards, with the host told.
    auto* bypass = processor.getBypassParameter();
    const float bypassValue = bypass->getValue();
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    bypass->setValueNotifyingHost (bypassValue);
    return loaded;
}

juce::String save (Processor& processor, const juce::File& file)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // An empty state is refused before the write, so the old file stays.
    if (state.isEmpty())
        return unusable;
    return platform::replaceFileWith (file, state.getData(), state.getSize()).wasOk() ? saved : unusable;
}
} // namespace corvane::doubler::presetfile
