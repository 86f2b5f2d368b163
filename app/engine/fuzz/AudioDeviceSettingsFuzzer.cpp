// The audio device settings on arbitrary file contents, read as the engine reads them when it
// starts the audio device (the virtual one) and saved again, from settings the engine saved.
// Saving re-reads every value, so a file that loads safely must save safely too.

#include "app/engine/callback/Engine.h"
#include "platform/UserDataFolder.h"
#include "platform/VirtualAudioDevice.h"
#include "testing/FuzzSupport.h"

#include <cstdlib>

namespace
{
std::unique_ptr<mirelo::Engine> engineOnTheVirtualDevice()
{
    auto engine = std::make_unique<mirelo::Engine>();
    auto type = std::make_unique<corvane::platform::VirtualAudioDeviceType>();
    corvane::platform::VirtualDeviceDescription out;
    out.name = "Out A";
    type->setOutput (out);
    corvane::platform::VirtualDeviceDescription in;
    in.name = "In A";
    in.channels = 4;
    type->setInput (in);
    engine->deviceManager.addAudioDeviceType (std::move (type));
    return engine;
}

juce::File settingsFile()
{
    return corvane::platform::settingsFilePath (mirelo::AudioDeviceSettings::fileOptions());
}
} // namespace

namespace corvane::testing
{
void writeFuzzSeeds (const juce::File& folder)
{
    settingsFile().deleteFile();
    {
        auto engine = engineOnTheVirtualDevice();
        engine->startAudio();
        // The manager keeps a state only once a setup was chosen explicitly, as the settings page does.
        auto setup = engine->deviceManager.getAudioDeviceSetup();
        setup.bufferSize = 128;
        engine->deviceManager.setAudioDeviceSetup (setup, true);
        const auto state = engine->deviceManager.createStateXml();
        juce::BigInteger channels;
        channels.setRange (0, 2, true);
        if (state == nullptr || !engine->settings.save (*state, true, "In A", channels))
            std::exit (1);
        engine->shutdownAudio();
    }
    writeFuzzSeedFrom (folder, "audio.settings", settingsFile());
    writeFuzzInputSeeds (folder, "audio-settings-");
    writeFuzzInputSeeds (folder, "settings-");
}
} // namespace corvane::testing

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    corvane::testing::replaceSettingsFile (settingsFile(), data, size);
    auto engine = engineOnTheVirtualDevice();
    engine->startAudio();
    engine->saveDeviceSettings();
    engine->shutdownAudio();
    return 0;
}
