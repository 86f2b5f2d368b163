/*
 * Adapts juce::MidiInput to the two device interfaces the hub works with. Opening passes the
 * callback on to JUCE and wraps the resulting input in a port that owns it, so destroying the port
 * closes the device.
 */
#include "app/engine/midi/MidiInputDevices.h"

namespace mirelo
{
namespace
{
class SystemMidiInput final : public MidiInputPort
{
public:
    explicit SystemMidiInput (std::unique_ptr<juce::MidiInput> opened)
        : input (std::move (opened))
    {
    }
    void start() override { input->start(); }
    void stop() override { input->stop(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class SystemMidiInputs final : public MidiInputDevices
{
public:
    juce::Array<juce::MidiDeviceInfo> availableDevices() override
    {
        return juce::MidiInput::getAvailableDevices();
    }

    std::unique_ptr<MidiInputPort> openDevice (const juce::String& identifier,
                                               juce::MidiInputCallback* callback) override
    {
        auto input = juce::MidiInput::openDevice (identifier, callback);
        // Refusing here means a port made by this class holds a real input, which is why start and
        // stop use the pointer unchecked.
        if (input == nullptr)
            return nullptr;
        return std::make_unique<SystemMidiInput> (std::move (input));
    }
};
} // namespace

std::unique_ptr<MidiInputDevices> makeSystemMidiInputs()
{
    return std::make_unique<SystemMidiInputs>();
}
} // namespace mirelo
