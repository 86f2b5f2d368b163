/*
 * Shows and controls the engine's audio device: an input opt-in, a one-line readout and JUCE's
 * device selector. Showing the page scans the device lists, opens a default output if none is open
 * and builds a new selector, in that order. A ten-per-second timer follows the recording state and
 * greys out the controls, while changes from the device manager only rewrite the readout. The
 * engine holds the real state; the toggle is set back to it whenever a change is refused.
 */
#include "app/shell/panels/AudioSettingsComponent.h"

#include "app/shell/panels/SettingsPageText.h"
#include "design/tokens/Palette.h"

namespace mirelo
{
namespace
{
/** The selector's choice of device type: the combo box that lists the manager's types. */
juce::ComboBox* findTypeChoice (juce::Component& parent, const juce::String& firstType)
{
    // Searches depth first and knows the box by the text of its first item, which has to equal the
    // first type's name. Gives null if no box matches.
    for (auto* child : parent.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child);
            box != nullptr && box->getNumItems() > 0 && box->getItemText (0) == firstType)
            return box;
        if (auto* found = findTypeChoice (*child, firstType))
            return found;
    }
    return nullptr;
}

/** The current type's default output, when nothing is open and the type has one. */
void openDefaultOutput (Engine& engine)
{
    // An output that is already open is left alone, and no device is opened during a recording.
    if (engine.hasOpenOutput() || isEngineRecording (engine))
        return;
    auto& manager = engine.deviceManager;
    auto* type = manager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    const auto names = type->getDeviceNames (false);
    if (names.isEmpty())
        return;
    auto setup = manager.getAudioDeviceSetup();
    const auto index = type->getDefaultDeviceIndex (false);
    // A default index outside the list, such as -1, falls back to the first name.
    setup.outputDeviceName = names[juce::isPositiveAndBelow (index, names.size()) ? index : 0];
    setup.useDefaultOutputChannels = true;
    const auto error = manager.setAudioDeviceSetup (setup, true);
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("audio output " + setup.outputDeviceName + " did not open: " + error);
}
} // namespace

AudioSettingsComponent::AudioSettingsComponent (Engine& e)
    : engine (e)
{
    inputToggle.setToggleState (engine.inputOptIn, juce::dontSendNotification);
    inputToggle.onClick = [this] { inputToggled(); };
    addAndMakeVisible (inputToggle);
    readout.setJustificationType (juce::Justification::centredLeft);
    readout.setColour (juce::Label::textColourId, palette::muted);
    addAndMakeVisible (readout);
    // Read before refreshDevices, because rebuildSelector uses it to enable or disable what it
    // builds.
    locked = isEngineRecording (engine);
    engine.deviceManager.addChangeListener (this);
    refreshDevices();
    updateReadout();
    startTimerHz (10);
}

AudioSettingsComponent::~AudioSettingsComponent()
{
    // Timer and listener go first, so neither can call into the page while its selector is being
    // taken down.
    stopTimer();
    engine.deviceManager.removeChangeListener (this);
    selector.reset();
}

void AudioSettingsComponent::rebuildSelector()
{
    // The old selector is destroyed before its successor is built, so two never work on the
    // manager at once.
    selector.reset();
    // With the opt-in off the maximum of input channels is 0, which keeps the input choice out of
    // the selector. Output is fixed at two channels, and the MIDI lists are left out.
    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (
        engine.deviceManager, 0, engine.inputOptIn ? 2 : 0, 2, 2, false, false, true, false);
    selector->setItemHeight (24);
    selector->setEnabled (!locked);
    // A type is chosen on its list as read now, not as read when the application started.
    const auto& types = engine.deviceManager.getAvailableDeviceTypes();
    if (auto* choice = types.isEmpty() ? nullptr : findTypeChoice (*selector, types[0]->getTypeName()))
    {
        // The selector's own handler is kept and run between the scan and the opening: it switches
        // the type, so the list must be fresh before it and the default output can only be looked
        // up after it. The captured box outlives the handler, since it owns it.
        auto chosen = std::move (choice->onChange);
        choice->onChange = [this, choice, chosen]
        {
            for (auto* type : engine.deviceManager.getAvailableDeviceTypes())
                if (type->getTypeName() == choice->getText())
                    type->scanForDevices();
            if (chosen)
                chosen();
            openDefaultOutput (engine);
        };
    }
    inputToggle.setEnabled (!locked);
    addAndMakeVisible (*selector);
    resized();
}

