/*
 * Smooths audio with a one-pole low-pass that pulls a running state towards each input sample. A
 * new sample rate and a parameter change both go through updateCoefficient; process only reads the
 * result and carries each filtered channel's state from block to block, so block borders stay
 * inaudible.
 */
#include "app/engine/LowpassEffect.h"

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
    // Channels past the limit keep their input unchanged.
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
    // Values 0, 0.5 and 1 give 200, 7700 and 15200 Hz; at 48 kHz, 200 Hz makes the coefficient
    // about 0.026.
    cutoffHz = 200.0f + 15000.0f * value;
    updateCoefficient();
}

void LowpassEffect::updateCoefficient()
{
    // Impulse-invariant one-pole: the pole sits at exp(-2 pi fc / fs).
    coefficient = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * cutoffHz / sampleRate));
}

std::vector<DeviceParameter> LowpassEffect::parameters() const
{
    return { { 0, "Cutoff", value } };
}
} // namespace mirelo
