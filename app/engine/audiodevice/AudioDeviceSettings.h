#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace mirelo
{
/** The audio device settings file: the device manager's state, whether the user wants the audio
    input open, and the input device and channels last used. Message thread. */
class AudioDeviceSettings : public juce::PropertiesFile
{
public:
    /** On the given file, or on "Corvane-Audio.settings" in the user data folder when it is
        empty. */
    explicit AudioDeviceSettings (const juce::File& settingsFile);

    /** "Corvane-Audio" + ".settings" in the "Corvane" folder, saved 1000 ms after a change. */
    static juce::PropertiesFile::Options fileOptions();

    /** The saved device manager state, or none unless it parses with the root "DEVICESETUP". */
    std::unique_ptr<juce::XmlElement> loadDeviceState() const;

    bool inputOptIn() const;
    juce::String rememberedInputName() const;
    juce::BigInteger rememberedInputChannels() const;

    /** Turns a device state into one without an audio input, keeping a combined device as the
        output. */
    static void stripInputFromDeviceState (juce::XmlElement& state);

    /** Stores all four values and saves if needed; false when writing the file failed. */
    bool save (const juce::XmlElement& state, bool optIn, const juce::String& inputName,
               const juce::BigInteger& inputChannels);
};

/** The audio device settings on the given file, or on the default file when it is empty. */
std::unique_ptr<AudioDeviceSettings> openAudioSettingsFile (const juce::File& file);
} // namespace mirelo
