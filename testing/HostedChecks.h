#pragma once

#include "testing/AllocationCounter.h"
#include "testing/HostedPlugin.h"
#include "testing/HostedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

/** Checks every hosted product's test makes; the test executable links corvane_allocation_counter. */
namespace corvane::testing
{
/** Plain parameter values by id, set in turn. */
using HostedSettings = std::map<juce::String, float>;

/** Two channels of samples a test sends through a hosted instance. */
struct Stereo
{
    std::vector<float> left, right;
};

/** Stereo noise between -0.5 and 0.5, the same for the same seed. */
inline Stereo noise (int length, int seed)
{
    juce::Random random (seed);
    Stereo signal { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (int i = 0; i < length; ++i)
    {
        signal.left[(size_t) i] = random.nextFloat() - 0.5f;
        signal.right[(size_t) i] = random.nextFloat() - 0.5f;
    }
    return signal;
}

/** Processes the signal in place in blocks of blockSize. */
inline void render (juce::AudioProcessor& processor, Stereo& signal, int blockSize)
{
    float* channels[] = { signal.left.data(), signal.right.data() };
    render (processor, channels, 2, (int) signal.left.size(), blockSize);
}

/** The heap allocations of `blocks` blocks of a steady 0.25 on every channel, with the current
    hosted notes (filled in before counting). */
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
        hostedNotesFor (midi, i * buffer.getNumSamples(), buffer.getNumSamples());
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

/** Both prepared afresh (a host prepares only an instance it has released) turn the same stereo
    noise into the same samples, and into something else than the noise. */
inline void expectIdenticalOutput (juce::AudioProcessor& first, juce::AudioProcessor& second,
                                   double sampleRate, int blockSize, int length)
{
    for (auto* instance : { &first, &second })
    {
        instance->releaseResources();
        instance->prepareToPlay (sampleRate, blockSize);
    }
    juce::Random random (7);
    std::vector<float> noise ((size_t) length * 2);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;
    auto a = noise, b = noise;
    float* firstChannels[] = { a.data(), a.data() + length };
    float* secondChannels[] = { b.data(), b.data() + length };
    render (first, firstChannels, 2, length, blockSize);
    render (second, secondChannels, 2, length, blockSize);
    EXPECT_EQ (a, b);
    EXPECT_NE (a, noise);
}
/** Prepared again for blocks of 8192, the instance takes stereo noise in blocks of 0, 1, 7, 255,
    256, 257, 1000, 8192 and 3 samples, every parameter but its bypass moved at random before each
    (and a NaN as the third sample of every channel when withNaN), and gives finite samples only. */
inline void expectFiniteForAnyBlock (juce::AudioPluginInstance& instance, double sampleRate, bool withNaN)
{
    instance.releaseResources();
    instance.prepareToPlay (sampleRate, 8192); // a second prepare, another size
    juce::Random random ((int) sampleRate);
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::MidiBuffer midi;
    int start = 0;
    for (const int size : { 0, 1, 7, 255, 256, 257, 1000, 8192, 3 })
    {
        hostedNotesFor (midi, start, size);
        start += size;
        for (auto* parameter : instance.getParameters())
            if (parameter != instance.getBypassParameter())
                parameter->setValueNotifyingHost (random.nextFloat());
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, size);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                block.setSample (c, i,
                                 withNaN && i == 2 ? std::numeric_limits<float>::quiet_NaN()
                                                   : random.nextFloat() * 2.0f - 1.0f);
        instance.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < size; ++i)
                ASSERT_TRUE (std::isfinite (block.getSample (c, i))) << size << " at " << i;
    }
}

/** Makes an instance to test: a fresh one, one with the product's changed settings taken in, or a
    donor of states. Null fails the test that asked for it. */
using HostedLoader = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

/** Both prepared afresh turn ten blocks of the same noise into the same samples. */
inline void expectSameOutputForNoise (juce::AudioProcessor& first, juce::AudioProcessor& second,
                                      double sampleRate, int blockSize)
{
    const auto input = noise (10 * blockSize, 7);
    expectSameOutputAfresh (first, second, sampleRate, blockSize, { input.left, input.right });
}

/** A changed instance that has played saves its state and is prepared again; a fresh instance is
    given that state and prepared: both hold the same parameters and turn the same noise into the
    same samples, so every glide starts at its target in both whatever the engine held before. */
inline void expectRestoredStateSoundsAsSaved (const HostedLoader& fresh, const HostedLoader& changed,
                                              double sampleRate, int blockSize)
{
    auto original = changed();
    ASSERT_NE (original, nullptr);
    auto played = noise (4 * blockSize, 5);
    render (*original, played, blockSize); // its engine now holds the changed settings
    const auto state = saveState (*original);
    auto restored = fresh();
    ASSERT_NE (restored, nullptr);
    restoreState (*restored, state);
    expectSameParameters (*restored, *original);
    expectSameOutputForNoise (*original, *restored, sampleRate, blockSize);
}

/** expectRestoredStateSoundsAsSaved, and the changed settings are heard against a fresh instance
    (or, for a product that only listens, not). */
inline void expectStateRoundTrip (const HostedLoader& fresh, const HostedLoader& changed, double sampleRate,
                                  int blockSize, bool heard = true)
{
    expectRestoredStateSoundsAsSaved (fresh, changed, sampleRate, blockSize);
    auto original = changed();
    auto untouched = fresh();
    ASSERT_NE (original, nullptr);
    ASSERT_NE (untouched, nullptr);
    auto a = noise (4 * blockSize, 8), b = a;
    render (*original, a, blockSize);
    render (*untouched, b, blockSize);
    if (heard)
        EXPECT_NE (a.left, b.left); // the changed settings are heard
    else
        EXPECT_EQ (a.left, b.left);
}

/** Each of statesToRefuse, made from the donor's state (foreign trees set parameterId to
    foreignValue), leaves a changed instance's parameters and output as they were. */
inline void expectDamagedStatesRefused (const HostedLoader& donor, const HostedLoader& changed,
                                        const juce::String& parameterId, float foreignValue,
                                        double sampleRate, int blockSize)
{
    auto source = donor();
    ASSERT_NE (source, nullptr);
    expectRefusedStatesChangeNothing (
        *source, parameterId, foreignValue, changed,
        [sampleRate, blockSize] (auto& instance, auto& untouched)
        { expectSameOutputForNoise (instance, untouched, sampleRate, blockSize); });
}
} // namespace corvane::testing
