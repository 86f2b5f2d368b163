#pragma once

#include "testing/AllocationCounter.h"
#include "testing/HostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

/** Checks every hosted product's test makes; the test executable links corvane_allocation_counter. */
namespace corvane::testing
{
/** Plain parameter values by id, set in turn. */
using HostedSettings = std::map<juce::String, float>;

/** The heap allocations of `blocks` blocks of a steady 0.25 on every channel. */
inline long allocationsOverBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer,
                                   int blocks)
{
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int i = 0; i < blocks; ++i)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f,
                                               buffer.getNumSamples());
        CountingScope scope;
        processor.processBlock (buffer, midi);
        allocations += scope.counts().allocations;
    }
    return allocations;
}

/** After a few blocks for the host to set itself up, each phase's settings are applied (through
    setPlain) and the blocks that follow must allocate nothing. */
template <typename SetPlain>
void expectPhasesAllocateNothing (juce::AudioPluginInstance& instance, int blockSize,
                                  const std::vector<HostedSettings>& phases, int blocksPerPhase,
                                  SetPlain&& setPlain)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    allocationsOverBlocks (instance, buffer, 2); // the host's first blocks may set up its own buffers
    for (size_t phase = 0; phase < phases.size(); ++phase)
    {
        for (const auto& [id, value] : phases[phase])
            setPlain (instance, id, value);
        EXPECT_EQ (allocationsOverBlocks (instance, buffer, blocksPerPhase), 0) << "phase " << phase;
    }
}

/** Every listed parameter holds the same normalised value in both. */
inline void expectSameParameterValues (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& expected,
                                       const std::vector<juce::String>& ids)
{
    for (const auto& id : ids)
        EXPECT_NEAR (findParameter (actual, id)->getValue(), findParameter (expected, id)->getValue(), 1e-6)
            << id;
}
} // namespace corvane::testing
