#pragma once

#include "app/engine/hosting/HostedDevice.h"
#include "app/engine/hosting/HostedPluginFactory.h"

#include <functional>

namespace mirelo
{
/** Loads plug-ins by their saved uid through JUCE's VST3 hosting, from the known-plug-in list
    that the scan fills ("plugins.xml"). Plug-in modules are loaded by path; none is linked.
    Message thread. */
class PluginHost : public HostedPluginFactory
{
public:
    PluginHost();

    std::unique_ptr<HostedDevice> create (const juce::String& uid, double sampleRate, int blockSize,
                                          int isInsert, juce::String& error) override;

    /** False, leaving the list as it is, when the file does not parse as XML. A refused file is
        moved aside to "<name>.bad" (see platform::keepAsBad), or, when it cannot be, never saved
        over. */
    bool loadKnownPlugins (const juce::File& file);
    void saveKnownPlugins (const juce::File& file) const;
    std::unique_ptr<juce::XmlElement> createKnownPluginsXml() const { return knownPlugins.createXml(); }
    void restoreKnownPlugins (const juce::XmlElement& xml) { knownPlugins.recreateFromXml (xml); }

    juce::AudioPluginFormatManager& getFormats() noexcept { return formats; }
    juce::KnownPluginList& getKnownPlugins() noexcept { return knownPlugins; }

    /** Empty text: the plug-in may be loaded; otherwise the sentence that refuses it. */
    std::function<juce::String (const juce::PluginDescription&)> instantiationCheck;

private:
    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList knownPlugins;
    juce::File refusedInPlace;
};
} // namespace mirelo
