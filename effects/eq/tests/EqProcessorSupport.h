#pragma once

#include "effects/eq/EqProcessor.h"

#include <gtest/gtest.h>

#include <map>

namespace corvane::eq::testing
{
/** Plain values by id: dB, Hz, %, a choice's index, 0 or 1 for switches. */
using Settings = std::map<juce::String, float>;

inline void apply (Processor& processor, const Settings& settings)
{
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

/** Uniform noise in -0.5..0.5, the same on every run. */
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed = 5)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** Processes the whole buffer in blocks of blockSize samples, in place. */
inline void render (Processor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        length);
        processor.processBlock (block, midi);
    }
}

/** A processor with these settings, prepared at the rate, so that every value starts settled. */
inline std::unique_ptr<Processor> preparedWith (const Settings& settings, double sampleRate = 48000.0,
                                                int numChannels = 2)
{
    auto processor = std::make_unique<Processor>();
    if (numChannels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (processor->setBusesLayout (mono));
    }
    apply (*processor, settings);
    processor->prepareToPlay (sampleRate, 512);
    return processor;
}
} // namespace corvane::eq::testing
