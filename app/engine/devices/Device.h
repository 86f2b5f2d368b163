#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace mirelo
{
/** One parameter of a device as the mixer and the automation see it. */
struct DeviceParameter
{
    int index = 0; ///< the index that Device::setParameter takes
    juce::String name;
    float value = 0.0f; ///< current value, normalised 0..1
};

/** Transport position of the block about to be rendered; copied whole. */
struct PlayHeadInfo
{
    double bpm = 120.0;
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    double ppqPosition = 0.0;
    double ppqPositionOfLastBarStart = 0.0;
    int64_t timeInSamples = 0;
    bool isPlaying = false;
};

/** A unit that makes or changes sound: a channel's instrument or an insert of a mixer strip.

    Devices are always owned through std::shared_ptr, so one lives until the last snapshot that
    renders it lets go. Everything but process() and the audio-thread setters runs on the message
    thread while the device is not reachable from a published snapshot. */
class Device
{
public:
    virtual ~Device() = default;

    /** Sets the rate and silences every voice; a rate of 0 or less means 48000. Message thread. */
    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;

    /** Renders one block in place: instruments add into the buffer, inserts transform it.
        Audio thread: allocates nothing and takes no lock. */
    virtual void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;

    /** Latency the device adds, in samples. Message thread. */
    virtual int latencySamples() const = 0;

    /** Sets a parameter (normalised 0..1 unless the device says otherwise). Message thread. */
    virtual void setParameter (int index, float value) = 0;

    /** Sets a parameter from automation playback. Audio thread. */
    virtual void setParameterFromAutomation (int index, float value) = 0;

    /** True for the built-in devices, which take the channel's level and pan as their parameters 0
        and 1. Message thread. */
    virtual bool isBuiltIn() const = 0;

    /** Transport position of the coming block. Audio thread. */
    virtual void setPlayHeadInfo (const PlayHeadInfo& info) = 0;

    /** The parameters with their current values, in index order. Message thread. */
    virtual std::vector<DeviceParameter> parameters() const = 0;

    /** True when process() only multiplies every sample by one factor, given in factor, and
        needs neither MIDI nor the transport: a renderer may then apply the factor itself. Audio
        thread, after the block's automation. */
    virtual bool isPlainGain (float& factor) const noexcept { return false; }
};
} // namespace mirelo
