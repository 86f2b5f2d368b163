/*
 * Checks the audio device settings from three sides: the XML edit that removes the input, the
 * values read through the accessors, and the file on disk as another XML parser sees it. Tests
 * that need a settings object get a file in a new temporary folder, except the one for the default
 * location. The round trip also needs xmllint on the machine.
 */
#include "app/engine/audiodevice/AudioDeviceSettings.h"

#include <gtest/gtest.h>

namespace mirelo
{
namespace
{
// Each call makes its own folder, so no test sees values saved by another. The file itself is not
// created, which lets the settings start out empty.
juce::File freshFile (const char* name)
{
    auto folder = juce::File::createTempFile ("audio-settings");
    folder.createDirectory();
    return folder.getChildFile (name);
}

/** Runs xmllint with the arguments; its output, and whether it succeeded. */
std::pair<juce::String, bool> xmllint (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xmllint" };
    command.addArray (arguments);
    if (!process.start (command, juce::ChildProcess::wantStdOut))
        return { "xmllint did not start", false };
    // Reading comes before waiting: the read lasts until the child closes its output, while a
    // child blocked on a full pipe would never finish.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    return { output, process.getExitCode() == 0 };
}

// The rows cover an output attribute that is empty, absent and filled. The first two take over
// "Card A", the third keeps "Card B", and with no combined name the output stays empty.
TEST (AudioDeviceSettings, StrippingTheInputKeepsACombinedDeviceAsOutput)
{
    struct Case
    {
        const char* name;
        const char* state;
        const char* output; // "audioOutputDeviceName" afterwards
    };
    const Case cases[] = {
        { "combined device only",
          R"(<DEVICESETUP deviceType="ALSA" audioDeviceName="Card A" audioOutputDeviceName="" audioInputDeviceName="Card A" audioDeviceInChans="11"/>)",
          "Card A" },
        { "no output attribute", R"(<DEVICESETUP audioDeviceName="Card A" audioDeviceInChans="1"/>)",
          "Card A" },
        { "output named", R"(<DEVICESETUP audioDeviceName="Card A" audioOutputDeviceName="Card B"/>)",
          "Card B" },
        { "neither", R"(<DEVICESETUP audioInputDeviceName="Mic"/>)", "" },
    };
    for (const auto& c : cases)
    {
        auto state = juce::parseXML (c.state);
        ASSERT_NE (state, nullptr) << c.name;
        AudioDeviceSettings::stripInputFromDeviceState (*state);
        EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), c.output) << c.name;
        EXPECT_FALSE (state->hasAttribute ("audioDeviceName")) << c.name;
        // Presence is checked apart from the value, since getStringAttribute returns an empty
        // string for a missing attribute too.
        EXPECT_TRUE (state->hasAttribute ("audioInputDeviceName")) << c.name;
        EXPECT_EQ (state->getStringAttribute ("audioInputDeviceName"), "") << c.name;
        EXPECT_EQ (state->getStringAttribute ("audioDeviceInChans"), "0") << c.name;
    }
}

// The absent and empty rows stop at the check for empty text. The row with a root in other case
// guards the exact comparison: a test that ignored case would accept it.
TEST (AudioDeviceSettings, LoadsOnlyADeviceSetupState)
{
    struct Case
    {
        const char* name;
        const char* value; // nullptr: the key is absent
        bool loads;
    };
    const Case cases[] = {
        { "absent", nullptr, false },
        { "empty", "", false },
        { "foreign root", R"(<OTHERSETUP deviceType="ALSA"/>)", false },
        { "root in other case", R"(<DeviceSetup deviceType="ALSA"/>)", false },
        { "not XML", "DEVICESETUP deviceType=ALSA", false },
        { "device setup", R"(<DEVICESETUP deviceType="ALSA"/>)", true },
    };
    for (const auto& c : cases)
    {
        AudioDeviceSettings settings (freshFile ("Corvane-Audio.settings"));
        if (c.value != nullptr)
            settings.setValue ("audioDeviceStateXml", c.value);
        // Reads the value just set in memory, so no save is needed in between.
        const auto state = settings.loadDeviceState();
        EXPECT_EQ (state != nullptr, c.loads) << c.name;
        if (state != nullptr)
        {
            EXPECT_EQ (state->getStringAttribute ("deviceType"), "ALSA") << c.name;
        }
    }
}