void AudioSettingsComponent::refreshDevices()
{
    // The scan comes first because openDefaultOutput takes its names from these lists; the
    // selector is built last so that it shows the device just opened.
    for (auto* type : engine.deviceManager.getAvailableDeviceTypes())
        type->scanForDevices();
    openDefaultOutput (engine);
    rebuildSelector();
}

void AudioSettingsComponent::visibilityChanged()
{
    // The page shown again, perhaps long after it was built.
    if (isVisible() && selector != nullptr)
        refreshDevices();
}

void AudioSettingsComponent::updateReadout()
{
    // An earlier call or a failed opt-in may have left the danger colour.
    readout.setColour (juce::Label::textColourId, palette::muted);
    auto* device = engine.deviceManager.getCurrentAudioDevice();
    // Checked before the lock, so a missing device is reported even while recording.
    if (device == nullptr)
    {
        readout.setText ("No audio device is open", juce::dontSendNotification);
        return;
    }
    if (locked)
    {
        readout.setColour (juce::Label::textColourId, palette::danger);
        readout.setText ("Device controls are locked while recording.", juce::dontSendNotification);
        return;
    }
    // Gives a line such as "48000 Hz · 512 samples · 2 input ch"; 0x00b7 is the middle dot.
    const juce::String dot = juce::String ("  ") + juce::String::charToString (0x00b7) + "  ";
    readout.setText (juce::String (juce::roundToInt (device->getCurrentSampleRate())) + " Hz" + dot +
                         juce::String (device->getCurrentBufferSizeSamples()) + " samples" + dot +
                         juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " input ch",
                     juce::dontSendNotification);
}

void AudioSettingsComponent::refreshLock()
{
    const bool nowLocked = isEngineRecording (engine);
    // Without this exit each tick would rewrite the readout and wipe an error that inputToggled
    // had put there.
    if (nowLocked == locked)
        return;
    locked = nowLocked;
    inputToggle.setEnabled (!locked);
    if (selector != nullptr)
        selector->setEnabled (!locked);
    updateReadout();
}

void AudioSettingsComponent::inputToggled()
{
    // The engine is asked directly, since the locked flag can be a timer step behind.
    if (isEngineRecording (engine))
    {
        // The click has already flipped the box, so it is put back to the engine's value.
        inputToggle.setToggleState (engine.inputOptIn, juce::dontSendNotification);
        refreshLock();
        return;
    }
    juce::String error;
    if (engine.enableAudioInput (inputToggle.getToggleState(), error))
    {
        // The selector's channel limits are fixed when it is built, so a changed opt-in needs a
        // new one.
        rebuildSelector();
        updateReadout();
        return;
    }
    inputToggle.setToggleState (engine.inputOptIn, juce::dontSendNotification);
    readout.setColour (juce::Label::textColourId, palette::danger);
    readout.setText (error, juce::dontSendNotification);
}

void AudioSettingsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateReadout();
}

void AudioSettingsComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (palette::panel);
    drawPageText (g, "Audio Device", palette::text, 18.0f, true, { 18, 12, w - 36, 26 });
    drawPageText (g, "Input stays off until explicitly enabled.", palette::muted, 12.0f, false,
                  { 18, 40, w - 36, 22 });
}

void AudioSettingsComponent::resized()
{
    // The selector starts at 18 + 58 + 28 + 28 + 4 = 136 and takes the rest of the height.
    auto area = getLocalBounds().reduced (18);
    area.removeFromTop (58);
    inputToggle.setBounds (area.removeFromTop (28));
    readout.setBounds (area.removeFromTop (28));
    area.removeFromTop (4);
    if (selector != nullptr)
        selector->setBounds (area);
}
} // namespace mirelo
