#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** Driving a product's processor directly, as a host's audio thread would. */
namespace corvane::testing
{
/** A host's transport: a tempo or none, playing or stopped. */
struct TempoPlayHead : juce::AudioPlayHead
{
    std::optional<double> bpm;
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        return info;
    }
};

/** Noise between -0.5 and 0.5 on every channel, the same for the same seed. */
inline juce::AudioBuffer<float> noiseBuffer (int channels, int samples, int seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

/** A parameter's value in its own units, of any processor with a parameter tree. */
template <typename Processor>
float plainValue (Processor& processor, const juce::String& id)
{
    return processor.parameterState().getRawParameterValue (id)->load();
}

/** Sets a parameter in its own units, as a host would, without a gesture. */
template <typename Processor>
void setPlain (Processor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** Processes the buffer in place in blocks of at most blockSize, through processBlockBypassed when
    bypassed. */
inline void renderInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize,
                            bool bypassed = false)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (blockSize, buffer.getNumSamples() - start));
        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }
}
} // namespace corvane::testing
