/*
 * Reads a registry value on Windows and gives an empty text on every other platform.
 */
#include "platform/RegistryValue.h"

namespace corvane::platform
{
juce::String readRegistryValue (const juce::String& keyAndValueName)
{
#if JUCE_WINDOWS
    return juce::WindowsRegistry::getValue (keyAndValueName);
#else
    juce::ignoreUnused (keyAndValueName);
    return {};
#endif
}
} // namespace corvane::platform
