#pragma once

#include "app/engine/callback/Engine.h"
#include "platform/UserDataFolder.h"
#include "platform/VirtualAudioDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirelo::testing
{
/** An engine on the virtual device type: "Out A" (2 channels, latency 9) and "In A" (4 channels,
    latency 7) unless the test lists others before start. Starts with no saved device state. */
struct EngineRig
{
    EngineRig()
    {
        corvane::platform::settingsFilePath (AudioDeviceSettings::fileOptions()).deleteFile();
        makeEngine();
    }

    /** A new engine on the settings the last one saved. */
    void makeEngine()
    {
        engine.reset();
        engine = std::make_unique<Engine>();
        auto deviceType = std::make_unique<corvane::platform::VirtualAudioDeviceType>();
        type = deviceType.get();
        corvane::platform::VirtualDeviceDescription out;
        out.name = "Out A";
        out.latencySamples = 9;
        type->setOutput (out);
        corvane::platform::VirtualDeviceDescription in;
        in.name = "In A";
        in.channels = 4;
        in.latencySamples = 7;
        type->setInput (in);
        engine->deviceManager.addAudioDeviceType (std::move (deviceType));
    }

    corvane::platform::VirtualAudioDevice* device() const
    {
        return dynamic_cast<corvane::platform::VirtualAudioDevice*> (
            engine->deviceManager.getCurrentAudioDevice());
    }

    void accept() { engine->acceptedGeneration = engine->startGeneration.load(); }

    void startAccepted()
    {
        engine->startAudio();
        ASSERT_NE (device(), nullptr);
        accept();
    }

    void block (int n) { ASSERT_TRUE (device()->process (n)); }

    /** Publishes a snapshot with the loop and latency given. */
    void publish (std::int64_t loopStart, std::int64_t loopEnd, bool loopOn, int latency = 0,
                  TempoMap tempo = {})
    {
        auto snapshot = std::make_shared<PlaybackSnapshot>();
        snapshot->loopStartSample = loopStart;
        snapshot->loopEndSample = loopEnd;
        snapshot->loopEnabled = loopOn;
        snapshot->outputLatency = latency;
        snapshot->tempoMap = std::move (tempo);
        engine->publisher.publish (snapshot);
    }

    std::unique_ptr<Engine> engine;
    corvane::platform::VirtualAudioDeviceType* type = nullptr;
};

/** Runs the message loop until the condition holds or ten seconds pass. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (!condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return condition();
}
} // namespace mirelo::testing
