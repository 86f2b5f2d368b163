/*
 * Simulates audio devices that the caller drives by hand. The device type keeps lists of shared,
 * constant descriptions; createDevice looks them up by name, and a device holds on to its own, so
 * replacing a list entry later does not alter a device already made. The calls run in the order
 * open, start, process, stop, close: open checks the channels and sizes the public buffers, start
 * attaches the callback, and process runs it on the calling thread.
 */
#include "platform/VirtualAudioDevice.h"

#include <algorithm>

namespace corvane::platform
{
namespace
{
// The buffers get this length whatever block size open is given, so process can run a block larger
// than the current buffer size.
constexpr int maximumBlock = 8192;

// Numbers count from 1: two channels with the prefix "Output" give "Output 1" and "Output 2".
// Without a description the list is empty.
juce::StringArray channelNames (const VirtualDeviceDescription* description, const char* prefix)
{
    juce::StringArray names;
    if (description != nullptr)
        for (int i = 0; i < description->channels; ++i)
            names.add (juce::String (prefix) + " " + juce::String (i + 1));
    return names;
}

/** The requested channels, cut to the ones the device has. */
juce::BigInteger limitTo (const juce::BigInteger& requested, const VirtualDeviceDescription* description)
{
    auto limited = requested;
    // Clears 65536 bits from the first channel the device lacks. With two channels, a request for
    // bits 0 to 3 keeps bits 0 and 1; without a description it clears from bit 0.
    limited.setRange (description != nullptr ? description->channels : 0, 1 << 16, false);
    return limited;
}
} // namespace

// At least one description must be set, since the input's name is read untested when there is no
// output. createDevice keeps to this.
VirtualAudioDevice::VirtualAudioDevice (const juce::String& deviceTypeName,
                                        std::shared_ptr<const VirtualDeviceDescription> outputDevice,
                                        std::shared_ptr<const VirtualDeviceDescription> inputDevice)
    : juce::AudioIODevice (outputDevice != nullptr ? outputDevice->name : inputDevice->name, deviceTypeName)
    , outputDescription (std::move (outputDevice))
    , inputDescription (std::move (inputDevice))
{
}

VirtualAudioDevice::~VirtualAudioDevice()
{
    // Closing also stops, so a callback still attached hears audioDeviceStopped before the device
    // goes away.
    close();
}

juce::StringArray VirtualAudioDevice::getOutputChannelNames()
{
    return channelNames (outputDescription.get(), "Output");
}

juce::StringArray VirtualAudioDevice::getInputChannelNames()
{
    return channelNames (inputDescription.get(), "Input");
}

juce::Array<double> VirtualAudioDevice::getAvailableSampleRates()
{
    // The output description decides when both are present, even if the input lists other values;
    // the two buffer size methods choose the same way.
    return (outputDescription != nullptr ? outputDescription : inputDescription)->sampleRates;
}

juce::Array<int> VirtualAudioDevice::getAvailableBufferSizes()
{
    return (outputDescription != nullptr ? outputDescription : inputDescription)->bufferSizes;
}

int VirtualAudioDevice::getDefaultBufferSize()
{
    return (outputDescription != nullptr ? outputDescription : inputDescription)->defaultBufferSize;
}

juce::String VirtualAudioDevice::open (const juce::BigInteger& inputChannels,
                                       const juce::BigInteger& outputChannels, double rate,
                                       int bufferSizeSamples)
{
    // Closing comes first, so a refused open leaves the device closed and its callback stopped,
    // while the active channels, rate and block size keep their earlier values.
    close();
    const auto ins = limitTo (inputChannels, inputDescription.get());
    // Inputs are counted after the cut to the device's channels, outputs as requested. With two
    // channels and a maximum of 2, a request for four inputs opens with two, while one for four
    // outputs is refused.
    if (inputDescription != nullptr && ins.countNumberOfSetBits() > inputDescription->maxActiveChannels)
        return inputDescription->name + " refuses " + juce::String (ins.countNumberOfSetBits()) +
               " input channels.";
    if (outputDescription != nullptr &&
        outputChannels.countNumberOfSetBits() > outputDescription->maxActiveChannels)
        return outputDescription->name + " refuses that output channel set.";

    activeInputs = ins;
    activeOutputs = limitTo (outputChannels, outputDescription.get());
    sampleRate = rate;
    bufferSize = bufferSizeSamples;
    opened = true;
    // One channel is allocated even when none is active; process still reports the active count, 0
    // in that case. Clearing makes input the test does not fill silent.
    input.setSize (std::max (activeInputs.countNumberOfSetBits(), 1), maximumBlock);
    input.clear();
    output.setSize (std::max (activeOutputs.countNumberOfSetBits(), 1), maximumBlock);
    output.clear();
    return {};
}

void VirtualAudioDevice::close()
{
    stop();
    opened = false;
}

void VirtualAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Passing the callback that is already running changes nothing, so it is not told to start
    // twice.
    if (!opened || newCallback == nullptr || callback == newCallback)
        return;
    stop();
    // The callback is told before it is stored: during this call isPlaying is still false, but the
    // rate and block size from open can already be read.
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void VirtualAudioDevice::stop()
{
    // The member is emptied before the callback is told, so a stop called from inside
    // audioDeviceStopped does nothing.
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

int VirtualAudioDevice::getOutputLatencyInSamples()
{
    return outputDescription != nullptr ? outputDescription->latencySamples : 0;
}

int VirtualAudioDevice::getInputLatencyInSamples()
{
    return inputDescription != nullptr ? inputDescription->latencySamples : 0;
}

bool VirtualAudioDevice::process (int n)
{
    // A null callback also covers a closed device, because close stops it and start needs it open.
    // A block of 0 samples is allowed and still reaches the callback.
    if (callback == nullptr || n < 0 || n > maximumBlock)
        return false;
    const int numIns = activeInputs.countNumberOfSetBits();
    const int numOuts = activeOutputs.countNumberOfSetBits();
    const juce::AudioIODeviceCallbackContext context {};
    callback->audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), numIns,
                                                output.getArrayOfWritePointers(), numOuts, n, context);
    return true;
}

