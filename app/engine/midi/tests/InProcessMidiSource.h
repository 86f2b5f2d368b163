/*
 * Simulates a MIDI driver with one device list and one list of started ports, both guarded by a
 * single mutex. The hub lists and opens through Devices, and a port receives messages only between
 * start and stop. Ports and Devices share ownership of the source, so it outlives them even if the
 * test lets go of it first.
 */
#pragma once

#include "app/engine/midi/MidiInputDevices.h"

#include <memory>
#include <mutex>
#include <vector>

namespace mirelo::testing
{
/** MIDI inputs inside the test process: devices come and go, refuse to open, and send messages
    to whoever has them open and started. Keep it in a shared pointer and hand devices() to the
    hub. */
class InProcessMidiSource : public std::enable_shared_from_this<InProcessMidiSource>
{
public:
    // With opens false the device is listed but openDevice returns none for it.
    void addDevice (const juce::String& name, const juce::String& identifier, bool opens = true)
    {
        std::lock_guard<std::mutex> lock (mutex);
        devices.push_back ({ { name, identifier }, opens });
    }

    // Only the listing changes: a port already started stays registered until its owner stops it,
    // as the hub does on its next refresh.
    void removeDevice (const juce::String& identifier)
    {
        std::lock_guard<std::mutex> lock (mutex);
        devices.erase (std::remove_if (devices.begin(), devices.end(),
                                       [&] (const Device& d) { return d.info.identifier == identifier; }),
                       devices.end());
    }

    /** Delivers to every started port of the device, as its driver thread would. */
    void send (const juce::String& identifier, const juce::MidiMessage& message)
    {
        // Held during the callbacks, so once stop has returned no delivery to that port is still
        // running. The mutex is not recursive, so a callback must not call back into this source.
        std::lock_guard<std::mutex> lock (mutex);
        for (auto* port : started)
            if (port->identifier == identifier)
                port->callback->handleIncomingMidiMessage (nullptr, message);
    }

    /** How many ports of the device are open and started. */
    int startedCount (const juce::String& identifier)
    {
        std::lock_guard<std::mutex> lock (mutex);
        return (int) std::count_if (started.begin(), started.end(),
                                    [&] (const Port* p) { return p->identifier == identifier; });
    }

    // shared_from_this needs a shared pointer that already owns the source; on a plain local
    // object it throws.
    std::unique_ptr<MidiInputDevices> makeDevices() { return std::make_unique<Devices> (shared_from_this()); }

private:
    struct Device
    {
        juce::MidiDeviceInfo info;
        bool opens = true;
    };

    struct Port final : MidiInputPort
    {
        Port (std::shared_ptr<InProcessMidiSource> s, juce::String id, juce::MidiInputCallback* cb)
            : source (std::move (s))
            , identifier (std::move (id))
            , callback (cb)
        {
        }
        // Removes the raw pointer from started before the port is gone. After an explicit stop
        // this finds nothing to erase and does no harm.
        ~Port() override { stop(); }
        void start() override
        {
            std::lock_guard<std::mutex> lock (source->mutex);
            // Starting twice would register the port twice and deliver each message twice; one
            // stop erases both entries.
            source->started.push_back (this);
        }
        void stop() override
        {
            std::lock_guard<std::mutex> lock (source->mutex);
            source->started.erase (std::remove (source->started.begin(), source->started.end(), this),
                                   source->started.end());
        }

        std::shared_ptr<InProcessMidiSource> source;
        juce::String identifier;
        juce::MidiInputCallback* callback;
    };

    struct Devices final : MidiInputDevices
    {
        explicit Devices (std::shared_ptr<InProcessMidiSource> s)
            : source (std::move (s))
        {
        }

        juce::Array<juce::MidiDeviceInfo> availableDevices() override
        {
            std::lock_guard<std::mutex> lock (source->mutex);
            juce::Array<juce::MidiDeviceInfo> result;
            for (const auto& d : source->devices)
                result.add (d.info);
            return result;
        }

        std::unique_ptr<MidiInputPort> openDevice (const juce::String& identifier,
                                                   juce::MidiInputCallback* callback) override
        {
            {
                // The lock covers the use of found, which a concurrent addDevice or removeDevice
                // could invalidate.
                std::lock_guard<std::mutex> lock (source->mutex);
                const auto found =
                    std::find_if (source->devices.begin(), source->devices.end(),
                                  [&] (const Device& d) { return d.info.identifier == identifier; });
                if (found == source->devices.end() || !found->opens)
                    return nullptr;
            }
            return std::make_unique<Port> (source, identifier, callback);
        }

        std::shared_ptr<InProcessMidiSource> source;
    };

    std::mutex mutex;
    std::vector<Device> devices;
    // Not owned; each port takes itself out when it stops or is destroyed.
    std::vector<Port*> started;
};
} // namespace mirelo::testing
