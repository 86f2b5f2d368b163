#pragma once

#include <juce_core/juce_core.h>

namespace mirelo
{
/** The attribute of an instrument's own state that names its pack: "kitPath" for qDrums,
    "packPath" for the others. */
juce::String packPropertyForProduct (const juce::String& productName);

/** Sets one attribute on the root of the instrument's own state held inside a hosted VST3
    plug-in's state block, keeping everything else of both states byte for byte. On success
    true with the edited block in out; on failure false with out empty. state is never changed. */
bool setPluginStateProperty (const juce::MemoryBlock& state, const juce::String& attribute,
                             const juce::String& value, juce::MemoryBlock& out);

/** setPluginStateProperty with the folder's full path; false when folder is not a folder. */
bool setPluginStateFolder (const juce::MemoryBlock& state, const juce::String& attribute,
                           const juce::File& folder, juce::MemoryBlock& out);
} // namespace mirelo
