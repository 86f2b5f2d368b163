/*
 * Opens, closes and changes the audio device, keeps the stored settings in step, and starts
 * recordings and previews. Starting loads the stored state, opens the device and only then adds
 * the callback; shutting down removes the callback before it closes the device. Changing the input
 * falls back step by step so that output survives where it can. Changes reported by the device
 * manager lead to a save. reviveLostDevice() has to be called repeatedly: one call notes the loss,
 * later ones try to reopen.
 */
#include "app/engine/callback/Engine.h"

#include "app/engine/preview/SamplePreviewData.h"
#include "app/project/wav/WavDecoding.h"

namespace mirelo
{
namespace
{
juce::BigInteger firstTwoChannels()
{
    juce::BigInteger channels;
    channels.setRange (0, 2, true);
    return channels;
}
} // namespace

void Engine::startAudio()
{
    if (audioStarted)
        return;
    auto state = settings.loadDeviceState();
    inputOptIn = settings.inputOptIn();
    rememberedInputName = settings.rememberedInputName();
    rememberedInputChannels = settings.rememberedInputChannels();
    if (state != nullptr && !inputOptIn)
        AudioDeviceSettings::stripInputFromDeviceState (*state);

    auto error = state != nullptr
                     ? deviceManager.initialise (inputOptIn ? 2 : 0, 2, state.get(), true, {}, nullptr)
                     : deviceManager.initialiseWithDefaultDevices (0, 2);
    // The device manager reports no error when there is no device at all to open.
    if (error.isEmpty() && deviceManager.getCurrentAudioDevice() == nullptr)
        error = "no audio output device was found";
    // A failure is only logged: the callback and the listener are still added, so a device opened
    // later is picked up.
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("audio output unavailable: " + error);

    deviceManager.addChangeListener (this);
    deviceManager.addAudioCallback (this);
    audioStarted = true;
}

void Engine::shutdownAudio()
{
    if (!audioStarted)
    {
        cancelPendingUpdate();
        return;
    }
    recorder.stop ({});
    stopPreview();
    // Unsubscribed before the device closes, so the closing itself is not saved as a change of
    // settings.
    deviceManager.removeChangeListener (this);
    saveDeviceSettings();
    deviceManager.removeAudioCallback (this);
    deviceManager.closeAudioDevice();
    preview.releaseAllButLatest();
    // Comes after the callback is removed, because audioDeviceStopped() may have queued an update.
    cancelPendingUpdate();
    audioStarted = false;
}

bool Engine::enableAudioInput (bool enable, juce::String& error)
{
    error.clear();
    auto setup = deviceManager.getAudioDeviceSetup();
    // With the default flag set the manager would pick the input channels itself and ignore the
    // mask set below.
    setup.useDefaultInputChannels = false;

    bool rememberedFound = false;
    if (!enable)
    {
        // Remembered before the setup is emptied, so that enabling later finds the same input and
        // channels.
        if (setup.inputDeviceName.isNotEmpty())
        {
            rememberedInputName = setup.inputDeviceName;
            rememberedInputChannels = setup.inputChannels;
        }
        setup.inputChannels.clear();
        setup.inputDeviceName.clear();
    }
    else
    {
        auto* type = deviceManager.getCurrentDeviceTypeObject();
        if (type == nullptr)
        {
            error = "No audio device type is available.";
            return false;
        }
        const auto names = type->getDeviceNames (true);
        juce::String choice;
        rememberedFound = rememberedInputName.isNotEmpty() && names.contains (rememberedInputName);
        if (rememberedFound)
            choice = rememberedInputName;
        else if (const auto index = type->getDefaultDeviceIndex (true); index >= 0 && index < names.size())
            choice = names[index];
        if (choice.isEmpty())
        {
            error = "No default audio input device is available.";
            return false;
        }
        setup.inputDeviceName = choice;
        // A remembered mask belongs to the remembered device; any other input, or an empty mask,
        // starts with channels 0 and 1.
        setup.inputChannels = rememberedFound ? rememberedInputChannels : juce::BigInteger();
        if (setup.inputChannels.isZero())
            setup.inputChannels = firstTwoChannels();
    }

    error = deviceManager.setAudioDeviceSetup (setup, true);
    if (error.isEmpty())
    {
        inputOptIn = enable;
        if (enable)
            rememberApplied();
        saveDeviceSettings();
        return true;
    }

    if (enable)
    {
        // The second try asks for channel 0 alone, as an input with one channel may refuse two.
        setup.inputChannels.clear();
        setup.inputChannels.setBit (0);
        const auto monoError = deviceManager.setAudioDeviceSetup (setup, true);
        if (monoError.isEmpty())
        {
            error.clear();
            inputOptIn = true;
            rememberApplied();
            saveDeviceSettings();
            return true;
        }
        error << " Mono input retry also failed: " << monoError;
    }

    // Last resort after a failed enable or disable: open the device with no input, not marked as
    // the user's choice. Even when this works the method returns false with the earlier error, and
    // inputOptIn is off.
    setup.inputDeviceName.clear();
    setup.inputChannels.clear();
    const auto recoveryError = deviceManager.setAudioDeviceSetup (setup, false);
    inputOptIn = false;
    saveDeviceSettings();
    if (recoveryError.isNotEmpty())
        error << " Output recovery also failed: " << recoveryError;
    return false;
}

bool Engine::hasOpenOutput() const
{
    auto* device = const_cast<juce::AudioDeviceManager&> (deviceManager).getCurrentAudioDevice();
    // A device can stay current after it has closed, so its presence alone proves nothing.
    return device != nullptr && device->isOpen() && !device->getActiveOutputChannels().isZero();
}

bool Engine::reviveLostDevice (double nowMs)
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (!lostSetup.has_value())
    {
        if (!audioStarted || device == nullptr || device->isOpen())
            return false;
        // A server that quits closes the device but leaves it current: keep what it was.
        lostSetup = deviceManager.getAudioDeviceSetup();
        lostDeviceType = device->getTypeName();
        deviceManager.closeAudioDevice();
        // Starts the waiting time: noted at 5000 ms, the first attempt to reopen comes with a call
        // at 6000 or later.
        lastReviveMs = nowMs;
        notifyStateChanged();
        return false;
    }
    if (nowMs - lastReviveMs < 1000.0)
        return false;
    lastReviveMs = nowMs;
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        if (type->getTypeName() == lostDeviceType)
        {
            // Scanned again so that a device that came back is in the list before the setup names
            // it.
            type->scanForDevices();
            if (deviceManager.getCurrentAudioDeviceType() != lostDeviceType)
                deviceManager.setCurrentAudioDeviceType (lostDeviceType, false);
        }
    auto setup = *lostSetup;
    // Opening without an error is not enough, an output has to run too; until then lostSetup is
    // kept for the next attempt.
    if (deviceManager.setAudioDeviceSetup (setup, false).isNotEmpty() || !hasOpenOutput())
        return false;
    lostSetup.reset();
    notifyStateChanged();
    return true;
}