VirtualAudioDeviceType::VirtualAudioDeviceType()
    : juce::AudioIODeviceType (typeName)
{
}

void VirtualAudioDeviceType::put (Descriptions& list, const VirtualDeviceDescription& description)
{
    auto shared = std::make_shared<const VirtualDeviceDescription> (description);
    for (auto& existing : list)
        if (existing->name == description.name)
        {
            // Replacing in place keeps the position, so updating the first entry leaves it the
            // default.
            existing = shared;
            return;
        }
    list.push_back (shared);
}

std::shared_ptr<const VirtualDeviceDescription> VirtualAudioDeviceType::find (const Descriptions& list,
                                                                              const juce::String& name)
{
    for (const auto& description : list)
        if (description->name == name)
            return description;
    return nullptr;
}

void VirtualAudioDeviceType::setOutput (const VirtualDeviceDescription& description)
{
    put (outputs, description);
    callDeviceChangeListeners();
}

void VirtualAudioDeviceType::setInput (const VirtualDeviceDescription& description)
{
    put (inputs, description);
    callDeviceChangeListeners();
}

void VirtualAudioDeviceType::removeInput (const juce::String& name)
{
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(),
                                  [&name] (const auto& description) { return description->name == name; }),
                  inputs.end());
    callDeviceChangeListeners();
}

juce::StringArray VirtualAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;
    for (const auto& description : wantInputNames ? inputs : outputs)
        names.add (description->name);
    return names;
}

int VirtualAudioDeviceType::getDefaultDeviceIndex (bool forInput) const
{
    return (forInput ? inputs : outputs).empty() ? -1 : 0;
}

int VirtualAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    const auto* virtualDevice = dynamic_cast<VirtualAudioDevice*> (device);
    if (virtualDevice == nullptr)
        return -1;
    // A device lacking that side gives an empty name, which matches no named entry, so the index
    // is -1.
    return getDeviceNames (asInput).indexOf (asInput ? virtualDevice->inputName()
                                                     : virtualDevice->outputName());
}

juce::AudioIODevice* VirtualAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                           const juce::String& inputDeviceName)
{
    auto output = find (outputs, outputDeviceName);
    auto input = find (inputs, inputDeviceName);
    // One unknown name only leaves that side out; null comes back when both are unknown. The
    // caller owns the device returned.
    if (output == nullptr && input == nullptr)
        return nullptr;
    return new VirtualAudioDevice (typeName, std::move (output), std::move (input));
}
} // namespace corvane::platform
