#pragma once

#include <juce_core/juce_core.h>

namespace corvane::platform
{
/** A registry value such as "HKEY_CURRENT_USER\Software\Name\Value", read through
    juce::WindowsRegistry; the empty text where there is no registry. Any thread. */
juce::String readRegistryValue (const juce::String& keyAndValueName);
} // namespace corvane::platform
