#pragma once

#include "app/engine/devices/BuiltInDevice.h"

namespace mirelo
{
/** The "builtin:gain" insert: multiplies the signal by parameter 0, "Gain", a plain linear factor
    (0..1 from the parameter, no decibel mapping). */
class GainEffect final : public BuiltInDevice
{
public:
    void prepare (double sampleRate, int maximumBlockSize) override {}
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override; // audio thread
    void setParameter (int index, float value) override;
    std::vector<DeviceParameter> parameters() const override;
    bool isPlainGain (float& factor) const noexcept override
    {
        factor = gain;
        return true;
    }

private:
    float gain = 0.5f;
};
} // namespace mirelo
