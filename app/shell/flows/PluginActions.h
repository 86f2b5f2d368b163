#pragma once

#include "app/project/imports/MidiImportTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace mirelo
{
class DevicePool;
class LibrarySettings;
class ProjectController;

/** The identifier of the first instrument in the list named exactly product; empty when none. */
juce::String pluginIdForProduct (const juce::Array<juce::PluginDescription>& known,
                                 const juce::String& product);

/** What the shell does with plug-ins for the user: effects added to strips, packs dropped on
    channels, instruments for imported MIDI streams and the freezing of plug-in states. Every
    refusal is one sentence, returned before the project is touched. Message thread. */
class PluginActions
{
public:
    PluginActions (ProjectController& controller, DevicePool& devices);

    /** The scanned plug-ins, in list order. */
    std::function<juce::Array<juce::PluginDescription>()> knownPlugins;
    /** True while the engine records. */
    std::function<bool()> isRecording;
    /** Brings the device pool in line with the project; the default synchronises it directly. */
    std::function<void()> syncDevices;
    std::function<void()> onMixerChanged;
    /** After the library's recent list changed. */
    std::function<void()> onRecentChanged;
    LibrarySettings* library = nullptr;
    juce::File factoryLibrary; ///< the installed factory library folder

    /** Appends the effect as the strip's last insert, in the undo step "add insert". */
    juce::String addInsertEffect (const juce::String& effectId, const juce::String& stripId);

    /** Points the channel's plug-in instrument at the pack by editing its saved state; the device
        pool rebuilds the instrument from it. Inside the caller's transaction when asked, else
        in the undo step "Load pack". */
    juce::String assignDroppedPack (const juce::ValueTree& channel, const juce::File& packFolder,
                                    bool inTransaction);

    /** Gives the streams an import put on new channels a factory instrument each (four melodic and
        one drum stream at most); the sentence naming the streams left without one, else empty. */
    juce::String assignImportedInstruments (const std::vector<PreparedMidiStream>& streams,
                                            const juce::StringArray& destinations,
                                            const juce::StringArray& previousChannelIds);

    /** Writes the hosted plug-ins' states into the project, logging a failure under reason. */
    void capturePluginStates (const juce::String& reason);

private:
    juce::Array<juce::PluginDescription> known() const;
    void sync();

    ProjectController& controller;
    DevicePool& devices;
};
} // namespace mirelo
