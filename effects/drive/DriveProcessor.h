#pragma once

#include "effects/drive/DriveEngine.h"
#include "plugin/Base.h"
#include "plugin/presets/ProductPresets.h"

#include <array>
#include <atomic>

namespace corvane::drive
{
/** Corvane Drive: the saturation engine in place on one or two channels, 32 samples late in both
    oversampling modes, with the output peak of each block published for an editor. */
class Processor : public plugin::Base
{
public:
    using Presets = presets::ProductPresets;

    Processor();
    ~Processor() override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Allocates nothing and takes no lock. Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** The host's bypass: the untouched input, as late as the processed signal, reached by a crossfade. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    /** The engine's record from the raw parameter values. Any thread: it only loads atomics. */
    DriveSettings readSettings() const noexcept;

    /** The library "Drive" with the factory lists and the user presets, and the compare slots, over
        every parameter. Message thread. */
    Presets buildPresets();

    /** The output peak of the last block in dB, at least -120; channel 0 or 1. Any thread. */
    float outputLevelDb (int channel) const noexcept
    {
        return levels[(size_t) (channel != 0)].load (std::memory_order_relaxed);
    }

private:
    void processBuffer (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    // Audio thread, but for prepare.
    DriveEngine engine;
    /** Written by the audio thread after each block, read by an editor's timer. */
    std::array<std::atomic<float>, 2> levels;

    // Raw parameter values, looked up once.
    const std::atomic<float>*drive, *mix, *output, *input, *driveType, *character, *outputPosition, *low,
        *mid, *high, *mixDynamics, *softClip, *preFilterOn, *preFilterType, *preFilterFrequency,
        *postFilterOn, *postFilterType, *postFilterFrequency, *oversampling, *stereoLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};
} // namespace corvane::drive
