#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>

namespace mirelo
{
/** Answers of findPluginDescription for one known-plug-in list, kept until the list changes, so
    painting many inserts does not search the list for each of them. Message thread. */
class PluginDescriptionCache : private juce::ChangeListener
{
public:
    PluginDescriptionCache() = default;
    ~PluginDescriptionCache() override;

    /** The description the id names in the list, or none. */
    const std::optional<juce::PluginDescription>& find (juce::KnownPluginList& list,
                                                        const juce::String& deviceId);

    /** Forgets every answer (the list may have changed without telling yet). */
    void clear();

    /** How many times the list was searched since the cache was made, for tests. */
    int searches() const noexcept { return searchCount; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { clear(); }
    void attach (juce::KnownPluginList* list);

    juce::KnownPluginList* attached = nullptr;
    juce::Array<juce::PluginDescription> types;
    std::map<juce::String, std::optional<juce::PluginDescription>> answers;
    int searchCount = 0;
};
} // namespace mirelo
