#pragma once

#include "app/engine/devices/BuiltInDevice.h"

#include <array>

namespace mirelo
{
/** The "builtin:lopass" insert: a one-pole low-pass on each of the first eight channels. Parameter
    0, "Cutoff", maps 0..1 linearly to 200..15200 Hz. */
class LowpassEffect final : public BuiltInDevice
{
public:
    static constexpr int maxFilteredChannels = 8;

    void prepare (double sampleRate, int maximumBlockSize) override;
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    void setParameter (int index, float value) override;
    std::vector<DeviceParameter> parameters() const override;

private:
    void updateCoefficient();

    double sampleRate = 48000.0;
    float cutoffHz = 1200.0f;
    float coefficient = 0.1f;
    float value = 1.0f / 15.0f; // normalised cutoff; 1/15 is 1200 Hz
    std::array<float, maxFilteredChannels> filterState {};
};
} // namespace mirelo