TEST (AudioDeviceSettings, SavedValuesReadBackFromAWellFormedFile)
{
    const auto file = freshFile ("Corvane-Audio.settings");
    const auto state = juce::parseXML (
        R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Out &amp; &quot;main&quot;" audioDeviceRate="48000"><MIDIINPUT name="Keys"/></DEVICESETUP>)");
    ASSERT_NE (state, nullptr);
    // Bits 0, 1 and 3 leave a gap at 2, so reversed digits would show: the text must be "1011",
    // not "1101".
    juce::BigInteger channels;
    channels.setBit (0);
    channels.setBit (1);
    channels.setBit (3);
    {
        // The inner scope ends this object before the file is examined, so what follows can only
        // come from the disk.
        auto settings = openAudioSettingsFile (file);
        EXPECT_TRUE (settings->save (*state, true, "Mic <2>", channels));
        const auto stored = settings->getValue ("audioDeviceStateXml");
        EXPECT_TRUE (stored.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?>)")) << stored;
        EXPECT_FALSE (stored.containsAnyOf ("\r\n")) << stored;
    }

    // The library writes a value that is XML as a child element of its entry.
    EXPECT_TRUE (xmllint ({ "--noout", file.getFullPathName() }).second);
    // The path steps through DEVICESETUP as an element, so state stored as escaped text in an
    // attribute would yield an empty string here.
    const auto [output, found] = xmllint (
        { "--xpath",
          "string(/PROPERTIES/VALUE[@name='audioDeviceStateXml']/DEVICESETUP/@audioOutputDeviceName)",
          file.getFullPathName() });
    EXPECT_TRUE (found);
    // The parser has resolved the entities, and xmllint ends its output with a newline that is not
    // part of the value.
    EXPECT_EQ (output.trimCharactersAtEnd ("\n"), "Out & \"main\"");

    AudioDeviceSettings reread (file);
    const auto loaded = reread.loadDeviceState();
    ASSERT_NE (loaded, nullptr);
    // With false, the order of the attributes must match as well, not only their names and values.
    // The MIDIINPUT child is compared too.
    EXPECT_TRUE (loaded->isEquivalentTo (state.get(), false));
    EXPECT_TRUE (reread.inputOptIn());
    EXPECT_EQ (reread.rememberedInputName(), "Mic <2>");
    EXPECT_EQ (reread.rememberedInputChannels(), channels);
    EXPECT_EQ (reread.getValue ("rememberedAudioInputChannels"), "1011");
}

TEST (AudioDeviceSettings, AbsentValuesAndChannelTexts)
{
    AudioDeviceSettings settings (freshFile ("Corvane-Audio.settings"));
    EXPECT_FALSE (settings.inputOptIn());
    EXPECT_EQ (settings.rememberedInputName(), "");
    EXPECT_TRUE (settings.rememberedInputChannels().isZero());

    struct Case
    {
        const char* text;
        int bits; // as a plain integer
    };
    // "110" gives 4 + 2 = 6, and the leading zeros of "0001" change nothing.
    for (const auto& c :
         { Case { "", 0 }, Case { "0", 0 }, Case { "1", 1 }, Case { "110", 6 }, Case { "0001", 1 } })
    {
        settings.setValue ("rememberedAudioInputChannels", c.text);
        EXPECT_EQ (settings.rememberedInputChannels().toInt64(), c.bits) << c.text;
    }

    // No channels are stored as one digit, so the value is never empty.
    ASSERT_TRUE (settings.save (juce::XmlElement ("DEVICESETUP"), false, {}, {}));
    EXPECT_EQ (settings.getValue ("rememberedAudioInputChannels"), "0");
}

// Expects the Linux layout below the home folder. The save really writes there, so the test needs
// that folder to be writable, and it replaces the four values in an existing file.
TEST (AudioDeviceSettings, TheDefaultFileIsInTheUserDataFolder)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                              .getChildFile (".config/Corvane/Corvane-Audio.settings");
    auto settings = openAudioSettingsFile ({});
    EXPECT_EQ (settings->getFile(), expected);
    EXPECT_TRUE (settings->save (juce::XmlElement ("DEVICESETUP"), true, "Mic", {}));
    EXPECT_TRUE (expected.existsAsFile());
}
} // namespace
} // namespace mirelo
