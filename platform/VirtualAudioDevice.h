#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace corvane::platform
{
/** What one virtual input or output device offers. Changed by tests between opens. */
struct VirtualDeviceDescription
{
    juce::String name;
    int channels = 2;
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> bufferSizes { 64, 128, 256, 512 };
    int defaultBufferSize = 256; ///< 0 makes the device report a block size of 0
    int latencySamples = 0;
    int maxActiveChannels = 64; ///< opening more active channels than this is refused
};

/** A device made of an output and an input description. It runs no thread: a test calls process, which
    runs the callback once the way a sound card's thread would. */
class VirtualAudioDevice final : public juce::AudioIODevice
{
public:
    VirtualAudioDevice (const juce::String& deviceTypeName,
                        std::shared_ptr<const VirtualDeviceDescription> outputDevice,
                        std::shared_ptr<const VirtualDeviceDescription> input);
    ~VirtualAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels,
                       double sampleRate, int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

    /** Runs one callback of n samples (at most 8192) with the input buffer's first n samples;
        false when the device is not started. */
    bool process (int n);

    juce::String outputName() const
    {
        return outputDescription != nullptr ? outputDescription->name : juce::String();
    }
    juce::String inputName() const
    {
        return inputDescription != nullptr ? inputDescription->name : juce::String();
    }

    /** One channel per active input, filled by the test before process. */
    juce::AudioBuffer<float> input;
    /** One channel per active output, written by the callback. */
    juce::AudioBuffer<float> output;

private:
    std::shared_ptr<const VirtualDeviceDescription> outputDescription;
    std::shared_ptr<const VirtualDeviceDescription> inputDescription;
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 0;
    bool opened = false;
    juce::AudioIODeviceCallback* callback = nullptr;
};

/** A device type whose inputs and outputs are whatever the test lists. */
class VirtualAudioDeviceType final : public juce::AudioIODeviceType
{
public:
    static constexpr const char* typeName = "Virtual";

    VirtualAudioDeviceType();

    /** Adds or replaces a device by name; the first of each kind is the default. */
    void setOutput (const VirtualDeviceDescription& description);
    void setInput (const VirtualDeviceDescription& description);
    void removeInput (const juce::String& name);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    using Descriptions = std::vector<std::shared_ptr<const VirtualDeviceDescription>>;
    static void put (Descriptions& list, const VirtualDeviceDescription& description);
    static std::shared_ptr<const VirtualDeviceDescription> find (const Descriptions& list,
                                                                 const juce::String& name);

    Descriptions outputs, inputs;
};
} // namespace corvane::platform
