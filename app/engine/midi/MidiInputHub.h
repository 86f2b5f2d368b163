#pragma once

#include "app/engine/midi/LiveMidiCollector.h"
#include "app/engine/midi/MidiInputDevices.h"
#include "platform/MidiDeviceListConnection.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mirelo
{
/** Opens every enabled MIDI input while active, counts what arrives, and queues it with time
    stamps into the collector the engine drains on the audio thread. Keeps the inputs the user
    switched off in the MIDI settings file, reopens inputs when the system's list changes, and
    queues a panic whenever it closes inputs. Message thread, except where noted. */
class MidiInputHub
{
public:
    /** One atomic message counter shared by an open input and its callback. */
    struct ActivityState
    {
        std::atomic<std::int64_t> messages { 0 };
    };

    /** Receives one input's messages on the device's thread. */
    class InputCallback final : public juce::MidiInputCallback
    {
    public:
        InputCallback (MidiInputHub& owner, std::shared_ptr<ActivityState> state);

        /** Device thread. */
        void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    private:
        MidiInputHub& hub;
        std::shared_ptr<ActivityState> activity;
    };

    struct OpenInput
    {
        juce::String name;
        juce::String identifier;
        std::shared_ptr<ActivityState> activity;
        std::unique_ptr<InputCallback> callback;
        std::unique_ptr<MidiInputPort> input;
    };

    /** A row of deviceList. */
    struct DeviceEntry
    {
        juce::String name;
        juce::String identifier;
        bool enabled = false;
        bool open = false;
        std::int64_t activityCount = 0;
    };

    /** With persist, reads the switched-off inputs from the settings file (the default
        "Corvane-MIDI.settings" when the file is empty). Nothing opens until setActive (true). */
    MidiInputHub (bool persist, const juce::File& file,
                  std::unique_ptr<MidiInputDevices> devices = makeSystemMidiInputs());
    ~MidiInputHub();

    MidiInputHub (const MidiInputHub&) = delete;
    MidiInputHub& operator= (const MidiInputHub&) = delete;

    /** "Corvane-MIDI" + ".settings" in the "Corvane" folder, saved 1000 ms after a change. */
    static juce::PropertiesFile::Options fileOptions();

    void setActive (bool shouldBeActive);

    /** Switches an input on or off by its identifier (case-sensitive), saves the list and
        reopens. */
    void setDeviceEnabled (const juce::String& identifier, bool enabled);

    /** Queues a message the application made itself, like one from an input. Any thread. */
    void addMessage (const juce::MidiMessage& message);

    /** The available inputs in system order, with their state. */
    std::vector<DeviceEntry> deviceList() const;

    const juce::StringArray& disabledDeviceIdentifiers() const noexcept { return disabledIdentifiers; }

    /** Closes every input (with a panic when any was open), relists and reopens the enabled
        ones while active. */
    void refreshDevices();

    /** All Sound Off, then All Notes Off, on channels 1 to 16, stamped now. Any thread. */
    void sendPanic();

    /** Called after every refresh. */
    std::function<void()> onDevicesChanged;

    /** Drained by the engine on the audio thread; it resets the rate at every device start. */
    LiveMidiCollector collector;

    /** Every message received from an input or added. Read by the owner's timer. */
    std::atomic<std::int64_t> messageCount { 0 };

private:
    void queue (const juce::MidiMessage& message);
    bool closeInputs();

    std::unique_ptr<MidiInputDevices> system;
    juce::Array<juce::MidiDeviceInfo> available;
    std::vector<OpenInput> openInputs;
    std::unique_ptr<corvane::platform::MidiDeviceListConnection> connection;
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    juce::StringArray disabledIdentifiers;
    bool active = false;
};

/** The message as queued: unchanged when it carries a time stamp above 0, otherwise stamped with
    nowSeconds (the high-resolution millisecond counter in seconds, as inputs stamp theirs). */
juce::MidiMessage withArrivalTime (const juce::MidiMessage& message, double nowSeconds);

/** The lines of a stored identifier list (LF, CR or CR LF), trimmed, without empty lines or
    exact duplicates. */
juce::StringArray parseIdentifierList (const juce::String& text);
} // namespace mirelo
