/*
 * Multiplies a block in place by one linear factor, which setParameter() stores for index 0 and
 * process() reads.
 */
#include "app/engine/devices/GainEffect.h"

namespace mirelo
{
void GainEffect::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // JUCE's getWritePointer() takes away a buffer's cleared mark, so a cleared block returns
    // before reaching it.
    if (buffer.hasBeenCleared() || gain == 1.0f)
        return;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (channel), gain,
                                               buffer.getNumSamples());
}

void GainEffect::setParameter (int index, float value)
{
    if (index == 0)
        gain = value;
}

std::vector<DeviceParameter> GainEffect::parameters() const
{
    return { { 0, "Gain", gain } };
}
} // namespace mirelo
