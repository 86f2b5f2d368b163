/*
 * Checks which devices and channels the engine ends up with after starting, after switching the
 * input on or off and after a refusal, and what it remembers of them. Tests change the virtual
 * devices before startAudio, act through the engine and then compare the device that is open.
 * State passes between engines through the settings file, which EngineRig deletes when constructed
 * but keeps across makeEngine. No blocks are rendered here, so no start needs to be accepted.
 */
#include "app/engine/callback/tests/EngineRig.h"
#include "testing/LogCapture.h"

namespace mirelo
{
using testing::EngineRig;

namespace
{
juce::BigInteger channels (std::initializer_list<int> bits)
{
    juce::BigInteger set;
    for (const auto bit : bits)
        set.setBit (bit);
    return set;
}

struct Opened
{
    juce::String output;
    juce::String input;
    juce::BigInteger inputs;
    int outputs = 0;
};

// Without a device it returns an empty Opened, so a test fails on a comparison instead of
// dereferencing null.
Opened opened (const EngineRig& rig)
{
    const auto* device = rig.device();
    if (device == nullptr)
        return {};
    return { device->outputName(), device->inputName(), device->getActiveInputChannels(),
             device->getActiveOutputChannels().countNumberOfSetBits() };
}
} // namespace

// "In A" is available but stays closed, since the input needs an opt-in that a new settings file
// does not hold.
TEST (EngineDeviceControl, WithoutSavedStateTheDefaultOutputOpensWithTwoOutputsAndNoInput)
{
    EngineRig rig;
    rig.engine->startAudio();
    const auto now = opened (rig);
    EXPECT_EQ (now.output, "Out A");
    EXPECT_EQ (now.outputs, 2);
    EXPECT_TRUE (now.inputs.isZero());
    EXPECT_TRUE (rig.engine->audioStarted);
}

// Builds its own Engine because EngineRig lists two devices, and so has to delete the settings
// itself. Finding no output still counts as started: audioStarted is true, with a single log line.
TEST (EngineDeviceControl, WithNoDeviceAtAllTheEngineRunsSilentAndSaysSo)
{
    corvane::platform::settingsFilePath (AudioDeviceSettings::fileOptions()).deleteFile();
    Engine engine;
    engine.deviceManager.addAudioDeviceType (std::make_unique<corvane::platform::VirtualAudioDeviceType>());
    auto& log = corvane::testing::LogCapture::instance();
    log.clear();
    engine.startAudio();
    EXPECT_EQ (engine.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (log.countStartingWith ("audio output unavailable: "), 1) << log.lines().joinIntoString ("\n");
    EXPECT_TRUE (engine.audioStarted);
    engine.shutdownAudio();
}

// The opt-in decides, not the device state. The saved state still names an input, but with the
// flag off only "Out B" is restored.
TEST (EngineDeviceControl, ASavedInputWithTheOptInOffOpensTheSavedOutputOnly)
{
    EngineRig rig;
    corvane::platform::VirtualDeviceDescription second;
    second.name = "Out B";
    rig.type->setOutput (second);
    rig.engine->startAudio();
    auto setup = rig.engine->deviceManager.getAudioDeviceSetup();
    setup.outputDeviceName = "Out B";
    // An empty string means success. Passing true marks the setup as the user's choice, which is
    // what makes JUCE's device manager keep it in the state to be saved.
    ASSERT_EQ (rig.engine->deviceManager.setAudioDeviceSetup (setup, true), "");
    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    ASSERT_EQ (opened (rig).input, "In A");
    rig.engine->shutdownAudio();

    // The same saved state with the opt-in switched off.
    auto state = rig.engine->settings.loadDeviceState();
    ASSERT_NE (state, nullptr);
    ASSERT_TRUE (state->getStringAttribute ("audioInputDeviceName").isNotEmpty());
    ASSERT_TRUE (rig.engine->settings.save (*state, false, "In A", channels ({ 0, 1 })));

    rig.makeEngine();
    // makeEngine lists only "Out A" and "In A", so "Out B" has to be added again before the start
    // can find it.
    rig.type->setOutput (second);
    rig.engine->startAudio();
    const auto now = opened (rig);
    EXPECT_EQ (now.output, "Out B");
    EXPECT_TRUE (now.inputs.isZero());
    EXPECT_FALSE (rig.engine->inputOptIn);
}

// Switching the input off closes it but keeps its name and channels. Channels 2 and 3 differ from
// the fallback of 0 and 1, so getting them back shows that they were remembered.
TEST (EngineDeviceControl, DisablingAndEnablingReopensTheSameInputAndChannels)
{
    EngineRig rig;
    corvane::platform::VirtualDeviceDescription inB;
    inB.name = "In B";
    inB.channels = 4;
    rig.type->setInput (inB);
    rig.engine->startAudio();
    rig.engine->rememberedInputName = "In B";
    rig.engine->rememberedInputChannels = channels ({ 2, 3 });

    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    EXPECT_EQ (opened (rig).input, "In B");
    EXPECT_EQ (opened (rig).inputs, channels ({ 2, 3 }));

    ASSERT_TRUE (rig.engine->enableAudioInput (false, error)) << error;
    EXPECT_TRUE (opened (rig).inputs.isZero());
    EXPECT_EQ (opened (rig).outputs, 2);
    EXPECT_FALSE (rig.engine->inputOptIn);

    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    EXPECT_EQ (opened (rig).input, "In B");
    EXPECT_EQ (opened (rig).inputs, channels ({ 2, 3 }));
    EXPECT_TRUE (rig.engine->inputOptIn);
    EXPECT_TRUE (rig.engine->settings.inputOptIn());
    EXPECT_EQ (rig.engine->settings.rememberedInputName(), "In B");
}

// The channels go with the device that vanished. "In A" has four channels and could open channel
// 3, yet the fallback takes 0 and 1, and the remembered name changes to the input actually opened.
TEST (EngineDeviceControl, AVanishedInputFallsBackToTheDefaultOnChannelsZeroAndOne)
{
    EngineRig rig;
    rig.engine->startAudio();
    rig.engine->rememberedInputName = "In Gone";
    rig.engine->rememberedInputChannels = channels ({ 3 });
    juce::String error;
    ASSERT_TRUE (rig.engine->enableAudioInput (true, error)) << error;
    EXPECT_EQ (opened (rig).input, "In A");
    EXPECT_EQ (opened (rig).inputs, channels ({ 0, 1 }));
    EXPECT_EQ (rig.engine->rememberedInputName, "In A");
}

TEST (EngineDeviceControl, EnablingRefusesWithoutAnInputDevice)
{
    EngineRig rig;
    rig.type->removeInput ("In A");
    rig.engine->startAudio();
    juce::String error;
    EXPECT_FALSE (rig.engine->enableAudioInput (true, error));
    EXPECT_EQ (error, "No default audio input device is available.");
}

// Two channels are tried first, then channel 0 alone. With a limit of 1 the retry succeeds and
// only channel 0 is remembered. With a limit of 0 both attempts fail, the error joins both
// reasons, the opt-in stays off and the output must be running again.
TEST (EngineDeviceControl, AnInputRefusingStereoOpensMonoOrRecoversTheOutput)
{
    struct Case
    {
        const char* label;
        int maxChannels;
        bool enabled;
        juce::BigInteger inputs;
    };
    const Case cases[] = {
        { "mono retry", 1, true, channels ({ 0 }) },
        { "both fail", 0, false, {} },
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        corvane::platform::VirtualDeviceDescription in;
        in.name = "In A";
        in.maxActiveChannels = c.maxChannels;
        rig.type->setInput (in);
        rig.engine->startAudio();

        juce::String error;
        EXPECT_EQ (rig.engine->enableAudioInput (true, error), c.enabled) << c.label;
        EXPECT_EQ (opened (rig).inputs, c.inputs) << c.label;
        EXPECT_EQ (opened (rig).outputs, 2) << c.label;
        EXPECT_EQ (rig.engine->inputOptIn, c.enabled) << c.label;
        if (c.enabled)
        {
            EXPECT_TRUE (error.isEmpty()) << c.label;
            EXPECT_EQ (rig.engine->rememberedInputChannels, channels ({ 0 })) << c.label;
        }
        else
        {
            EXPECT_EQ (
                error,
                "In A refuses 2 input channels. Mono input retry also failed: In A refuses 1 input channels.")
                << c.label;
            EXPECT_TRUE (rig.device()->isPlaying()) << c.label;
        }
    }
}

// The open device is checked before its inputs, so each refusal has its own text. Starting without
// the opt-in opens the output alone, which leads to the second one.
TEST (EngineDeviceControl, RecordingNeedsAnOpenDeviceWithInputs)
{
    EngineRig rig;
    juce::String error;
    const auto wav =
        corvane::platform::userDataFolder().getChildFile ("recorded-takes").getChildFile ("x.wav");
    EXPECT_FALSE (rig.engine->startAudioRecording (wav, error));
    EXPECT_EQ (error, "No audio device is open.");
    rig.engine->startAudio();
    EXPECT_FALSE (rig.engine->startAudioRecording (wav, error));
    EXPECT_EQ (error, "The audio device has no active input channels.");
}

// Only real changes are reported: off to on and on to off count, while setting true twice does
// not, giving 2 for three calls.
TEST (EngineDeviceControl, StateChangesReachTheOwner)
{
    EngineRig rig;
    int calls = 0;
    rig.engine->onStateChanged = [&calls] { ++calls; };
    rig.engine->setAudioRecordingActive (true);
    rig.engine->setAudioRecordingActive (true);
    rig.engine->setAudioRecordingActive (false);
    EXPECT_EQ (calls, 2);
    EXPECT_EQ (rig.engine->stateChangeCounter.load(), 2);
}
} // namespace mirelo
