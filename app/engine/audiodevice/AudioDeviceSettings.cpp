/*
 * Keeps the audio device choices as four entries of a JUCE properties file. The device manager's
 * state travels as XML text, which is parsed and checked again on each load, and the channels as
 * binary digits. Removing the input is a separate step on an XML element: it touches no stored
 * value until the caller hands the element to save.
 */
#include "app/engine/audiodevice/AudioDeviceSettings.h"

#include "platform/BoundedXml.h"
#include "platform/SettingsFileCheck.h"
#include "platform/UserDataFolder.h"

namespace mirelo
{
namespace
{
// These names are the entries' identity in files already written: a renamed key reads as absent,
// and the default takes over.
const char* const stateKey = "audioDeviceStateXml";
const char* const optInKey = "audioInputOptIn";
const char* const inputNameKey = "rememberedAudioInputName";
const char* const inputChannelsKey = "rememberedAudioInputChannels";

juce::File fileOrDefault (const juce::File& file)
{
    return file == juce::File() ? corvane::platform::settingsFilePath (AudioDeviceSettings::fileOptions())
                                : file;
}
} // namespace

// The base class needs its file and options before this object exists, which is why both come from
// free or static functions.
AudioDeviceSettings::AudioDeviceSettings (const juce::File& settingsFile)
    : juce::PropertiesFile (corvane::platform::checkedSettingsFile (fileOrDefault (settingsFile)),
                            fileOptions())
{
}

juce::PropertiesFile::Options AudioDeviceSettings::fileOptions()
{
    return corvane::platform::settingsFileOptions (juce::String ("Corvane") + "-Audio", 1000);
}

std::unique_ptr<juce::XmlElement> AudioDeviceSettings::loadDeviceState() const
{
    const auto text = getValue (stateKey);
    if (text.isEmpty())
        return nullptr;
    juce::String error;
    auto state = corvane::platform::parseBoundedXml (text, error);
    if (state == nullptr)
        juce::Logger::writeToLog ("audio device state in " + getFile().getFullPathName() + " refused (" +
                                  error + "); defaults in use");
    // The library's tag test ignores case; the device manager's own element is spelt exactly so.
    if (state == nullptr || state->getTagName() != "DEVICESETUP")
        return nullptr;
    return state;
}

bool AudioDeviceSettings::inputOptIn() const
{
    return getBoolValue (optInKey, false);
}

juce::String AudioDeviceSettings::rememberedInputName() const
{
    return getValue (inputNameKey);
}

juce::BigInteger AudioDeviceSettings::rememberedInputChannels() const
{
    juce::BigInteger channels;
    // The last digit is channel 0, so "1011" sets bits 0, 1 and 3. An absent value gives an empty
    // set.
    channels.parseString (getValue (inputChannelsKey), 2);
    return channels;
}

void AudioDeviceSettings::stripInputFromDeviceState (juce::XmlElement& state)
{
    // Must be read before the attribute is removed below, or the combined device's name would be
    // lost.
    const auto combined = state.getStringAttribute ("audioDeviceName");
    if (state.getStringAttribute ("audioOutputDeviceName").isEmpty() && combined.isNotEmpty())
        state.setAttribute ("audioOutputDeviceName", combined);
    // JUCE's device manager uses a non-empty audioDeviceName for both directions, so leaving it
    // would bring the input back.
    state.removeAttribute ("audioDeviceName");
    state.setAttribute ("audioInputDeviceName", juce::String());
    // Written out as "0" because the device manager falls back to default input channels when the
    // attribute is absent.
    state.setAttribute ("audioDeviceInChans", "0");
}

bool AudioDeviceSettings::save (const juce::XmlElement& state, bool optIn, const juce::String& inputName,
                                const juce::BigInteger& inputChannels)
{
    setValue (stateKey, state.toString (juce::XmlElement::TextFormat().singleLine()));
    setValue (optInKey, optIn);
    setValue (inputNameKey, inputName);
    setValue (inputChannelsKey, inputChannels.toString (2, 1));
    // Writes at once instead of waiting for the delayed save; the result is also true when no
    // value had changed.
    return saveIfNeeded();
}

std::unique_ptr<AudioDeviceSettings> openAudioSettingsFile (const juce::File& file)
{
    return std::make_unique<AudioDeviceSettings> (file);
}
} // namespace mirelo
