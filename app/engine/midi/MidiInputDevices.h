#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace mirelo
{
/** An open MIDI input; its real form is a juce::MidiInput. Closed when destroyed. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

/** The system's MIDI inputs: listing and opening, so the hub can run without a MIDI driver.
    Message thread. */
class MidiInputDevices
{
public:
    virtual ~MidiInputDevices() = default;

    /** The inputs present now, in system order. */
    virtual juce::Array<juce::MidiDeviceInfo> availableDevices() = 0;

    /** Opens the input with this identifier delivering to callback, or none when it cannot be
        opened. The callback runs on the device's thread and must outlive the port. */
    virtual std::unique_ptr<MidiInputPort> openDevice (const juce::String& identifier,
                                                       juce::MidiInputCallback* callback) = 0;
};

/** The inputs of the system's MIDI driver, through juce::MidiInput. */
std::unique_ptr<MidiInputDevices> makeSystemMidiInputs();
} // namespace mirelo
