/*
 * Connects MIDI inputs to the collector: a device's callback counts a message, stamps it if needed
 * and queues it, without touching the list of open inputs. Changes of the active state, of the
 * switched-off list or of the system's devices all end in refreshDevices, which closes everything
 * and opens again what should be open. That one path keeps the order of closing, panic, relisting
 * and reopening the same for each cause. The settings file is optional, and without it the
 * switched-off list lives only in memory.
 */
#include "app/engine/midi/MidiInputHub.h"

#include "platform/SettingsFileCheck.h"
#include "platform/UserDataFolder.h"

namespace mirelo
{
namespace
{
const char* const disabledKey = "disabledDeviceIdentifiers";

double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 0.001;
}
} // namespace

juce::MidiMessage withArrivalTime (const juce::MidiMessage& message, double now)
{
    if (message.getTimeStamp() > 0.0)
        return message;
    auto stamped = message;
    stamped.setTimeStamp (now);
    return stamped;
}

juce::StringArray parseIdentifierList (const juce::String& text)
{
    juce::StringArray lines;
    // CR LF is replaced before single CRs, so a pair counts as one line break.
    lines.addTokens (text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n'), "\n", "");
    // Trimming comes first, since only then do blank lines become empty and " usb-a" equal
    // "usb-a".
    lines.trim();
    lines.removeEmptyStrings();
    lines.removeDuplicates (false);
    return lines;
}

MidiInputHub::InputCallback::InputCallback (MidiInputHub& owner, std::shared_ptr<ActivityState> state)
    : hub (owner)
    , activity (std::move (state))
{
}

void MidiInputHub::InputCallback::handleIncomingMidiMessage (juce::MidiInput*,
                                                             const juce::MidiMessage& message)
{
    activity->messages.fetch_add (1, std::memory_order_relaxed);
    hub.queue (message);
}

MidiInputHub::MidiInputHub (bool persist, const juce::File& file, std::unique_ptr<MidiInputDevices> devices)
    : system (std::move (devices))
{
    collector.reset (44100.0);
    if (persist)
    {
        settingsFile = file == juce::File()
                           ? corvane::platform::openSettingsFile (fileOptions())
                           : std::make_unique<juce::PropertiesFile> (
                                 corvane::platform::checkedSettingsFile (file), fileOptions());
        disabledIdentifiers = parseIdentifierList (settingsFile->getValue (disabledKey));
    }
    connection = std::make_unique<corvane::platform::MidiDeviceListConnection> (
        [this]
        {
            juce::StringArray identifiers;
            for (const auto& device : system->availableDevices())
                identifiers.add (device.identifier);
            return identifiers;
        },
        [this] { refreshDevices(); });
    // Fills the list for deviceList while nothing is open yet; onDevicesChanged is still unset, so
    // nobody is notified.
    refreshDevices();
}

MidiInputHub::~MidiInputHub()
{
    onDevicesChanged = nullptr;
    // Its callbacks capture this and can start a refresh, so it goes before the inputs are closed.
    connection.reset();
    if (closeInputs())
        sendPanic();
    settingsFile.reset();
}

juce::PropertiesFile::Options MidiInputHub::fileOptions()
{
    return corvane::platform::settingsFileOptions (juce::String ("Corvane") + "-MIDI", 1000);
}

void MidiInputHub::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;
    active = shouldBeActive;
    refreshDevices();
}

void MidiInputHub::setDeviceEnabled (const juce::String& identifier, bool enabled)
{
    if (identifier.isEmpty())
        return;
    const bool isEnabled = !disabledIdentifiers.contains (identifier);
    if (isEnabled == enabled)
        return;

    if (enabled)
        disabledIdentifiers.removeString (identifier);
    else
        disabledIdentifiers.add (identifier);

    if (settingsFile != nullptr)
    {
        settingsFile->setValue (disabledKey, disabledIdentifiers.joinIntoString ("\n"));
        // Writes at once instead of waiting for the delayed save.
        settingsFile->saveIfNeeded();
    }
    refreshDevices();
}

void MidiInputHub::addMessage (const juce::MidiMessage& message)
{
    queue (message);
}

void MidiInputHub::queue (const juce::MidiMessage& message)
{
    messageCount.fetch_add (1, std::memory_order_relaxed);
    collector.addMessageToQueue (withArrivalTime (message, nowSeconds()));
}

bool MidiInputHub::closeInputs()
{
    const bool anyOpen = !openInputs.empty();
    for (auto& entry : openInputs)
    {
        // The port first: its thread may still be delivering to the callback.
        entry.input->stop();
        // The port was opened with a raw pointer to the callback, so it must be gone before the
        // callback is destroyed.
        entry.input.reset();
        entry.callback.reset();
        entry.activity.reset();
    }
    openInputs.clear();
    return anyOpen;
}

void MidiInputHub::refreshDevices()
{
    // The panic is queued before any input reopens, so it cannot cut off notes that the reopened
    // inputs send afterwards.
    if (closeInputs())
        sendPanic();

    available = system->availableDevices();
    if (active)
    {
        for (const auto& device : available)
        {
            if (disabledIdentifiers.contains (device.identifier))
                continue;
            auto activity = std::make_shared<ActivityState>();
            auto callback = std::make_unique<InputCallback> (*this, activity);
            // The callback is on the heap, so this pointer stays valid when its owner moves into
            // openInputs and when that vector grows.
            auto input = system->openDevice (device.identifier, callback.get());
            // A refused input is skipped but stays in available, so deviceList shows it as enabled
            // and not open.
            if (input == nullptr)
                continue;
            input->start();
            openInputs.push_back ({ device.name, device.identifier, std::move (activity),
                                    std::move (callback), std::move (input) });
        }
    }

    if (onDevicesChanged)
        onDevicesChanged();
}

void MidiInputHub::sendPanic()
{
    const double now = nowSeconds();
    // Goes straight to the collector, so a panic does not raise messageCount. Its 32 messages cost
    // 32 * (3 + 6) = 288 bytes, which fits one block's hand-over of 1024 if little else is queued.
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (auto message :
             { juce::MidiMessage::allSoundOff (channel), juce::MidiMessage::allNotesOff (channel) })
        {
            message.setTimeStamp (now);
            collector.addMessageToQueue (message);
        }
    }
}

std::vector<MidiInputHub::DeviceEntry> MidiInputHub::deviceList() const
{
    std::vector<DeviceEntry> rows;
    for (const auto& device : available)
    {
        // An input without an open entry keeps open false and a count of 0. Counts also restart at
        // 0 after each refresh, because reopening creates a new ActivityState.
        DeviceEntry row { device.name, device.identifier, !disabledIdentifiers.contains (device.identifier) };
        for (const auto& entry : openInputs)
        {
            if (entry.identifier == device.identifier)
            {
                row.open = entry.input != nullptr;
                row.activityCount = entry.activity->messages.load (std::memory_order_relaxed);
                break;
            }
        }
        rows.push_back (row);
    }
    return rows;
}
} // namespace mirelo
