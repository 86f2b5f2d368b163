#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace corvane::testing
{
/** Prepares the processor at 48 kHz, sends an impulse on channel 0 through `blocks` stereo blocks
    of blockSize and returns the energy of every block after the first, so a product that sounds
    gives more than 0. The first sample that is not finite fails the current test. */
inline double impulseTailEnergy (juce::AudioProcessor& processor, int blocks, int blockSize = 512)
{
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        if (block == 0)
            buffer.setSample (0, 0, 1.0f);
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float sample = buffer.getSample (c, i);
                if (!std::isfinite (sample))
                {
                    ADD_FAILURE() << "not finite at block " << block << ", channel " << c << ", sample " << i;
                    return 0.0;
                }
                if (block > 0)
                    energy += (double) sample * sample;
            }
    }
    return energy;
}
} // namespace corvane::testing
