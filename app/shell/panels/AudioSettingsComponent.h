#pragma once

#include "app/engine/callback/Engine.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace mirelo
{
/** The audio device page: the input opt-in, a readout of the open device and the device
    selector, all locked while the engine records. Message thread. */
class AudioSettingsComponent final : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    explicit AudioSettingsComponent (Engine& engine);
    ~AudioSettingsComponent() override;

    void rebuildSelector();
    /** Reads every device type's list again (a server started after the application is then
        offered) and, while no output is open, opens the current type's default one. */
    void refreshDevices();
    void updateReadout();
    /** The timer's step: follows the engine's recording state. */
    void refreshLock();

    bool isLocked() const noexcept { return locked; }
    juce::ToggleButton& getInputToggle() noexcept { return inputToggle; }
    juce::Label& getReadout() noexcept { return readout; }
    juce::Component* getSelector() const noexcept { return selector.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override { updateReadout(); }
    void visibilityChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override { refreshLock(); }
    void inputToggled();

    Engine& engine;
    juce::ToggleButton inputToggle { "Enable audio input (microphone / interface)" };
    juce::Label readout;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    bool locked = false;
};
} // namespace mirelo
