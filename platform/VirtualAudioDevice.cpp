#include "platform/VirtualAudioDevice.h"

#include <algorithm>

namespace corvane::platform
{
namespace
{
constexpr int maximumBlock = 8192;

juce::StringArray channelNames (const VirtualDeviceSpec* spec, const char* prefix)
{
    juce::StringArray names;
    if (spec != nullptr)
        for (int i = 0; i < spec->channels; ++i)
            names.add (juce::String (prefix) + " " + juce::String (i + 1));
    return names;
}

/** The requested channels that the spec has. */
juce::BigInteger limitTo (const juce::BigInteger& requested, const VirtualDeviceSpec* spec)
{
    auto limited = requested;
    limited.setRange (spec != nullptr ? spec->channels : 0, 1 << 16, false);
    return limited;
}
} // namespace

VirtualAudioDevice::VirtualAudioDevice (const juce::String& deviceTypeName,
                                        std::shared_ptr<const VirtualDeviceSpec> outputDevice,
                                        std::shared_ptr<const VirtualDeviceSpec> inputDevice)
    : juce::AudioIODevice (outputDevice != nullptr ? outputDevice->name : inputDevice->name, deviceTypeName)
    , outputSpec (std::move (outputDevice))
    , inputSpec (std::move (inputDevice))
{
}

VirtualAudioDevice::~VirtualAudioDevice()
{
    close();
}

juce::StringArray VirtualAudioDevice::getOutputChannelNames()
{
    return channelNames (outputSpec.get(), "Output");
}

juce::StringArray VirtualAudioDevice::getInputChannelNames()
{
    return channelNames (inputSpec.get(), "Input");
}

juce::Array<double> VirtualAudioDevice::getAvailableSampleRates()
{
    return (outputSpec != nullptr ? outputSpec : inputSpec)->sampleRates;
}

juce::Array<int> VirtualAudioDevice::getAvailableBufferSizes()
{
    return (outputSpec != nullptr ? outputSpec : inputSpec)->bufferSizes;
}

int VirtualAudioDevice::getDefaultBufferSize()
{
    return (outputSpec != nullptr ? outputSpec : inputSpec)->defaultBufferSize;
}

juce::String VirtualAudioDevice::open (const juce::BigInteger& inputChannels,
                                       const juce::BigInteger& outputChannels, double rate,
                                       int bufferSizeSamples)
{
    close();
    const auto ins = limitTo (inputChannels, inputSpec.get());
    if (inputSpec != nullptr && ins.countNumberOfSetBits() > inputSpec->maxActiveChannels)
        return inputSpec->name + " refuses " + juce::String (ins.countNumberOfSetBits()) + " input channels.";
    if (outputSpec != nullptr && outputChannels.countNumberOfSetBits() > outputSpec->maxActiveChannels)
        return outputSpec->name + " refuses that output channel set.";

    activeInputs = ins;
    activeOutputs = limitTo (outputChannels, outputSpec.get());
    sampleRate = rate;
    bufferSize = bufferSizeSamples;
    opened = true;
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
    if (!opened || newCallback == nullptr || callback == newCallback)
        return;
    stop();
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void VirtualAudioDevice::stop()
{
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

int VirtualAudioDevice::getOutputLatencyInSamples()
{
    return outputSpec != nullptr ? outputSpec->latencySamples : 0;
}

int VirtualAudioDevice::getInputLatencyInSamples()
{
    return inputSpec != nullptr ? inputSpec->latencySamples : 0;
}

bool VirtualAudioDevice::process (int n)
{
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

void VirtualAudioDeviceType::put (Specs& list, const VirtualDeviceSpec& spec)
{
    auto shared = std::make_shared<const VirtualDeviceSpec> (spec);
    for (auto& existing : list)
        if (existing->name == spec.name)
        {
            existing = shared;
            return;
        }
    list.push_back (shared);
}

std::shared_ptr<const VirtualDeviceSpec> VirtualAudioDeviceType::find (const Specs& list,
                                                                       const juce::String& name)
{
    for (const auto& spec : list)
        if (spec->name == name)
            return spec;
    return nullptr;
}

void VirtualAudioDeviceType::setOutput (const VirtualDeviceSpec& spec)
{
    put (outputs, spec);
    callDeviceChangeListeners();
}

void VirtualAudioDeviceType::setInput (const VirtualDeviceSpec& spec)
{
    put (inputs, spec);
    callDeviceChangeListeners();
}

void VirtualAudioDeviceType::removeInput (const juce::String& name)
{
    inputs.erase (std::remove_if (inputs.begin(), inputs.end(),
                                  [&name] (const auto& spec) { return spec->name == name; }),
                  inputs.end());
    callDeviceChangeListeners();
}

juce::StringArray VirtualAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    juce::StringArray names;
    for (const auto& spec : wantInputNames ? inputs : outputs)
        names.add (spec->name);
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
    return getDeviceNames (asInput).indexOf (asInput ? virtualDevice->inputName()
                                                     : virtualDevice->outputName());
}

juce::AudioIODevice* VirtualAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                           const juce::String& inputDeviceName)
{
    auto output = find (outputs, outputDeviceName);
    auto input = find (inputs, inputDeviceName);
    if (output == nullptr && input == nullptr)
        return nullptr;
    return new VirtualAudioDevice (typeName, std::move (output), std::move (input));
}
} // namespace corvane::platform
