#include "app/engine/devices/LowpassEffect.h"

#include <cmath>

namespace mirelo
{
void LowpassEffect::prepare (double newSampleRate, int)
{
    sampleRate = preparedSampleRate (newSampleRate);
    updateCoefficient();
    filterState.fill (0.0f);
}

void LowpassEffect::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int filtered = juce::jmin (buffer.getNumChannels(), maxFilteredChannels);
    for (int channel = 0; channel < filtered; ++channel)
    {
        float state = filterState[(size_t) channel];
        auto* data = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            state += (data[i] - state) * coefficient;
            data[i] = state;
        }
        filterState[(size_t) channel] = state;
    }
}

void LowpassEffect::setParameter (int index, float newValue)
{
    if (index != 0)
        return;
    value = newValue;
    cutoffHz = 200.0f + 15000.0f * value;
    updateCoefficient();
}

void LowpassEffect::updateCoefficient()
{
    // Impulse-invariant one-pole: the pole sits at exp(-2 pi fc / fs). A cutoff below 0 Hz (or not
    // a number) would move the pole outside the unit circle and the filter would blow up for
    // good, so the coefficient treats it as 0 Hz: the output holds still until a sane value comes.
    const double usableCutoffHz = cutoffHz > 0.0f ? (double) cutoffHz : 0.0;
    coefficient =
        (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * usableCutoffHz / sampleRate));
}

std::vector<DeviceParameter> LowpassEffect::parameters() const
{
    return { { 0, "Cutoff", value } };
}
} // namespace mirelo
