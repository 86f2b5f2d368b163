#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace mirelo
{
/** The scanned plug-in a saved uid names. An exact identifier match wins; otherwise a plug-in of
    the same format, name and unique id whose file lives elsewhere (the project was saved on
    another system or path), the first by file path, with note explaining the substitution. No
    match: none, note untouched. */
std::optional<juce::PluginDescription> findKnownPlugin (const juce::Array<juce::PluginDescription>& known,
                                                        const juce::String& uid,
                                                        juce::String* note = nullptr);
} // namespace mirelo

namespace mirelo
{
/** The description a device id names in the known plug-in types; note gets the reason when a
    substitute was chosen. */
inline std::optional<juce::PluginDescription>
findPluginDescription (const juce::Array<juce::PluginDescription>& known, const juce::String& deviceId,
                       juce::String* note = nullptr)
{
    return findKnownPlugin (known, deviceId, note);
}
} // namespace mirelo