void Engine::rememberApplied()
{
    // The manager's own setup: it may have trimmed the channels to what the device has.
    const auto applied = deviceManager.getAudioDeviceSetup();
    rememberedInputName = applied.inputDeviceName;
    rememberedInputChannels = applied.inputChannels;
}

bool Engine::startAudioRecording (const juce::File& file, juce::String& error)
{
    error.clear();
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr)
    {
        error = "No audio device is open.";
        return false;
    }
    const auto count = device->getActiveInputChannels().countNumberOfSetBits();
    if (count <= 0)
    {
        error = "The audio device has no active input channels.";
        return false;
    }
    // This only starts the take: the callback writes a block to it while playing and
    // recordingActive are set and a writer is active. A device with 8 active inputs is recorded as
    // 2 channels.
    const bool started = recorder.start (file, deviceSampleRate, std::min (count, 2), error);
    if (started)
        notifyStateChanged();
    return started;
}

void Engine::stopAudioRecording (std::function<void (const AudioTake&)> onFinished)
{
    // onFinished runs later on the message thread, whichever thread the recorder calls from, and
    // the message holds no reference to the engine.
    TakeCallback wrapper;
    if (onFinished)
        wrapper = [onFinished] (const AudioTake& take)
        { juce::MessageManager::callAsync ([onFinished, take] { onFinished (take); }); };
    recorder.stop (std::move (wrapper));
    notifyStateChanged();
}

void Engine::setAudioRecordingActive (bool value)
{
    if (recordingActive.exchange (value) != value)
        notifyStateChanged();
}

void Engine::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &deviceManager)
        return;
    const auto setup = deviceManager.getAudioDeviceSetup();
    auto* device = deviceManager.getCurrentAudioDevice();
    // A setup without running inputs does not replace the remembered input.
    if (inputOptIn && device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0 &&
        setup.inputDeviceName.isNotEmpty())
    {
        rememberedInputName = setup.inputDeviceName;
        rememberedInputChannels = setup.inputChannels;
    }
    saveDeviceSettings();
}

void Engine::saveDeviceSettings()
{
    auto xml = deviceManager.createStateXml();
    if (xml == nullptr)
        return;
    // A choice that opens no output (a server that is not running yet, a type without devices)
    // is not kept over one that did: the next start tries the working one again.
    const auto namesOutput = [] (const juce::XmlElement& state)
    {
        return state.getStringAttribute ("audioOutputDeviceName").isNotEmpty() ||
               state.getStringAttribute ("audioDeviceName").isNotEmpty();
    };
    // Only the device state falls back to the saved one; the opt-in and the remembered input are
    // still written as they are now.
    if (!namesOutput (*xml))
        if (auto saved = settings.loadDeviceState(); saved != nullptr && namesOutput (*saved))
            xml = std::move (saved);
    if (!settings.save (*xml, inputOptIn, rememberedInputName, rememberedInputChannels))
        juce::Logger::writeToLog ("audio device settings could not be saved");
}

bool Engine::previewSample (const juce::File& file, float gain, juce::String& error)
{
    error.clear();
    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        error = "No audio output device is available for preview.";
        return false;
    }
    // jlimit() below would let a NaN pass, as its comparisons are all false.
    if (!std::isfinite (gain))
    {
        error = "The preview level is invalid.";
        return false;
    }
    DecodedSample decoded;
    if (!loadPreviewWav (file, decoded, error))
        return false;
    auto data = std::make_shared<SamplePreviewData>();
    data->buffer = std::move (decoded.audio);
    data->sampleRate = decoded.sampleRate;
    data->gain = juce::jlimit (0.0f, 1.0f, gain);
    // Published only when complete, because the audio thread may read it from then on.
    preview.publish (std::move (data));
    error.clear();
    return true;
}

void Engine::stopPreview()
{
    preview.publish (nullptr);
}
} // namespace mirelo
